// The advanced search: its worker over folder trees (names, sub-folders, links back up the tree,
// files that are no PDF or protected), its options against the search pane's own matcher, passwords
// asked and abandoned, Stop while a prompt waits; and the dialog with its result page and tree
// over real files: counts, restarts that leave only the last search, closing during a search.

#include "NavTestSupport.h"

#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/AdvSearchResultPage.h"
#include "navpanes/search/AdvSearchRun.h"
#include "navpanes/search/AdvancedSearchDlg.h"
#include "navpanes/search/SearchResultTree.h"
#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ControlClasses.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <future>
#include <mutex>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// A PDF whose page i shows texts[i] (Helvetica 12); with a comment, page 0 carries a note with
// that text.
void WriteTextPdf(const QString& path, const QStringList& texts, const QString& comment = QString())
{
    // An object's number is its place in this list, counted from 1. The references below are
    // written from computed numbers, so the order of the appends must match them.
    QList<QByteArray> o;
    o << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    const int first = 4; // objects 1 catalog, 2 pages, 3 font
    // Each page takes two objects, itself and then its content stream. With two texts the pages
    // are objects 4 and 6, their streams 5 and 7, and the note, if there is one, is 8.
    for (int i = 0; i < texts.size(); ++i)
        kids += QByteArray::number(first + 2 * i) + " 0 R ";
    o << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(texts.size()) + " >>";
    o << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    const int annot = first + 2 * int(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray annots =
            (i == 0 && !comment.isEmpty()) ? " /Annots [" + QByteArray::number(annot) + " 0 R]" : QByteArray();
        o << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
             "/Contents " +
                 QByteArray::number(first + 2 * i + 1) + " 0 R" + annots + " >>";
        // The text goes into the PDF string unescaped, so callers must avoid backslashes and
        // unbalanced parentheses, and keep to Latin-1.
        const QByteArray stream = "BT /F1 12 Tf 72 700 Td (" + texts[i].toLatin1() + ") Tj ET";
        // The length covers the stream's own bytes, not the line breaks around them.
        o << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    }
    // Appended last, because the number in page 0's /Annots counts on every page and stream coming
    // before it.
    if (!comment.isEmpty())
        o << "<< /Type /Annot /Subtype /Text /Rect [72 600 92 620] /Contents (" + comment.toLatin1() + ") >>";
    QFile f(path);
    // A failed assertion here returns from this helper alone; the calling test records the failure
    // and goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(o));
}

// Records what the worker reports; passwords are answered from a list on the worker's thread (an
// empty list cancels), or left unanswered with `hold`.
class RecordingSink : public IAdvSearchSink {
public:
    // Taken by each callback, because they run on the worker's thread while the test's thread may
    // read the same fields.
    std::mutex mutex;
    // Used up from the front across all files of a run, so the order of the list must follow the
    // order of the questions.
    QStringList passwords;
    bool hold = false;
    QStringList asked; // file names, "again:" before a repeated question
    // Text and comment hits summed over a file's pages. A file without hits has no entry, which
    // lets tests compare the whole map.
    std::map<QString, int> hitsByFile;
    QStringList opened, notRead;
    std::vector<PdfSearchPageHits> pages;
    bool finished = false;
    // Tells the test that the worker has reached a prompt. A promise can be set once and throws
    // the second time, hence the flag beside it.
    std::promise<void> promptShown;
    bool promptSignalled = false;

    void AskPassword(std::shared_ptr<CAdvPasswordRequest> request) override
    {
        std::lock_guard lock(mutex);
        asked << (request->IsAgain() ? "again:" : "") + request->FileName();
        // Returning without an answer leaves the worker waiting, the state the Stop test needs.
        if (hold) {
            if (!promptSignalled) {
                promptSignalled = true;
                promptShown.set_value();
            }
            return;
        }
        // The answer is given before this call returns, so the request has to keep it until the
        // worker looks for it.
        if (passwords.isEmpty())
            request->Answer(false, QString());
        else
            request->Answer(true, passwords.takeFirst());
    }
    void OnDocumentOpened(int, const QString& path) override
    {
        std::lock_guard lock(mutex);
        opened << QFileInfo(path).fileName();
    }
    void OnPageHits(int, const QString& path, PdfSearchPageHits&& page) override
    {
        std::lock_guard lock(mutex);
        // The count is taken before the page is moved away below. The test for zero matters as
        // well: indexing the map would otherwise create an entry for a file with no hits.
        if (const int n = int(page.hits.size() + page.comments.size()))
            hitsByFile[QFileInfo(path).fileName()] += n;
        pages.push_back(std::move(page));
    }
    void OnFileNotRead(const QString& path) override
    {
        std::lock_guard lock(mutex);
        notRead << QFileInfo(path).fileName();
    }
    void OnFinished() override
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
};

