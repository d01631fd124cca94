// The start page: where its navigation and tiles go at several widths, what each tile asks of
// the batch dialog, the rename rules with the file and its records, the classification dialog's
// name rules, the starred list's unstar, and the marks of changed cloud copies.
#include "app/Language.h"
#include "app/LanguageTable.h"
#include "engine/PdfEngine.h"
#include "home/ClassicLists.h"
#include "home/CloudFileList.h"
#include "home/FileRecordStore.h"
#include "home/HomeDialogs.h"
#include "home/HomePageWnd.h"
#include "home/StarFileList.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/BuiltLanguageFiles.h"
#include "tests/common/FileDialogAnswer.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"
#include "ui/controls/ControlClasses.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

// Answers the next modal dialog of the program: fill runs on it, then it ends with result.
void AnswerNextDialog(std::function<void(CDialog*)> fill, int result)
{
    // Must be called before the command that opens the dialog, because that command blocks until
    // the dialog ends. The timer lives on the heap because it has to outlast this call, and it
    // fires inside the dialog's own event loop. It answers one dialog and then deletes itself.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fill, result] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CDialog*>(w); dlg && dlg->isVisible()) {
                // Stopped before fill runs, so that events handled during fill cannot start a
                // second answer. It is deleted later because this code runs in the timer's own
                // signal.
                timer->stop();
                timer->deleteLater();
                if (fill)
                    fill(dlg);
                // OK is sent as the command of the button, so the dialog's own checks run and may
                // refuse the input. Other results end the dialog directly.
                if (result == IDOK)
                    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                else
                    dlg->EndDialog(result);
                return;
            }
    });
    timer->start();
}

// Message boxes answered and remembered.
struct Messages {
    QStringList shown;
    // What the next boxes return. Tests change it between steps to refuse a question first and
    // then agree to it.
    int answer = IDYES;
    Messages()
    {
        // The responder keeps a pointer to this object, so the object has to stay in place for as
        // long as boxes may appear.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            shown << text;
            return answer;
        });
    }
    // Takes the responder away again, as it would otherwise point to an object that no longer
    // exists.
    ~Messages() { SetMessageBoxResponder({}); }
};

// An ASSERT only leaves the function it stands in, so if the file cannot be opened the failure is
// recorded but the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class StartPageTest : public ::testing::Test {
protected:
    // The widgets under test and the stores in the tests use the same default store, which
    // outlives a single test. It is therefore emptied before each test, so that counts such as
    // "one entry" hold whatever ran earlier.
    void SetUp() override
    {
        // The application's own settings store, in the test's private settings home.
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName("VorelPDFTest");
        RegisterSkinnedControlClasses();
        CSkinImageManager::Instance()->SetSkinFolder(vtest::BuildDir() + QStringLiteral("/bin/Skins/"));
        CFileRecordStore store;
        store.ClearRecentFiles();
        store.ClearStarFiles();
        // Takes index 0 each time, because the list shrinks with each removal.
        while (store.GetClassicGroupCount() > 0)
            store.DeleteClassicGroup(store.GetClassicGroupName(0));
    }
    // A new folder for each test, removed together with its files when the fixture ends.
    QTemporaryDir dir;
};

// The tiles' rectangles in order.
std::vector<CRect> Tiles(CHomePageWnd& page)
{
    // The rectangles are copies, so they have to be fetched again after each resize.
    std::vector<CRect> out;
    for (int i = 0; i < page.ToolGroup()->GetCount(); ++i)
        out.push_back(page.ToolGroup()->GetAt(i)->GetRect());
    return out;
}

} // namespace

