// The view host that printing queries: print permission with owner access, page rectangles, the null host.
#include "DocTestSupport.h"

#include "docview/PdfView.h"
#include "docview/ViewHost.h"
#include "docview/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

TEST(ViewHost, PrintPermissionCountsOwnerAccess)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    const QString noPrint = dir.filePath("noprint.pdf");
    MakePdf(plain, 2);
    ASSERT_TRUE(EncryptPdf(plain, noPrint, "", "owner-pw", 256, {"--print=none"}));

    auto record = std::make_shared<ScriptedPrompts::Record>();
    CVorelPDFDoc doc;
    auto prompts = std::make_unique<ScriptedPrompts>(record);
    ScriptedPrompts* p = prompts.get();
    doc.SetPrompts(std::move(prompts));
    ASSERT_TRUE(doc.OnOpenDocument(noPrint));
    CVorelPDFView host(&doc);
    host.resize(600, 400);
    host.show();
    host.OnInitialUpdate();
    CBrxEdtViewHost* vh = host.GetPDFView()->GetViewHost();
    ASSERT_NE(vh, nullptr);
    EXPECT_EQ(vh, host.GetPDFView()->GetViewHost()); // one host per view
    EXPECT_EQ(vh->HasView(), 1);
    EXPECT_EQ(vh->CanPrint(), 0);
    p->permPasswords = {"owner-pw"};
    ASSERT_EQ(doc.PromptPermissionPassword(), 1);
    EXPECT_EQ(vh->CanPrint(), 1); // the permission password lifts the restriction for printing too

    QString path;
    vh->GetPathName(&path);
    EXPECT_EQ(path, QFileInfo(noPrint).absoluteFilePath());
    PdfRectF r;
    vh->GetPageRect(&r, 0);
    CRect device;
    host.GetPDFView()->GetViewer()->GetPageRect(0, &device, 0);
    EXPECT_NEAR(r.left, device.left, 1);
    EXPECT_NEAR(r.right, device.right, 1);
}

TEST(ViewHost, NullHostAndUnitNames)
{
    CBrxEdtNullViewHost null;
    EXPECT_EQ(null.GetEngineDocument(), nullptr);
    EXPECT_EQ(null.HasView(), 0);
    EXPECT_EQ(null.CanPrint(), 0);
    PdfRectF r{1, 2, 3, 4};
    null.GetPageRect(&r, 0);
    EXPECT_TRUE(r.IsEmpty());

    const struct {
        int code;
        const char* name;
    } units[] = {{0, "px"}, {1, "in"}, {2, "cm"}, {3, "pica"}, {4, "mm"}, {5, ""}, {-1, ""}};
    for (const auto& u : units) {
        QString name = "x";
        GetUnitName(&name, u.code);
        EXPECT_EQ(name, QString(u.name)) << u.code;
    }
}

} // namespace