using vtest::WaitUntil;

class AdvancedSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is loaded before a test opens or encrypts a PDF.
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
    }
    // Creates the parent folders as well, so a test can write to a nested path without preparing
    // it.
    QString Path(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }
    // The tree of the folder case: two PDFs to find (one in capitals, one two levels down), names
    // that are not searched, a link back to the folder itself, a protected PDF and a fake one.
    void MakeFolderTree()
    {
        // One hit on each of its two pages, so this file accounts for two of the tree's three
        // hits.
        WriteTextPdf(Path("tree/a.PDF"), {"one apple here", "and apple again"});
        WriteTextPdf(Path("tree/sub/sub/b.pdf"), {"apple in the deep"});
        WriteTextPdf(Path("tree/c.pdf.bak"), {"apple in a backup"});
        WriteTextPdf(Path("tree/noextension"), {"apple without a name"});
        // Opens normally but has no hit: it counts as a searched document and gets no entry among
        // the hits.
        WriteTextPdf(Path("tree/plain.pdf"), {"nothing to find"});
        // Lies outside the tree, so the unprotected source of d.pdf is not found as a further
        // document.
        WriteTextPdf(Path("clear.pdf"), {"apple locked away"});
        ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("tree/d.pdf"), "user", "owner", 256));
        QFile fake(Path("tree/e.pdf"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("this is not a PDF file\n");
        fake.close();
        // Following this link would lead back into the tree without end and report the same files
        // again under longer paths.
        ASSERT_TRUE(QFile::link(dir.filePath("tree"), Path("tree/sub/loop")));
    }

    // Fixture members are built before SetUp and destroyed after TearDown, so the application is
    // there for as long as a derived fixture's dialog.
    TestApp app;
    QTemporaryDir dir;
};

TEST_F(AdvancedSearchTest, FolderSearchFindsPdfsAtAnyDepthAndReportsWhatItCouldNotRead)
{
    MakeFolderTree();
    RecordingSink sink; // the password prompt is cancelled
    // The sink is passed as a bare pointer and is declared first, so it outlives the run that
    // reports to it.
    auto run = CAdvSearchRun::StartFolder(dir.filePath("tree"), {QStringLiteral("apple"), 0, false}, &sink);
    ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning(); }));
    // Stopping a run that has already ended is allowed, and it must not take back the finished
    // mark checked below.
    run->Stop();
    std::lock_guard lock(sink.mutex);
    EXPECT_TRUE(sink.finished);
    // Name order; the link back up the tree is not followed, so nothing is found twice.
    EXPECT_EQ(sink.opened, (QStringList{"a.PDF", "plain.pdf", "b.pdf"}));
    EXPECT_EQ(sink.hitsByFile, (std::map<QString, int>{{"a.PDF", 2}, {"b.pdf", 1}}));
    // A cancelled password and a file that is no PDF end in the same list; the next check shows
    // that the fake one raised no question.
    EXPECT_EQ(sink.notRead, (QStringList{"d.pdf", "e.pdf"}));
    EXPECT_EQ(sink.asked, QStringList{"d.pdf"});
}