TEST_F(StartPageTest, NavigationAndTilesFollowTheWidth)
{
    CHomePageWnd page;
    page.resize(1920, 1080);
    page.show();
    // The layout is read only after pending events are handled, so that the resize and the show
    // have taken effect.
    vtest::ProcessEvents();
    const CRect nav = page.NavGroup()->GetRect();
    EXPECT_EQ(nav.left, 8);
    EXPECT_EQ(nav.top, 32);
    std::vector<CRect> tiles = Tiles(page);
    ASSERT_EQ(tiles.size(), 6u);
    for (const CRect& t : tiles) {
        EXPECT_EQ(t.top, tiles[0].top) << "one row at 1920";
        EXPECT_EQ(t.Width(), tiles[0].Width());
        EXPECT_EQ(t.Height(), 98);
        EXPECT_GE(t.Width(), 200);
        EXPECT_LE(t.Width(), 480);
    }
    EXPECT_GT(tiles[0].left, nav.right);
    page.grab().save(vtest::ShotPath("start-page-1920.png"));

    // Narrower: fewer tiles per row, widened to fill the content width exactly, same gap.
    for (int width : {1000, 1300}) {
        page.resize(width, 800);
        vtest::ProcessEvents();
        tiles = Tiles(page);
        // The row rules below are computed from the width of the tools panel, not from that of the
        // page.
        const int cw = page.ToolsPanel().Width();
        // Grouped by top edge. The map sorts its keys, so the rows come out from top to bottom.
        std::map<int, std::vector<CRect>> rows;
        for (const CRect& t : tiles)
            rows[t.top].push_back(t);
        ASSERT_GT(rows.size(), 1u) << width;
        // Taken from the first row, which is a full one. The last row may hold fewer tiles.
        const size_t perRow = rows.begin()->second.size();
        const int gap = 8;
        // Together with the next check this says that a row holds as many tiles of 200 as fit.
        // With a width of 650, three need 3 * 200 + 2 * 8 = 616 and fit, while four need 824 and
        // do not.
        EXPECT_LE(int(perRow) * 200 + int(perRow - 1) * gap, cw) << width;
        EXPECT_GT(int(perRow + 1) * 200 + int(perRow) * gap, cw) << width;
        // The width left after the gaps is shared out by integer division: at 650 with three
        // tiles, (650 - 16) / 3 gives 211.
        EXPECT_EQ(tiles[0].Width(), (cw - int(perRow - 1) * gap) / int(perRow)) << width;
        // -1 marks that there is no row above yet, so the distance is checked from the second row
        // on.
        int previousTop = -1;
        for (const auto& [top, row] : rows) {
            EXPECT_LE(row.size(), perRow);
            if (previousTop >= 0) {
                EXPECT_EQ(top - previousTop, 98 + gap);
            }
            previousTop = top;
        }
    }

    // Too narrow for one tile: each tile on a row of its own at the minimum width.
    page.resize(420, 800);
    vtest::ProcessEvents();
    tiles = Tiles(page);
    // Starts at the second tile, since each one is compared with the tile above it: same left
    // edge, and 98 + 8 = 106 pixels further down.
    for (size_t i = 1; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].left, tiles[0].left);
        EXPECT_EQ(tiles[i].top - tiles[i - 1].top, 98 + 8);
        EXPECT_EQ(tiles[i].Width(), 200);
    }
    page.grab().save(vtest::ShotPath("start-page-420.png"));
    // The recent list moves below the tiles.
    EXPECT_GE(page.RecentList()->geometry().top(), tiles.back().bottom);
}

// The open panel's hint ("Drag and drop files here to open") shows whole at 1024 pixels in English
// and every language the menu offers: on the icon's bottom line, or over two lines when a
// translation is longer. A panel too narrow for it reports the cut.
TEST_F(StartPageTest, TheOpenPanelsHintShowsWholeAt1024InEveryLanguage)
{
    vtest::BuiltLanguageFiles builtLanguages;
    // 0 stands for the built-in texts, which need the loaded language freed instead of a file
    // loaded.
    const int languages[] = {0, 13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : languages) {
        SCOPED_TRACE(language ? LookupLanguageFileName(language).toStdString() : std::string("built-in"));
        if (language)
            ASSERT_TRUE(LoadLanguage(language));
        else
            FreeLanguageXml();
        // Built after the language is switched, so that a new page takes its texts from it.
        CHomePageWnd page;
        page.resize(1024, 640);
        page.show();
        vtest::ProcessEvents();
        // grab() makes the page paint itself before HintShownWhole is asked. The picture itself is
        // not used.
        page.grab();
        EXPECT_TRUE(page.HintShownWhole()) << LoadLangString(IDS_HOME_DROP_HINT).toStdString();
        // The counter-check: at 360 pixels the same question must be answered with no, which shows
        // that the yes above means something.
        if (language == 30) {
            page.resize(360, 640);
            vtest::ProcessEvents();
            page.grab();
            EXPECT_FALSE(page.HintShownWhole()) << "a panel too narrow cuts the hint";
        }
    }
}

