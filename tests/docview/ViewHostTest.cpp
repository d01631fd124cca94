// The view host that printing queries: print permission with owner access, page rectangles, the null host.
#include "tests/document/DocTestSupport.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ViewHost.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// A document qpdf protects with `printRight` (e.g. "--print=none") under the permission password
// "owner-pw", opened in a shown view without that password; the prompts answer with what a test
// puts in `prompts->permPasswords`.
struct ProtectedView {
    // Members are destroyed in reverse order: the view goes before the document it was given a
    // pointer to, and the temporary directory goes after both.
    QTemporaryDir dir;
    QString path;
    CVorelPDFDoc doc;
    // Not owned: SetPrompts hands the object over to the document, so this pointer is good only
    // while the document keeps those prompts.
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdtViewHost* vh = nullptr;

    // An ASSERT in here returns from this helper alone, not from the test, and may leave `host`
    // and `vh` null. Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE, which ends the
    // test before anything dereferences them.
    void Open(const char* printRight, int pages)
    {
        const QString plain = dir.filePath("plain.pdf");
        path = dir.filePath("protected.pdf");
        MakePdf(plain, pages);
        ASSERT_TRUE(EncryptPdf(plain, path, "", "owner-pw", 256, {printRight}));
        auto scripted = std::make_unique<ScriptedPrompts>(std::make_shared<ScriptedPrompts::Record>());
        prompts = scripted.get();
        doc.SetPrompts(std::move(scripted));
        ASSERT_TRUE(doc.OnOpenDocument(path));
        host = std::make_unique<CVorelPDFView>(&doc);
        host->resize(600, 400);
        host->show();
        host->OnInitialUpdate();
        vh = host->GetPDFView()->GetViewHost();
        ASSERT_NE(vh, nullptr);
    }
};

TEST(ViewHost, PrintPermissionCountsOwnerAccess)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    ProtectedView v;
    ASSERT_NO_FATAL_FAILURE(v.Open("--print=none", 2));
    EXPECT_EQ(v.vh, v.host->GetPDFView()->GetViewHost()); // one host per view
    EXPECT_EQ(v.vh->HasView(), 1);
    EXPECT_EQ(v.vh->CanPrint(), 0);
    EXPECT_EQ(v.vh->GetPrintRight(), PdfPrintRight::None);
    // The password is supplied only now, so the checks above saw the document without it, and the
    // same host must report the new right without being fetched again.
    v.prompts->permPasswords = {"owner-pw"};
    ASSERT_EQ(v.doc.PromptPermissionPassword(), 1);
    EXPECT_EQ(v.vh->CanPrint(), 1); // the permission password lifts the restriction for printing too
    EXPECT_EQ(v.vh->GetPrintRight(), PdfPrintRight::Full);

    QString path;
    v.vh->GetPathName(&path);
    EXPECT_EQ(path, QFileInfo(v.path).absoluteFilePath());
    PdfRectF r;
    v.vh->GetPageRect(&r, 0);
    CRect device;
    v.host->GetPDFView()->GetViewer()->GetPageRect(0, &device, 0);
    // Only the horizontal edges are compared, with a tolerance of 1: 10.6 against 10 passes, 12
    // against 10 does not.
    EXPECT_NEAR(r.left, device.left, 1);
    EXPECT_NEAR(r.right, device.right, 1);
}

TEST(ViewHost, LowResolutionPrintingIsLiftedByThePermissionPassword)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    ProtectedView v;
    ASSERT_NO_FATAL_FAILURE(v.Open("--print=low", 1));
    // CanPrint answers 1 for low resolution and for full printing alike, so only GetPrintRight
    // shows the password's effect here.
    EXPECT_EQ(v.vh->CanPrint(), 1);
    EXPECT_EQ(v.vh->GetPrintRight(), PdfPrintRight::LowResolution);
    v.prompts->permPasswords = {"owner-pw"};
    ASSERT_EQ(v.doc.PromptPermissionPassword(), 1);
    EXPECT_EQ(v.vh->GetPrintRight(), PdfPrintRight::Full);
}