TEST_F(AdvancedSearchTest, OptionsMatchAsTheSearchPaneDoes)
{
    const QString file = Path("fruit.pdf");
    // With no options "apple" is found four times, once inside "pineapple". Whole words drop that
    // one and leave three. Matching case leaves "apple" and the end of "pineapple", so two. The
    // note adds one comment hit when comments are searched, unless case matching rules it out, as
    // for "APPLE".
    WriteTextPdf(file, {"Apple apple APPLE pineapple"}, "apple pie");
    struct Case {
        const char* text;
        int flags;
        bool comments;
        int textHits, commentHits;
    } cases[] = {
        {"apple", 0, false, 4, 0},
        {"apple", kPdfFindWholeWord, false, 3, 0},
        {"apple", kPdfFindMatchCase, false, 2, 0},
        {"Apple", kPdfFindMatchCase, false, 1, 0},
        {"apple", 0, true, 4, 1},
        {"APPLE", kPdfFindMatchCase, true, 1, 0},
        {"apple pie", kPdfFindWholeWord, true, 0, 1},
        {"melon", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        // A new sink for each case keeps the counts of earlier cases out of this one.
        RecordingSink sink;
        auto run =
            CAdvSearchRun::StartFiles({{file, QString()}}, {QString::fromLatin1(c.text), c.flags, c.comments}, &sink);
        ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning(); }));
        run->Stop();
        int textHits = 0, commentHits = 0;
        for (const PdfSearchPageHits& page : sink.pages) {
            textHits += int(page.hits.size());
            commentHits += int(page.comments.size());
            // A hit without rectangles could be counted but not shown on the page.
            for (const PdfSearchHit& hit : page.hits)
                EXPECT_FALSE(hit.rects.empty());
        }
        EXPECT_EQ(textHits, c.textHits) << c.text << " flags " << c.flags;
        EXPECT_EQ(commentHits, c.commentHits) << c.text << " flags " << c.flags << " comments " << c.comments;
        // The file is reported as opened even when nothing matches, as in the "melon" case.
        EXPECT_EQ(sink.opened, QStringList{"fruit.pdf"});
    }
}

TEST_F(AdvancedSearchTest, PasswordsAreAskedPerFileAndNeverGuessed)
{
    WriteTextPdf(Path("clear.pdf"), {"apple locked away"});
    ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("p/one.pdf"), "user", "owner", 256));
    ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("p/two.pdf"), "user", "owner", 256));
    ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("p/three.pdf"), "user", "owner", 256));
    RecordingSink sink;
    // one.pdf: right at the third try; three.pdf: three wrong ones; two.pdf: right at once (the
    // password typed for one.pdf is not tried on it).
    sink.passwords = {"x", "y", "user", "a", "b", "c", "user"};
    auto run = CAdvSearchRun::StartFolder(dir.filePath("p"), {QStringLiteral("apple"), 0, false}, &sink);
    ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning(); }));
    run->Stop();
    // Files come in name order, so three.pdf is before two.pdf. The third wrong password ends the
    // questions for a file: "c" is the last one used for three.pdf, which leaves "user" for
    // two.pdf. A fourth question would take that answer and shift the rest.
    EXPECT_EQ(sink.asked, (QStringList{"one.pdf", "again:one.pdf", "again:one.pdf", "three.pdf", "again:three.pdf",
                                       "again:three.pdf", "two.pdf"}));
    EXPECT_EQ(sink.opened, (QStringList{"one.pdf", "two.pdf"}));
    EXPECT_EQ(sink.notRead, QStringList{"three.pdf"});
    EXPECT_EQ(sink.hitsByFile, (std::map<QString, int>{{"one.pdf", 1}, {"two.pdf", 1}}));

    // An open document's own password opens it without a prompt.
    RecordingSink known;
    // The second member of the pair is the password to try first; an empty one, as in the options
    // test, means none is known.
    auto again = CAdvSearchRun::StartFiles({{Path("p/two.pdf"), QStringLiteral("user")}},
                                           {QStringLiteral("apple"), 0, false}, &known);
    ASSERT_TRUE(WaitUntil([&] { return !again->IsRunning(); }));
    again->Stop();
    // The empty list proves that the password was taken from the pair: this sink would have
    // cancelled a prompt, and the file would then give no hits.
    EXPECT_TRUE(known.asked.isEmpty());
    EXPECT_EQ(known.hitsByFile, (std::map<QString, int>{{"two.pdf", 1}}));
}

