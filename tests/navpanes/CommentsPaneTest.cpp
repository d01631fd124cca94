// The comments pane over a real document: page groups, notices, search, selection, delete, and
// page operations.
#include "navpanes/comments/NavAnnotListView.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/ShowView.h"
#include "docview/ViewPage.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "navpanes/NavPanelView.h"
#include "navpanes/NavPanesFactories.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WorkerHoldingDocument.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace navtest;

class CommentsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        // Page 1: a note and a square; page 2: a link, a pop-up and two annotations whose flags
        // keep them off the screen (hidden, no-view); page 3: ink (locked).
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [";
        const QByteArray pdf = vtest::RawPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
            page + "6 0 R 7 0 R] >>",
            page + "8 0 R 9 0 R 11 0 R 12 0 R] >>",
            page + "10 0 R] >>",
            "<< /Type /Annot /Subtype /Text /Rect [10 250 30 270] /Contents (Check the Figures) /T (Ann) "
            "/CreationDate (D:20240102030405Z) >>",
            "<< /Type /Annot /Subtype /Square /Rect [50 50 150 150] >>",
            "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Dest [3 0 R /XYZ 0 300 0] >>",
            "<< /Type /Annot /Subtype /Popup /Rect [100 100 200 200] >>",
            "<< /Type /Annot /Subtype /Ink /Rect [0 0 100 100] /InkList [[10 10 90 90]] /F 128 "
            "/Contents (ink figures) >>",
            "<< /Type /Annot /Subtype /Square /Rect [20 20 80 80] /F 6 /Contents (hidden figures) >>",
            "<< /Type /Annot /Subtype /Text /Rect [100 250 120 270] /F 36 /Contents (figures not on screen) >>",
        });
        QFile f(dir.filePath("three.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(dir.filePath("three.pdf")));
        // A document window: its page view gives the pages and the notices, its panel the pane.
        host = std::make_unique<CVorelPDFView>(doc.get(), nullptr, CreateNavPanel);
        host->resize(1000, 700);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->OnInitialUpdate();
        auto* panel = qobject_cast<CBrxEdt_NavPanelView*>(host->GetShowView()->GetNavPanel());
        ASSERT_TRUE(panel);
        panel->SetExpanded(TRUE);
        SendCommand(panel, ID_NAV_COMMENTS);
        pane = panel->CommentsPane();
        ASSERT_TRUE(pane);
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        host.reset();
        doc.reset();
    }
    // Groups as "page:count" (1-based pages), in order.
    QString Groups() const
    {
        QStringList parts;
        for (const auto& g : pane->Groups())
            parts << QStringLiteral("%1:%2").arg(g->page + 1).arg(g->rows.size());
        return parts.join(' ');
    }
    void WaitBuilt()
    {
        ASSERT_TRUE(vtest::WaitUntil([this] { return !pane->IsBuilding(); }));
    }
    // The annotations on a page, counted as a user's action reads them (not waiting for a
    // recording).
    int Count(int page) const
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        return doc->GetPage(page)->GetAnnotList()->GetCount();
    }
    // As the document reloads its views after a save binds it to the new file: with the page's
    // recordings called off.
    void Reload()
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        pane->Reload();
    }

    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_NavAnnotListView* pane = nullptr;
    QStringList messages;
};

TEST_F(CommentsPaneTest, GroupsFollowPagesAndNotices)
{
    WaitBuilt();
    // Links and pop-ups are not comments; what the page view does not show is not listed either.
    EXPECT_EQ(Groups(), "1:2 3:1");

    // An annotation made on page 2 (engine call plus notice) gets its group between the others.
    IPdfEngineAnnotList* list = doc->GetPage(1)->GetAnnotList();
    IPdfEngineAnnot* added = list->Create(kPdfAnnotSquare);
    ASSERT_TRUE(added);
    added->SetRect({20, 20, 80, 80});
    pane->InsertAnnot(1, added);
    EXPECT_EQ(Groups(), "1:2 2:1 3:1");
    pane->InsertAnnot(1, added); // a second notice lists it once
    EXPECT_EQ(Groups(), "1:2 2:1 3:1");
    // A link's notice adds nothing, nor does a hidden annotation's.
    IPdfEngineAnnot* link = list->Create(kPdfAnnotLink);
    pane->InsertAnnot(1, link);
    EXPECT_EQ(Groups(), "1:2 2:1 3:1");
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        for (int i = 0; i < list->GetCount(); ++i)
            pane->InsertAnnot(1, list->GetAt(i));
    }
    EXPECT_EQ(Groups(), "1:2 2:1 3:1");

    // The row goes with its annotation, and the group with its last row.
    list->Remove(added);
    pane->RemoveAnnot(1, added);
    EXPECT_EQ(Groups(), "1:2 3:1");

    // A change is read again.
    IPdfEngineAnnot* note = nullptr;
    {
        const RecordingsCalledOff off(doc->GetEngineDocument()); // read as a user's action reads
        note = doc->GetPage(0)->GetAnnotList()->GetAt(0);
    }
    note->SetContents("Changed text");
    pane->Relayout(0, note);
    EXPECT_TRUE(pane->FindRow("Changed text"));

    // A reload while nothing is building lists every page once.
    Reload();
    EXPECT_EQ(Groups(), "1:2 3:1");
}