TEST_F(StartPageTest, TheOpenPanelsPictureSitsOnThePanelsOwnGrey)
{
    PDF_LoadSDK(); // the pictures are drawn by the engine
    CHomePageWnd page;
    page.resize(1280, 800);
    page.show();
    vtest::ProcessEvents();
    // Converted to a format without alpha, so the pixels can be compared as plain colours.
    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CRect panel = page.OpenPanel();
    // The folder picture is 64 pixels square, 32 pixels in from the panel's left edge, centred
    // in its height: its corners and the panel beside it are the panel's grey, nothing white.
    const int left = panel.left + 32, top = panel.top + (panel.Height() - 64) / 2;
    const QColor grey(247, 247, 247);
    // The picture covers offsets 0 to 63, so 1 and 62 lie one pixel inside each corner. The last
    // point lies beside the picture, 4 pixels to its left.
    for (const QPoint p : {QPoint(left + 1, top + 1), QPoint(left + 62, top + 1), QPoint(left + 1, top + 62),
                           QPoint(left + 62, top + 62), QPoint(left - 4, top + 32)})
        EXPECT_EQ(QColor(shot.pixel(p)).name(), grey.name()) << p.x() << "," << p.y();
    // And the picture is there.
    int coloured = 0;
    // Counts pixels with much red and little blue. The panel's grey has 247 in both channels and
    // never counts, so a missing picture gives 0.
    for (int y = top; y < top + 64; ++y)
        for (int x = left; x < left + 64; ++x)
            coloured += qRed(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) < 120 ? 1 : 0;
    EXPECT_GT(coloured, 300);
}

TEST_F(StartPageTest, TilesAskTheBatchDialogForTheirMode)
{
    CHomePageWnd page;
    page.resize(1600, 900);
    // Without the batch dialog its tiles look and are disabled; Edit PDF stays.
    for (int i = 0; i < page.ToolGroup()->GetCount(); ++i) {
        CDrawButton* tile = page.ToolGroup()->GetAt(i);
        // Compares two truths, so it fails both for a batch tile that is enabled and for an Edit
        // PDF tile that is not.
        EXPECT_EQ(bool(tile->IsEnabled()), tile->GetId() == ID_HOME_TILE_EDIT) << tile->GetId();
    }
    std::vector<BatchTileRequest> asked;
    // Setting the launcher is also what enables the tiles, as the last loop of this test checks.
    page.SetBatchLauncher([&](const BatchTileRequest& r) { asked.push_back(r); });
    const struct {
        UINT command;
        int mode;
        const char* operation;
        const char* ext;
    } table[] = {{ID_CREATE_PDF, 2, "", ".pdf"},
                 {ID_HOME_TILE_CONVERT, 1, "pdf-to-word", ".docx"},
                 {ID_HOME_TILE_COMBINE, 8, "combin", ".pdf"},
                 {ID_HOME_TILE_SPLIT, 9, "split", ".pdf"},
                 {ID_HOME_TILE_COMPRESS, 10, "compress", ".pdf"},
                 {ID_HOME_TILE_OCR, 3, "pdf-to-ocr", ".pdf"}};
    // The commands go straight to the page, without clicks on the tiles, and each must lead to
    // exactly one request.
    for (const auto& row : table)
        page.SendMessage(WM_COMMAND, MAKEWPARAM(row.command, 0), 0);
    // An ASSERT, because the loop below pairs request i with row i. A request too few or too many
    // would shift the pairs.
    ASSERT_EQ(asked.size(), std::size(table));
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].mode, table[i].mode) << table[i].command;
        EXPECT_EQ(asked[i].operation, table[i].operation) << table[i].command;
        EXPECT_EQ(asked[i].outputExt, table[i].ext) << table[i].command;
        // Only the presence of a title is checked, not its wording.
        EXPECT_FALSE(asked[i].title.isEmpty());
    }
    for (int i = 0; i < page.ToolGroup()->GetCount(); ++i)
        EXPECT_TRUE(page.ToolGroup()->GetAt(i)->IsEnabled());
}