TEST_F(AdvancedSearchTest, StopEndsARunWaitingForAPassword)
{
    WriteTextPdf(Path("clear.pdf"), {"apple"});
    ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("p/locked.pdf"), "user", "owner", 256));
    WriteTextPdf(Path("p/zlater.pdf"), {"apple"}); // after locked.pdf in name order
    RecordingSink sink;
    sink.hold = true; // nobody answers
    // Taken before the run starts, so the worker cannot signal the promise while the test is still
    // fetching its future.
    auto shown = sink.promptShown.get_future();
    auto run = CAdvSearchRun::StartFolder(dir.filePath("p"), {QStringLiteral("apple"), 0, false}, &sink);
    // Stop must meet a worker that is already waiting at the prompt; without this wait it could
    // come before the file was even reached.
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Stop runs on a thread of its own so that the test can put a time limit on it, since the case
    // to catch is a Stop that waits for a worker waiting for an answer.
    auto stopped = std::async(std::launch::async, [&] { run->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Stop did not return";
    std::lock_guard lock(sink.mutex);
    // Nothing after the stop: not the next file, not the end.
    EXPECT_TRUE(sink.opened.isEmpty());
    // A password question cut off by Stop does not count as a file that could not be read, unlike
    // one the user cancels.
    EXPECT_TRUE(sink.notRead.isEmpty());
    EXPECT_FALSE(sink.finished);
}

// What follows the last dot decides. "report.pdf.bak" ends in "bak" and "a.pdf." in nothing, so
// both are refused, while ".pdf" passes although nothing stands before its dot. A name without a
// dot is refused even if it reads "pdf".
TEST_F(AdvancedSearchTest, ExtensionTestIgnoresCaseAndWantsTheLastDot)
{
    const struct {
        const char* name;
        bool pdf;
    } cases[] = {{"a.pdf", true},   {"a.PDF", true}, {"a.Pdf", true},   {"report.pdf.bak", false}, {"pdf", false},
                 {"a.pdfx", false}, {".pdf", true},  {"a.b.pdf", true}, {"noextension", false},    {"a.pdf.", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CAdvSearchRun::IsPdfName(QString::fromLatin1(c.name)), c.pdf) << c.name;
}

// The dialog as a user fills it, over the folder tree.
class AdvancedSearchDialogTest : public AdvancedSearchTest {
protected:
    void SetUp() override
    {
        AdvancedSearchTest::SetUp();
        // Done before Create, which builds the pages' controls from the dialog resource and needs
        // their classes to be known.
        RegisterSkinnedControlClasses();
        dlg = std::make_unique<CAdvancedSearchDlg>();
        ASSERT_TRUE(dlg->Create(IDD_ADVSEARCH, nullptr));
        // A fixed size keeps the layout predictable; the tree test relies on its few rows fitting
        // without scrolling.
        dlg->resize(400, 620);
        dlg->show();
        // Stands in for the real prompts before a search can start, so a protected file does not
        // open a window that waits for a user. Given no passwords, it cancels the question and
        // counts it.
        prompts = std::make_shared<SaveToPrompts>(QString());
        dlg->GetResultPage()->SetPrompts(prompts);
    }
    // A test may have destroyed the dialog already; resetting an empty pointer does nothing.
    void TearDown() override { dlg.reset(); }
    // Sends a full press and release near the left edge, at half height. sendEvent delivers
    // directly, so the control has handled the click when this returns.
    void Click(int id)
    {
        CWnd* control = dlg->GetCriteriaPage()->GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        const QPoint at(8, control->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(control, &press);
        // The released button is no longer among those held down, so the state passed is empty,
        // unlike for the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(control, &release);
    }
    // Takes the way a user would: choose the folder scope, browse, type, start. It expects the
    // criteria page to be ready for input, so a test that repeats it first goes back from the
    // result page.
    void SearchFolder(const QString& text)
    {
        CAdvSearchCriteriaPage* criteria = dlg->GetCriteriaPage();
        // Replaces the folder picker with a fixed answer, so that OnBrowse opens no window.
        criteria->SetFolderBrowser([this] { return dir.filePath("tree"); });
        Click(1182);
        criteria->OnBrowse();
        criteria->SetDlgItemText(IDC_ADVSEARCH_TEXT, text);
        criteria->OnStartSearch();
    }
    // Also true when no search is running to begin with, so callers check the results as well.
    bool WaitForEnd()
    {
        return WaitUntil([&] { return !dlg->GetResultPage()->IsRunning(); });
    }

    std::unique_ptr<CAdvancedSearchDlg> dlg;
    std::shared_ptr<SaveToPrompts> prompts;
};

TEST_F(AdvancedSearchDialogTest, CriteriaPageEnablesWhatTheScopeAndTextAllow)
{
    CAdvSearchCriteriaPage* criteria = dlg->GetCriteriaPage();
    ASSERT_NE(criteria, nullptr);
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_START)->isEnabled());
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_FOLDER)->isEnabled());
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_BROWSE)->isEnabled());
    // Bookmarks and attachments are not searched: their boxes show disabled.
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_BOOKMARKS)->isEnabled());
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_ATTACHMENTS)->isEnabled());
    EXPECT_TRUE(criteria->GetDlgItem(IDC_ADVSEARCH_COMMENTS)->isEnabled());
    // Sends the edit field's change notification by hand after setting the text. SendMessage
    // returns once it is handled, so the Start button can be checked straight away.
    const auto type = [criteria](const QString& text) {
        criteria->SetDlgItemText(IDC_ADVSEARCH_TEXT, text);
        criteria->SendMessage(WM_COMMAND, MAKEWPARAM(1645, EN_CHANGE), 0);
    };
    type(QStringLiteral("a"));
    EXPECT_TRUE(criteria->GetDlgItem(IDC_ADVSEARCH_START)->isEnabled());
    type(QString());
    EXPECT_FALSE(criteria->GetDlgItem(IDC_ADVSEARCH_START)->isEnabled());
    // An empty text starts nothing.
    criteria->OnStartSearch();
    // The criteria stay in front and the result page stays hidden, which shows that no search
    // began.
    EXPECT_TRUE(criteria->isVisible());
    EXPECT_FALSE(dlg->GetResultPage()->isVisible());

    Click(1182);
    EXPECT_EQ(criteria->m_nScope, 2);
    EXPECT_TRUE(criteria->GetDlgItem(IDC_ADVSEARCH_FOLDER)->isEnabled());
    // A cancelled folder browser empties the folder box.
    criteria->SetFolderBrowser([] { return QString(); });
    // Filled first, so that the empty box afterwards is the work of the cancelled browse and not
    // just its initial state.
    criteria->SetDlgItemText(IDC_ADVSEARCH_FOLDER, QStringLiteral("/somewhere"));
    criteria->OnBrowse();
    EXPECT_EQ(criteria->GetDlgItemText(IDC_ADVSEARCH_FOLDER), QString());
    Click(1181);
    EXPECT_EQ(criteria->m_nScope, 1);
    // Choosing another scope takes the check off the folder choice, so the three behave as one
    // group although they are check boxes.
    EXPECT_FALSE(dlg->GetCriteriaPage()->GetDlgItemAs<CBrxEdtCheckBox>(IDC_ADVSEARCH_IN_FOLDER)->GetCheck());
    // For the open documents the location is the label of that choice, not a path.
    EXPECT_EQ(criteria->GetLocationText(), criteria->GetDlgItemText(IDC_ADVSEARCH_OPEN_DOCUMENTS));
    // Without an open document "Current document" names no place.
    Click(1180);
    EXPECT_EQ(criteria->GetLocationText(), QString());
}