TEST_F(CommentsPaneTest, AReloadDuringTheTimedBuildAddsNoGroupTwice)
{
    pane->DropAllGroups(); // shown: the timed build starts again at once
    ASSERT_TRUE(pane->IsBuilding());
    vtest::ProcessEvents(1);
    Reload();
    EXPECT_FALSE(pane->IsBuilding());
    WaitBuilt();
    vtest::ProcessEvents(10);
    EXPECT_EQ(Groups(), "1:2 3:1");
}

// A worker holding the document (recording a heavy page) keeps the build from reading, not the
// window from running: the pane and the page view paint meanwhile, and once the document is free
// the build comes back to the page it stopped at and lists every group once. Were the window to
// wait, it would wait for the worker's time-out and fail on it.
TEST_F(CommentsPaneTest, TheBuildWaitsForNoWorkerAndComesBackToThePage)
{
    WaitBuilt();
    vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
    pane->DropAllGroups(); // shown: the timed build starts again at once
    pane->Reload();        // not called off: it too leaves the pages to the build
    host->repaint();
    vtest::ProcessEvents(20);
    EXPECT_TRUE(pane->IsBuilding());
    EXPECT_EQ(Groups(), "");
    worker.LetGo();
    EXPECT_FALSE(worker.TimedOut()) << "the window waited for the worker";
    WaitBuilt();
    vtest::ProcessEvents(10);
    EXPECT_EQ(Groups(), "1:2 3:1");
}

TEST_F(CommentsPaneTest, TheTimedBuildPlacesGroupsAsAFullLayoutDoes)
{
    // The timed build lays out only the group it adds; the places must match a layout of all.
    WaitBuilt();
    auto places = [this] {
        QStringList out;
        for (const auto& g : pane->Groups()) {
            out << QStringLiteral("%1,%2").arg(g->rect.top).arg(g->rect.bottom);
            for (const auto& r : g->rows)
                out << QStringLiteral("%1,%2").arg(r->rect.top).arg(r->rect.bottom);
        }
        return out.join(' ');
    };
    const QString timed = places();
    ASSERT_EQ(Groups(), "1:2 3:1");
    Reload();
    EXPECT_EQ(places(), timed);
}

TEST_F(CommentsPaneTest, SearchMatchesContentsWithoutCase)
{
    Reload();
    const struct {
        const char* text;
        int hits;
    } cases[] = {{"figures", 2}, {"FIGURES", 2}, {"check the", 1}, {"nothing like it", 0}, {"", 0}};
    for (const auto& c : cases) {
        pane->Search(c.text);
        EXPECT_EQ(int(pane->Results().size()), c.hits) << c.text;
        EXPECT_EQ(pane->InSearchMode(), c.hits > 0) << c.text;
    }
    pane->Search("figures");
    EXPECT_EQ(pane->Results()[0]->page, 0); // in page order
    EXPECT_EQ(pane->Results()[1]->page, 2);
    pane->ClearSearch();
    EXPECT_FALSE(pane->InSearchMode());
}

TEST_F(CommentsPaneTest, SelectingAndDeletingGoThroughTheDocument)
{
    Reload();
    CAnnotListItem* square = pane->Groups()[0]->rows[1].get();
    pane->SelectRow(square, false);
    ASSERT_EQ(doc->GetSelectionCount(), 1);

    pane->DeleteRowAnnot(square);
    EXPECT_EQ(Count(0), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Groups(), "1:1 3:1"); // the removal notice took the row away
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Count(0), 2);
    EXPECT_EQ(Groups(), "1:2 3:1"); // and the undo's notice brought it back
    {
        const RecordingsCalledOff off(doc->GetEngineDocument()); // read as a user's action reads
        EXPECT_NE(pane->AnnotOf(pane->Groups()[0]->rows[1].get()), nullptr);
    }

    // The locked ink annotation refuses: it and its row stay.
    CAnnotListItem* ink = pane->Groups()[1]->rows[0].get();
    pane->DeleteRowAnnot(ink);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Groups(), "1:2 3:1");
}

// A row is selected by a press and a release on it: a press released over another row leaves no
// row marked, so a later press elsewhere released over the first row selects nothing.
TEST_F(CommentsPaneTest, OnlyARowPressedAndReleasedOnIsSelected)
{
    WaitBuilt();
    ASSERT_EQ(Groups(), "1:2 3:1");
    CAnnotListItem* first = pane->Groups()[0]->rows[0].get();
    CAnnotListItem* second = pane->Groups()[0]->rows[1].get();
    const QPoint a = first->rect.ToQt().center(), b = second->rect.ToQt().center();
    ASSERT_TRUE(pane->rect().contains(a) && pane->rect().contains(b));
    const auto press = [&](QPoint down, QPoint up) {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        QTest::mousePress(pane, Qt::LeftButton, {}, down);
        QTest::mouseRelease(pane, Qt::LeftButton, {}, up);
    };
    press(a, b);
    EXPECT_FALSE(first->selected);
    EXPECT_FALSE(second->selected);
    press(QPoint(pane->width() / 2, pane->height() - 3), a);
    EXPECT_FALSE(first->selected) << "the first row's press had come up elsewhere";
    press(a, a);
    EXPECT_TRUE(first->selected);
}

TEST_F(CommentsPaneTest, PageOperationsDropTheListAndAShownPaneBuildsItAgain)
{
    WaitBuilt();
    pane->Search("figures");
    ASSERT_TRUE(pane->InSearchMode());
    ASSERT_TRUE(doc->DeletePages(0, 1));
    // Rows named pages by their old numbers; none survives into the new list.
    EXPECT_FALSE(pane->InSearchMode());
    WaitBuilt();
    EXPECT_EQ(Groups(), "2:1");
}

} // namespace
