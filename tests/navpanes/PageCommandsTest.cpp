// Delete and rotate from the organiser: the range text checked before anything changes, pages
// deleted from the last range down as one undo step, rotations read back by qpdf, and the
// assemble permission checked for the host view's rotations too.
#include "NavTestSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanesFactories.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// Each test calls Open itself, since some first prepare a turned or protected file. A command
// takes its page ranges from box, and the refusals it shows are collected in messages.
class PageCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "pdftotext and qpdf read the results";
        path = dir.filePath("six.pdf");
        MakeLabelledPdf(path, 6);
        // Answers message boxes at once with OK and keeps their text, so a refusal can be counted
        // and does not block the test.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The view goes before the document it was built on, and the borrowed organizer pointer is
        // cleared before its host.
        org = nullptr;
        host.reset();
        doc.reset();
        // The responder captures this fixture, so it must not stay installed after the test.
        SetMessageBoxResponder({});
    }
    void Open(const QString& file)
    {
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<SaveToPrompts>(QString());
        // The document takes ownership of the prompts; this plain pointer is kept so that Saved
        // can change the target later.
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        ASSERT_TRUE(doc->OnOpenDocument(file));
        host = std::make_unique<CVorelPDFView>(doc.get(), nullptr);
        host->SetOrganizerFactory(CreateOrganizer);
        host->resize(1000, 700);
        host->show();
        host->OnInitialUpdate();
        host->CreateOrganizer();
        host->ShowOrganizer();
        org = qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
        ASSERT_NE(org, nullptr);
        // The text is read through the fixture when asked for, so a test only assigns box before
        // each command.
        org->SetRangeTextSource([this] { return box; });
    }
    QStringList Saved(const QString& name)
    {
        // SaveAs gets its path from the prompts, and an empty target counts as a cancelled save,
        // so the target is set first.
        prompts->SetTarget(dir.filePath(name));
        EXPECT_TRUE(doc->SaveAs());
        return PageTexts(dir.filePath(name));
    }
    // A command of the Organize tool bar, as the main window routes it to the host view.
    void HostCommand(UINT id) { host->OnCmdMsg(id, nullptr); }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    QString box;
    QStringList messages;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    SaveToPrompts* prompts = nullptr;
    CBrxEdt_NavPageThumbnView* org = nullptr;
};

TEST_F(PageCommands, DeleteTakesCheckedRangesAsOneUndoStep)
{
    Open(path);
    box = "2-3,5,";
    HostCommand(ID_PAGES_DELETE);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(doc->GetPageCount(), 3);
    EXPECT_EQ(Saved("a.pdf"), (QStringList{"P1", "P4", "P6"}));
    // The save in between must not clear the undo history: one Undo brings back pages 2, 3 and 5
    // together.
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(doc->GetPageCount(), 6);
    EXPECT_EQ(Saved("b.pdf"), (QStringList{"P1", "P2", "P3", "P4", "P5", "P6"}));

    // Out of order: the pages named are the pages deleted.
    box = "5,2,";
    // Numbers mean the pages as they stood before the command. Were 2 deleted first, position 5
    // would hold P6 and the wrong page would go.
    org->OnDeletePages();
    EXPECT_EQ(Saved("c.pdf"), (QStringList{"P1", "P3", "P4", "P6"}));
}

TEST_F(PageCommands, RefusedRangesAndAnEmptiedDocumentChangeNothing)
{
    Open(path);
    // Out of bounds, backwards, incomplete, empty, not a number, too large for a 32-bit integer,
    // and two texts that cover all six pages, the last with an overlap at page 3.
    for (const char* text : {"0,", "7,", "5-2,", "3-,", ",,", "abc,", "99999999999,", "1-6,", "1-3,3-6,"}) {
        messages.clear();
        box = QString::fromLatin1(text);
        org->OnDeletePages();
        EXPECT_EQ(doc->GetPageCount(), 6) << text;
        EXPECT_EQ(messages.size(), 1) << text << ": the user is told why";
    }
    // Checked after the whole loop: not one of the refused texts may leave a change or an undo
    // step behind.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetUndoManager()->CanUndo());
}

TEST_F(PageCommands, RotationsTurnFromEachPagesOwnRotation)
{
    const QString turned = dir.filePath("turned.pdf");
    // Page 1 starts at 270 while the others stay at 0, so a command that set one angle for the
    // whole range would show up.
    ASSERT_EQ(vtest::RunTool("qpdf", {path, "--rotate=270:1", turned}).exitCode, 0);
    Open(turned);
    box = "1-2,";
    org->OnRotateRight();
    org->OnRotateRight();
    Saved("r.pdf");
    const QList<int> r = QpdfRotations(dir.filePath("r.pdf"));
    ASSERT_EQ(r.size(), 6);
    // 270 + 90 + 90 = 450, which wraps round to 90.
    EXPECT_EQ(r[0], 90);  // 270 turned right twice
    EXPECT_EQ(r[1], 180); // 0 turned right twice
    box = "3,";
    HostCommand(ID_PAGES_ROTATE_LEFT); // the host view's rotate left
    Saved("l.pdf");
    // A left turn from 0 wraps to 270 instead of going negative.
    EXPECT_EQ(QpdfRotations(dir.filePath("l.pdf")).value(2), 270);
    // Each command is one undo step.
    doc->GetUndoManager()->Undo();
    // The first Undo takes back the left turn of page 3, the second the later right turn: page 1
    // returns to 270 + 90 = 360, stored as 0, and page 2 to 90.
    doc->GetUndoManager()->Undo();
    Saved("u.pdf");
    EXPECT_EQ(QpdfRotations(dir.filePath("u.pdf")).mid(0, 3), (QList<int>{0, 90, 0})); // back to one turn right
}

TEST_F(PageCommands, HostRotationWithoutAssemblePermissionIsRefused)
{
    const QString locked = dir.filePath("locked.pdf");
    // qpdf withholds the assemble permission, which both rotating and deleting pages need.
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "", "owner", "256", "--assemble=n", "--", path, locked}).exitCode,
              0);
    Open(locked);
    box = "1,";
    HostCommand(ID_PAGES_ROTATE_RIGHT);
    HostCommand(ID_PAGES_DELETE);
    // One message for each refused command; the page count and the unmodified state show that
    // neither took effect.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.value(0).contains("protected"));
    EXPECT_EQ(doc->GetPageCount(), 6);
    EXPECT_FALSE(doc->IsModified());
}

} // namespace
