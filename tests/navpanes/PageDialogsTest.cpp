// Extract and insert blank pages through their dialogs: the pages extracted (in a new, modified
// document) and inserted, read back with pdftotext; refused ranges and counts change nothing.
#include "NavTestSupport.h"

#include "app/UndoManager.h"
#include "docview/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanesFactories.h"
#include "navpanes/PageDialogs.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// The application, keeping the documents that commands open in new windows.
class OpeningApp : public TestApp {
public:
    std::vector<std::unique_ptr<CVorelPDFDoc>> opened;
    QStringList titles;
    IDocServices* OpenEngineDocument(IPdfEngineDocument* engine, const QString& title) override
    {
        auto doc = std::make_unique<CVorelPDFDoc>();
        if (!doc->AttachEngineDocument(engine, title))
            return nullptr;
        titles << title;
        opened.push_back(std::move(doc));
        return opened.back().get();
    }
};

// Answers the next modal dialog: fills it, then presses OK (and Cancel when OK leaves it open).
void AnswerDialog(std::function<void(CDialog*)> fill, bool cancelIfStillOpen = false)
{
    QTimer::singleShot(0, [fill, cancelIfStillOpen] {
        auto* dlg = qobject_cast<CDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr) << "no dialog is open";
        fill(dlg);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (cancelIfStillOpen && dlg->isVisible())
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
}

class PageDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "pdftotext reads the results";
        path = dir.filePath("six.pdf");
        MakeLabelledPdf(path, 6);
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<SaveToPrompts>(QString());
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        ASSERT_TRUE(doc->OnOpenDocument(path));
        host = std::make_unique<CVorelPDFView>(doc.get(), nullptr);
        host->SetOrganizerFactory(CreateOrganizer);
        host->resize(1000, 700);
        host->show();
        host->OnInitialUpdate();
        host->CreateOrganizer();
        host->ShowOrganizer();
        org = qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
        ASSERT_NE(org, nullptr);
    }
    void TearDown() override
    {
        host.reset();
        doc.reset();
        SetMessageBoxResponder({});
    }
    QStringList Saved(IDocServices* d, const QString& name)
    {
        auto* vdoc = dynamic_cast<CVorelPDFDoc*>(d);
        auto p = std::make_unique<SaveToPrompts>(dir.filePath(name));
        vdoc->SetPrompts(std::move(p));
        EXPECT_TRUE(vdoc->SaveAs());
        return PageTexts(dir.filePath(name));
    }

    OpeningApp app;
    QTemporaryDir dir;
    QString path;
    QStringList messages;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    SaveToPrompts* prompts = nullptr;
    CBrxEdt_NavPageThumbnView* org = nullptr;
};

TEST_F(PageDialogs, ExtractOddPagesOfARangeOpensAModifiedUntitledDocument)
{
    QString shown;
    AnswerDialog([&shown](CDialog* dlg) {
        shown = dlg->GetDlgItemText(1012);
        dlg->SetDlgItemText(1012, "1-6,");
        dlg->GetDlgItemAs<CComboBox>(1163)->SetCurSel(1); // odd pages only
    });
    org->OnExtractPages();
    EXPECT_EQ(shown, "1,") << "the selection (the current page) is offered";
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.titles.value(0), "Untitled");
    EXPECT_TRUE(app.opened[0]->IsModified());
    EXPECT_EQ(Saved(app.opened[0].get(), "odd.pdf"), (QStringList{"P1", "P3", "P5"}));
    EXPECT_EQ(doc->GetPageCount(), 6) << "extracting leaves the document as it is";
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PageDialogs, ExtractRefusesRangesOutsideTheDocument)
{
    for (const char* text : {"0,", "7", "5-2", "abc", ""}) {
        messages.clear();
        AnswerDialog([text](CDialog* dlg) { dlg->SetDlgItemText(1012, QString::fromLatin1(text)); }, true);
        org->OnExtractPages();
        EXPECT_TRUE(app.opened.empty()) << text;
        EXPECT_EQ(messages.size(), 1) << text;
    }
}

TEST_F(PageDialogs, InsertBlankPagesBeforeTheFocusedPageAsOneUndoStep)
{
    org->OnCurrentPageChanged(1); // page 2 has the focus
    AnswerDialog([](CDialog* dlg) { dlg->SetDlgItemText(1166, "3"); });
    org->OnInsertBlankPages();
    EXPECT_EQ(doc->GetPageCount(), 9);
    prompts->SetTarget(dir.filePath("blank.pdf"));
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(PageTexts(dir.filePath("blank.pdf")), (QStringList{"P1", "", "", "", "P2", "P3", "P4", "P5", "P6"}));
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(doc->GetPageCount(), 6);
}

TEST_F(PageDialogs, InsertBlankRefusesCountsOutsideOneToAThousand)
{
    org->OnCurrentPageChanged(0);
    for (const char* count : {"0", "-5", "1000000000", "1001", ""}) {
        messages.clear();
        AnswerDialog([count](CDialog* dlg) { dlg->SetDlgItemText(1166, QString::fromLatin1(count)); }, true);
        org->OnInsertBlankPages();
        EXPECT_EQ(doc->GetPageCount(), 6) << count;
        EXPECT_EQ(messages.size(), 1) << count;
    }
}

} // namespace