// Escape in a field of either page hides the dialog, which keeps its pages for the next showing.
TEST_F(AdvancedSearchDialogTest, EscapeOnEitherPageHidesTheDialog)
{
    MakeFolderTree();
    // Sends the key to the line edit inside the control if there is one, otherwise to the page
    // itself. Field 0 matches no control and so selects the page.
    const auto escapeIn = [this](CDialog* page, int field) {
        CWnd* control = page->GetDlgItem(field);
        QWidget* target = control && control->findChild<QLineEdit*>() ? control->findChild<QLineEdit*>()
                                                                      : static_cast<QWidget*>(page);
        QTest::keyClick(target, Qt::Key_Escape);
    };
    escapeIn(dlg->GetCriteriaPage(), IDC_ADVSEARCH_TEXT);
    EXPECT_FALSE(dlg->isVisible());
    // isVisible would be false here in either case, because the parent is hidden. isHidden tells
    // whether the page itself was hidden, which would leave an empty dialog at the next showing.
    EXPECT_FALSE(dlg->GetCriteriaPage()->isHidden()) << "the page hid itself";

    // The same dialog is shown again and searched, which proves that Escape left it usable.
    dlg->show();
    SearchFolder(QStringLiteral("apple"));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(dlg->GetResultPage()->isVisible());
    escapeIn(dlg->GetResultPage(), 0);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->GetResultPage()->isHidden()) << "the page hid itself";
}