TEST_F(StartPageTest, NavigationShowsOneListAtATime)
{
    CHomePageWnd page;
    page.resize(1400, 900);
    page.show();
    vtest::ProcessEvents();
    EXPECT_EQ(page.GetCurrentPage(), 1);
    EXPECT_TRUE(page.RecentList()->isVisible());
    // Runs parallel to the windows below. The recent list comes last, so it is tested as a list
    // brought back and not merely as the one shown at the start.
    const UINT commands[] = {ID_HOME_SHOW_STARRED, ID_HOME_SHOW_CLOUD, ID_HOME_SHOW_CLASSIFIED, ID_HOME_SHOW_RECENT};
    QWidget* windows[] = {page.StarList(), page.CloudPage(), page.GroupList(), page.RecentList()};
    for (int i = 0; i < 4; ++i) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(commands[i], 0), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(windows[k]->isVisible(), k == i) << commands[i];
        // The navigation starts with the recent list, which comes last in the commands, so the
        // button of command i is (i + 1) % 4: starred is 1, and recent is (3 + 1) % 4 = 0.
        EXPECT_TRUE(page.NavGroup()->GetAt((i + 1) % 4)->IsChecked());
    }
}

// The cloud list emptied while the start page is hidden (the account restored behind a document
// opened at start) is laid out when it is shown: the page looks as when it was emptied in view.
TEST_F(StartPageTest, CloudListEmptiedWhileHiddenLooksTheSameWhenShown)
{
    // Switches to the cloud list, lets the layout settle and returns a picture of that list alone.
    auto cloudShown = [](CHomePageWnd& page) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HOME_SHOW_CLOUD, 0), 0);
        vtest::ProcessEvents();
        return page.CloudPage()->grab().toImage();
    };
    CHomePageWnd inView;
    inView.resize(1400, 900);
    inView.show();
    vtest::ProcessEvents();
    // The picture is dropped. The call only brings the cloud list into view, so that the clearing
    // that follows happens on a visible page.
    cloudShown(inView);
    inView.ClearCloudList();
    const QImage expected = cloudShown(inView);

    CHomePageWnd behind;
    behind.resize(1400, 900);
    // Cleared before the page has been shown at all, at the same size as the reference page.
    behind.ClearCloudList();
    vtest::ProcessEvents();
    behind.show();
    vtest::ProcessEvents();
    const QImage shown = cloudShown(behind);
    // Two null pictures would compare equal, so the reference must be a real one first.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected) << "the cloud page differs from one emptied in view";
    behind.hide();
    inView.hide();
    vtest::ProcessEvents();
}