TEST(ViewHost, NullHostAndUnitNames)
{
    CBrxEdtNullViewHost null;
    EXPECT_EQ(null.GetEngineDocument(), nullptr);
    EXPECT_EQ(null.HasView(), 0);
    EXPECT_EQ(null.CanPrint(), 0);
    EXPECT_EQ(null.GetPrintRight(), PdfPrintRight::None);
    PdfRectF r{1, 2, 3, 4};
    null.GetPageRect(&r, 0);
    EXPECT_TRUE(r.IsEmpty());

    // Codes 0 to 4 have names; 5 and -1 sit just outside that range on either side and must give
    // an empty string.
    const struct {
        int code;
        const char* name;
    } units[] = {{0, "px"}, {1, "in"}, {2, "cm"}, {3, "pica"}, {4, "mm"}, {5, ""}, {-1, ""}};
    for (const auto& u : units) {
        // Starts as "x" so that an untouched output shows: for code 5, a call that wrote nothing
        // would leave "x" where "" is expected.
        QString name = "x";
        GetUnitName(&name, u.code);
        EXPECT_EQ(name, QString(u.name)) << u.code;
    }
}

// The editing and link tools ask for the permission the document withholds, like the
// annotation tools beside them; a cancelled prompt leaves the current tool alone.
TEST(ViewHost, EditingAndLinkToolsCheckTheDocumentPermissions)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf"), locked = dir.filePath("locked.pdf");
    MakePdf(plain, 1);
    ASSERT_TRUE(EncryptPdf(plain, locked, "", "owner-pw", 256, {"--modify=none", "--annotate=n"}));
    NamedTool hand("Hand"), edit("EditPara"), image("AddImage"), link("RectLink");
    for (IPDFTool* t : {static_cast<IPDFTool*>(&hand), static_cast<IPDFTool*>(&edit), static_cast<IPDFTool*>(&image),
                        static_cast<IPDFTool*>(&link)})
        app.RegisterTool(t);
    app.SetCurrentTool("Hand", 1);
    QStringList shown;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        shown << text;
        return IDOK;
    });
    // Shared with the prompts object, so the count of password requests stays readable here after
    // that object is moved into the document.
    auto record = std::make_shared<ScriptedPrompts::Record>();
    CVorelPDFDoc doc;
    doc.SetPrompts(std::make_unique<ScriptedPrompts>(record));
    ASSERT_TRUE(doc.OnOpenDocument(locked));
    CVorelPDFView host(&doc);
    host.resize(600, 400);
    host.OnInitialUpdate();
    const UINT commands[] = {ID_EDIT_TEXT_IMAGES, ID_ADD_TEXT, ID_ADD_IMAGE, ID_INSERT_LINK};
    for (UINT id : commands) {
        // Read afresh for each command, so a second prompt from one command cannot make up for
        // another that asked for none.
        const int asked = record->permAsked;
        SendCommand(&host, id);
        EXPECT_EQ(record->permAsked, asked + 1) << id << " asks for the permission password";
        EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Hand") << id;
    }
    EXPECT_EQ(shown.size(), 4);
    // The responder refers to the local `shown`, so it is replaced before that list goes out of
    // scope.
    SetMessageBoxResponder({});
    // Runs while the registered tools still exist: they are locals declared after `app`, so they
    // are destroyed before it.
    app.ReleaseAll();
}

// Rotating a page shows it and marks the document modified, so closing it asks to save.
TEST(ViewHost, RotatingAPageShowsItAndMarksTheDocumentModified)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath("six.pdf");
    MakePdf(path, 6);
    CVorelPDFDoc doc;
    doc.SetPrompts(std::make_unique<ScriptedPrompts>(std::make_shared<ScriptedPrompts::Record>()));
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CVorelPDFView host(&doc);
    host.resize(600, 400);
    host.show();
    host.OnInitialUpdate();
    CBrxEdt_PDFView* view = host.GetPDFView();
    ASSERT_EQ(view->GetCurrentPage(), 0);
    ASSERT_EQ(doc.IsModified(), 0);
    // Page numbers count from 0, so 4 is the fifth of six pages. The view starts on page 0 and the
    // document unmodified, so both changes below come from this call.
    ASSERT_EQ(doc.RotatePage(4, 1), 1);
    EXPECT_EQ(view->GetCurrentPage(), 4);
    EXPECT_EQ(doc.IsModified(), 1);
}

} // namespace