TEST_F(AdvancedSearchDialogTest, FolderSearchFillsTheTreeAndTheCountLine)
{
    MakeFolderTree();
    SearchFolder(QStringLiteral("apple"));
    CAdvSearchResultPage* page = dlg->GetResultPage();
    EXPECT_TRUE(page->isVisible());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(prompts->passwordsAsked, 1); // d.pdf, cancelled
    CSearchResultTree* tree = page->GetTree();
    // The tree lists documents with hits, so plain.pdf is missing although it was opened and
    // counts as a document in the line below.
    ASSERT_EQ(tree->GetNodeCount(), 2);
    EXPECT_TRUE(tree->GetNode(0)->path.endsWith("a.PDF"));
    EXPECT_TRUE(tree->GetNode(1)->path.endsWith("b.pdf"));
    EXPECT_EQ(tree->GetNode(0)->children.size(), 2u);
    // Pages count from 0, so the hit on the second page has page 1.
    EXPECT_EQ(tree->GetNode(0)->children[1]->page, 1);
    // A hit's text begins at the match: "one apple here" is shown as "apple here".
    EXPECT_TRUE(tree->GetNode(0)->children[0]->text.startsWith("apple here"));
    // Three documents were opened: a.PDF, plain.pdf and b.pdf. The instances are two from the
    // first and one from the last. The files not read are d.pdf, whose password was cancelled, and
    // e.pdf.
    EXPECT_EQ(page->GetCountLine(), QStringLiteral("3 document(s) with 3 instance(s); 2 file(s) could not be read"));

    // Documents come collapsed; a press on the expander shows the hits below, indented.
    CSearchResultFileNode* first = tree->GetNode(0);
    EXPECT_EQ(first->expanded, 0);
    // Read before the toggle, which moves the rows below the opened document down.
    const int secondTop = tree->GetNode(1)->row.top;
    tree->Toggle(first);
    EXPECT_EQ(first->expanded, 1);
    EXPECT_GT(first->children[0]->row.left, first->row.left);
    EXPECT_GT(tree->GetNode(1)->row.top, secondTop);
    // Two pixels inside the row's corner, so the point lies within the second hit and not on the
    // border with its neighbour.
    EXPECT_EQ(tree->NodeFromPoint(CPoint(first->children[1]->row.left + 2, first->children[1]->row.top + 2)),
              first->children[1].get());
    // Everything fits: the scroll bar is off and the wheel moves nothing.
    EXPECT_FALSE(tree->GetScrollBar()->isEnabled());
    // One notch towards the end of the list, the direction in which a list at offset 0 could move.
    QWheelEvent wheel(QPointF(10, 10), tree->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tree, &wheel);
    EXPECT_EQ(tree->GetOffset(), 0);

    // New Search goes back to the criteria with the tree emptied.
    page->OnNewSearch();
    EXPECT_EQ(tree->GetNodeCount(), 0);
    EXPECT_TRUE(dlg->GetCriteriaPage()->isVisible());
}