TEST(RenameRules, Targets)
{
    // Refused are names with a separator, the two dot names, a control character, and names that
    // are empty or only blanks. In "v1.2" the dot belongs to the name, so .pdf is added after it
    // and does not replace ".2".
    const struct {
        const char* name;
        const char* target; // "" refused
    } cases[] = {
        {"Report", "/d/Report.pdf"},
        {"new name", "/d/new name.pdf"},
        {"../x", ""},
        {"a/b", ""},
        {"a\\b", ""},
        {"", ""},
        {"..", ""},
        {".", ""},
        {"x\ty", ""},
        {"   ", ""},
        {"v1.2", "/d/v1.2.pdf"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(RenameTarget("/d/report.pdf", QString::fromUtf8(c.name), &error), QString(c.target)) << c.name;
        // An error text must be given exactly when the name is refused. *c.target is 0 only for
        // the empty target.
        EXPECT_EQ(error.isEmpty(), *c.target != 0) << c.name;
    }
    // The file keeps its own extension.
    EXPECT_EQ(RenameTarget("/d/scan.PDF", "Scan"), "/d/Scan.PDF");
    // A file without an extension gets none when it is renamed.
    EXPECT_EQ(RenameTarget("/d/notes", "todo"), "/d/todo");
}

TEST_F(StartPageTest, RenameMovesTheFileAndItsRecords)
{
    const QString path = dir.filePath("report.pdf");
    WriteFile(path, "%PDF-1.4 report\n");
    CFileRecordStore store;
    store.AddRecentFile(path, 0);
    // 7 is neither the 0 it was added with nor the 1 that an absent Stick reads as, so finding 7
    // after the rename proves that the value was carried over.
    store.SetRecentFile(0, path, 7);
    store.AddStarFile(path, QString(), QString(), QString());

    CFileListWnd list;
    list.resize(800, 600);
    list.Reload(true);
    // An ASSERT, since entry 0 is used from here on.
    ASSERT_EQ(list.GetEntryCount(), 1);

    // Refused names change nothing: the file, the records, the entry.
    Messages messages;
    for (const char* bad : {"../x", "a/b", "a\\b"}) {
        // Arranged before the command below, which does not return until its dialog has been
        // answered.
        AnswerNextDialog([bad](CDialog* d) { d->SetDlgItemText(IDC_RENAME_NAME, QString::fromUtf8(bad)); }, IDOK);
        list.RunEntryCommand(list.GetEntry(0), ID_HOME_RENAME);
        EXPECT_TRUE(QFile::exists(path)) << bad;
    }
    // One message for each refused name.
    EXPECT_EQ(messages.shown.size(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
    // The full listing also shows that no file appeared in the folder under some other name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.pdf"});

    // Differs from the old name only in case. On a file system that ignores case, the file itself
    // answers to the new name and must not count as a file in the way.
    AnswerNextDialog([](CDialog* d) { d->SetDlgItemText(IDC_RENAME_NAME, "Report"); }, IDOK);
    list.RunEntryCommand(list.GetEntry(0), ID_HOME_RENAME);
    const QString renamed = dir.filePath("Report.pdf");
    // Compares the listed name letter by letter, as an existence check could succeed for both
    // spellings where case is ignored.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Report.pdf"});
    QString recorded;
    int stick = 0;
    store.GetRecentFile(0, recorded, stick);
    EXPECT_EQ(recorded, renamed);
    EXPECT_EQ(stick, 7);
    EXPECT_TRUE(store.IsStarred(renamed));
    EXPECT_FALSE(store.IsStarred(path));
    // The entry shows the new path and name without a reload of the list.
    EXPECT_EQ(list.GetEntry(0)->GetFilePath(), renamed);
    EXPECT_EQ(list.GetEntry(0)->GetName(), "Report.pdf");

    // An existing file of the new name stays untouched.
    WriteFile(dir.filePath("taken.pdf"), "taken");
    AnswerNextDialog([](CDialog* d) { d->SetDlgItemText(IDC_RENAME_NAME, "taken"); }, IDOK);
    list.RunEntryCommand(list.GetEntry(0), ID_HOME_RENAME);
    EXPECT_TRUE(QFile::exists(renamed));
    // Read back because an overwritten file would still exist: only its content shows that the
    // rename did not replace it.
    QFile taken(dir.filePath("taken.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "taken");
}

TEST_F(StartPageTest, RecentListSkipsVanishedFilesAndClearAllAsksFirst)
{
    const QString kept = dir.filePath("kept.pdf");
    WriteFile(kept, "%PDF-1.4\n");
    CFileRecordStore store;
    // This file is never created, only recorded.
    store.AddRecentFile(dir.filePath("gone.pdf"), 0);
    store.AddRecentFile(kept, 0);
    CFileListWnd list;
    list.resize(800, 600);
    list.Reload(true);
    ASSERT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(store.GetRecentFileCount(), 2) << "the missing file's record stays";

    Messages messages;
    messages.answer = IDNO;
    list.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HOME_CLEAR_ALL, 0), 0);
    // Exactly one question was asked. With No as the answer, neither the records nor the entries
    // change.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(store.GetRecentFileCount(), 2);
    EXPECT_EQ(list.GetEntryCount(), 1);
    messages.answer = IDYES;
    list.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HOME_CLEAR_ALL, 0), 0);
    // Clearing also takes the record of the missing file, which the list did not show. The files
    // on disk are left alone.
    EXPECT_EQ(store.GetRecentFileCount(), 0);
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(StartPageTest, UnstarringLeavesTheStarredList)
{
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
    WriteFile(a, "%PDF-1.4 a\n");
    WriteFile(b, "%PDF-1.4 b\n");
    CFileRecordStore store;
    // The newest star comes first, so the entries will be the cloud file, b and a, at indexes 0, 1
    // and 2.
    store.AddStarFile(a, QString(), QString(), QString());
    store.AddStarFile(b, QString(), QString(), QString());
    store.AddStarFile("Cloud.pdf", "F9", "01/02", "1 KB"); // a cloud file without a local copy
    CStarFileList list;
    list.resize(800, 600);
    list.Reload(true);
    // The cloud file is listed although it has no local copy. Its size text comes from the record.
    ASSERT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.GetEntry(0)->GetCloudId(), "F9");
    EXPECT_EQ(list.GetEntry(0)->GetSizeText(), "1 KB");
    // Entry 1 is b. This command and the unstar command used below both remove the record and the
    // entry.
    list.RunEntryCommand(list.GetEntry(1), ID_HOME_ITEM_STAR);
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_FALSE(store.IsStarred(b));
    // The cloud entry is still at index 0, as only the entry after it was removed.
    list.RunEntryCommand(list.GetEntry(0), ID_HOME_UNSTAR);
    EXPECT_FALSE(store.IsStarredById("F9"));
    ASSERT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(list.GetEntry(0)->GetFilePath(), a);
}

TEST_F(StartPageTest, NewClassificationNames)
{
    CClassicGroupList groups;
    groups.resize(800, 600);
    groups.Reload(true);
    Messages messages;
    // Blanks are no name: the dialog stays open until Cancel.
    AnswerNextDialog(
        [](CDialog* d) {
            d->SetDlgItemText(IDC_NEW_CLASSIC_NAME, "   ");
            // Presses OK from inside the answer, with only blanks in the field. The dialog must
            // still be visible afterwards, and the helper then ends it with Cancel.
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            EXPECT_TRUE(d->isVisible());
        },
        IDCANCEL);
    groups.OnNewClassification();
    EXPECT_EQ(CFileRecordStore().GetClassicGroupCount(), 0);

    AnswerNextDialog([](CDialog* d) { d->SetDlgItemText(IDC_NEW_CLASSIC_NAME, "  Tax 2026 "); }, IDOK);
    groups.OnNewClassification();
    CFileRecordStore store;
    ASSERT_EQ(store.GetClassicGroupCount(), 1);
    // The blanks around the name are cut off and the one inside it stays.
    EXPECT_EQ(store.GetClassicGroupName(0), "Tax 2026");
    EXPECT_EQ(groups.GetEntryCount(), 1);

    // The same name again is refused; another case is another name; separators stay in the name.
    AnswerNextDialog([](CDialog* d) { d->SetDlgItemText(IDC_NEW_CLASSIC_NAME, "Tax 2026"); }, IDOK);
    groups.OnNewClassification();
    // The one message is for the repeated name. The blank name tried earlier is counted here as
    // well, so it was turned down without a message.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(store.GetClassicGroupCount(), 1);
    AnswerNextDialog([](CDialog* d) { d->SetDlgItemText(IDC_NEW_CLASSIC_NAME, "a/b\\c"); }, IDOK);
    groups.OnNewClassification();
    ASSERT_EQ(store.GetClassicGroupCount(), 2);
    EXPECT_TRUE(store.ClassicGroupExists("a/b\\c"));
    EXPECT_EQ(groups.GetEntryCount(), 2);

    // Remove asks first; a refusal keeps the group.
    messages.answer = IDNO;
    // Only the number of groups is checked afterwards, so it does not matter which group is at
    // index 0.
    groups.RunEntryCommand(groups.GetEntry(0), ID_HOME_CLASSIC_REMOVE);
    EXPECT_EQ(store.GetClassicGroupCount(), 2);
    messages.answer = IDYES;
    groups.RunEntryCommand(groups.GetEntry(0), ID_HOME_CLASSIC_REMOVE);
    EXPECT_EQ(store.GetClassicGroupCount(), 1);
    EXPECT_EQ(groups.GetEntryCount(), 1);
}

TEST_F(StartPageTest, GroupFilesOpenAndGoBack)
{
    CFileRecordStore store;
    store.AddClassicGroup("Work");
    const QString a = dir.filePath("a.pdf");
    WriteFile(a, "%PDF-1.4 a\n");
    CClassicGroupList groups;
    groups.resize(900, 700);
    groups.show();
    groups.Reload(true);
    groups.OpenGroup("Work");
    ASSERT_NE(groups.OpenFileList(), nullptr);
    EXPECT_EQ(groups.OpenFileList()->GetEntryCount(), 0);
    // The same path twice gives two records, since a group does not drop duplicates.
    groups.OpenFileList()->AddFiles({a, a});
    EXPECT_EQ(store.GetClassicFileCount("Work"), 2);
    EXPECT_EQ(groups.OpenFileList()->GetEntryCount(), 2);
    groups.OpenFileList()->RunEntryCommand(groups.OpenFileList()->GetEntry(0), ID_HOME_CLASSIC_REMOVE);
    // Only one of the two equal records goes, and the file itself stays on disk.
    EXPECT_EQ(store.GetClassicFileCount("Work"), 1);
    EXPECT_TRUE(QFile::exists(a));

    // Add File takes several files in one pick, as a person selects them in the dialog.
    const QString b = dir.filePath("b.pdf"), c = dir.filePath("c.pdf");
    WriteFile(b, "%PDF-1.4 b\n");
    WriteFile(c, "%PDF-1.4 c\n");
    bool several = false;
    QTimer picker;
    // Runs inside the file dialog's own event loop, because OnAddFiles blocks until the dialog is
    // closed. It looks for a visible QFileDialog at each tick.
    QObject::connect(&picker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible())
                continue;
            // ExistingFiles is the mode in which the dialog accepts more than one file.
            several = d->fileMode() == QFileDialog::ExistingFiles;
            // The names typed next carry no folder, so the dialog has to stand in the test's
            // folder to find them.
            d->setDirectory(dir.path());
            vtest::TypeIntoFileDialog(d, QStringLiteral("\"b.pdf\" \"c.pdf\""));
            // Queued, so the dialog closes after this handler has returned. If the dialog takes
            // only one file it is rejected, and the test then fails at the check of several
            // instead of hanging.
            QMetaObject::invokeMethod(d, several ? "accept" : "reject", Qt::QueuedConnection);
        }
    });
    picker.start(20);
    groups.OpenFileList()->OnAddFiles();
    picker.stop();
    EXPECT_TRUE(several);
    // The one record of a that was left, plus b and c.
    ASSERT_EQ(store.GetClassicFileCount("Work"), 3);
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << store.GetClassicFile("Work", i);
    // The order of the picked files is left open. Only their presence is checked.
    EXPECT_TRUE(files.contains(b) && files.contains(c)) << files.join(", ").toStdString();
    EXPECT_EQ(groups.OpenFileList()->GetEntryCount(), 3);
    groups.CloseGroup();
    EXPECT_EQ(groups.OpenFileList(), nullptr);
}

TEST(CloudMarks, ChangedCopies)
{
    // Each row holds the content mark and time of the local copy, then those of the cloud version.
    // The times decide only when the contents differ, and equal times give 0. In the last row the
    // cloud time is 0, so the local time of 100 is the newer one and the result is 2.
    const struct {
        const char* local;
        std::time_t localTime;
        const char* cloud;
        std::time_t cloudTime;
        int mark;
    } cases[] = {
        {"aa", 200, "aa", 100, 0},                        // same content, whatever the times
        {"aa", 200, "bb", 100, 2},                        // the local copy is newer
        {"aa", 100, "bb", 200, 1},                        // the cloud version is newer
        {"aa", 100, "bb", 100, 0}, {"aa", 100, "", 0, 2}, // a cloud date that did not parse
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudChangeMark(c.local, c.localTime, c.cloud, c.cloudTime), c.mark) << c.local << c.cloud;
}