TEST_F(AdvancedSearchDialogTest, RestartsLeaveOnlyTheLastSearchAndStopIsImmediate)
{
    MakeFolderTree();
    QFile::remove(Path("tree/d.pdf")); // no prompt in the way
    // Two hits of "pear" on each of 200 pages make the 400 expected below, and enough pages that a
    // restart is likely to interrupt the search.
    WriteTextPdf(Path("tree/big.pdf"), QStringList(200, QStringLiteral("pear apple pear apple")));
    CAdvSearchResultPage* page = dlg->GetResultPage();
    for (int i = 0; i < 20; ++i) {
        // The two words alternate, so a result left over from the search before would show as the
        // wrong text.
        SearchFolder(i % 2 ? QStringLiteral("pear") : QStringLiteral("apple"));
        // Lets some of the worker's reports reach the page before the stop, so the restart has
        // partly filled results to clear.
        QCoreApplication::processEvents();
        // The same button has two roles: during a search it stops it and stays on the results, and
        // after that it returns to the criteria.
        page->OnNewSearch(); // Stop
        EXPECT_FALSE(page->IsRunning());
        page->OnNewSearch(); // back to the criteria
    }
    SearchFolder(QStringLiteral("pear"));
    ASSERT_TRUE(WaitForEnd());
    CSearchResultTree* tree = page->GetTree();
    // "pear" occurs in big.pdf alone; leftovers of an "apple" search would add a.PDF or b.pdf as
    // further documents.
    ASSERT_EQ(tree->GetNodeCount(), 1);
    EXPECT_TRUE(tree->GetNode(0)->path.endsWith("big.pdf"));
    EXPECT_EQ(tree->GetNode(0)->children.size(), 400u);
    for (const auto& hit : tree->GetNode(0)->children)
        EXPECT_TRUE(hit->text.startsWith("pear")) << hit->text.toStdString();
    EXPECT_EQ(page->GetInstanceCount(), 400);

    // Stop turns the button back at once and nothing of the stopped search arrives later.
    SearchFolder(QStringLiteral("apple"));
    page->OnNewSearch();
    // Whatever arrived before the stop may stay, so the test compares with the counts at this
    // moment and not with zero.
    const int rows = tree->GetNodeCount();
    const int instances = page->GetInstanceCount();
    // Reports that were already queued when the search stopped are delivered here and must be
    // dropped.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->GetNodeCount(), rows);
    EXPECT_EQ(page->GetInstanceCount(), instances);
    EXPECT_EQ(page->GetDlgItemText(IDC_ADVSEARCH_NEW_SEARCH), QStringLiteral("New Search"));
}

TEST_F(AdvancedSearchDialogTest, ClosingDuringASearchEndsItsWorker)
{
    MakeFolderTree();
    QFile::remove(Path("tree/d.pdf"));
    // Enough pages that the worker is likely to be still busy when the dialog is destroyed.
    WriteTextPdf(Path("tree/big.pdf"), QStringList(300, QStringLiteral("apple")));
    SearchFolder(QStringLiteral("apple"));
    QCoreApplication::processEvents();
    dlg.reset(); // the worker is joined; nothing it posted may reach the freed page
    // Gives late events their chance to arrive; one that still pointed at the page would touch
    // freed memory here. Coming through the loop is the result.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(AdvancedSearchDialogTest, APromptLeftOpenByAStoppedSearchDoesNotHoldTheWindow)
{
    // The unprotected file lies outside the tree, so locked.pdf is the sole document the search
    // can find.
    WriteTextPdf(Path("clear.pdf"), {"apple"});
    ASSERT_TRUE(vtest::EncryptPdf(Path("clear.pdf"), Path("tree/locked.pdf"), "user", "owner", 256));
    // The prompt: while it is up, the search is stopped (the dialog closes); its answer is ignored.
    struct StoppingPrompts : SaveToPrompts {
        // Set after construction and before the search starts, because AskOpenPassword uses it
        // without a check.
        CAdvSearchResultPage* page = nullptr;
        StoppingPrompts() : SaveToPrompts(QString()) {}
        bool AskOpenPassword(const QString& name, QString* password) override
        {
            // Stops the search from within its own question, so the page must cope with the run
            // ending before the answer comes back.
            page->StopSearch();
            return SaveToPrompts::AskOpenPassword(name, password);
        }
    };
    auto stopping = std::make_shared<StoppingPrompts>();
    stopping->page = dlg->GetResultPage();
    // The right password on purpose: if the late answer were used, the file would open and its hit
    // would appear in the tree.
    stopping->passwords = {"user"};
    dlg->GetResultPage()->SetPrompts(stopping);
    SearchFolder(QStringLiteral("apple"));
    // Waits until the question has been asked, since the checks below would also hold for a search
    // that had not reached the file.
    ASSERT_TRUE(WaitUntil([&] { return stopping->passwordsAsked == 1; }));
    EXPECT_TRUE(WaitForEnd());
    // Gives a report from the stopped run time to arrive before the tree is checked for being
    // empty.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dlg->GetResultPage()->GetTree()->GetNodeCount(), 0);
}

} // namespace
