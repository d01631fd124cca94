// Extract and insert blank pages through their dialogs: the pages extracted (in a new, modified
// document) and inserted, read back with pdftotext; refused ranges and counts change nothing.
#include "NavTestSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanesFactories.h"
#include "pages/CropCommand.h"
#include "pages/CropPageDlg.h"
#include "pages/CropPreviewWnd.h"
#include "pages/PageDialogs.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/FileDialogAnswer.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// The application, keeping the documents that commands open in new windows.
class OpeningApp : public TestApp {
public:
    // Owned here, so a test can still save and inspect a document after the command that opened it
    // has returned.
    std::vector<std::unique_ptr<CVorelPDFDoc>> opened;
    QStringList titles;
    // Wraps the engine document in a CVorelPDFDoc and returns a borrowed pointer, or null when
    // attaching fails. A failure leaves both lists untouched, so titles[i] belongs to opened[i].
    IDocServices* OpenEngineDocument(IPdfEngineDocument* engine, const QString& title) override
    {
        auto doc = std::make_unique<CVorelPDFDoc>();
        if (!doc->AttachEngineDocument(engine, title))
            return nullptr;
        titles << title;
        opened.push_back(std::move(doc));
        // The vector holds unique_ptrs, so this address stays valid when a later document makes
        // the vector grow.
        return opened.back().get();
    }
};

// Opens a labelled six-page file in a real view with its organizer, because the tests call the
// organizer's own command handlers. Commands report through two channels the tests can read:
// message boxes go to `messages`, password and open-error prompts to `prompts`.
class PageDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        // A skip here ends SetUp and the test body is not run, but TearDown still is. It then
        // resets pointers that are still null, which does nothing.
        if (!vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "pdftotext reads the results";
        path = dir.filePath("six.pdf");
        MakeLabelledPdf(path, 6);
        // Answers each message box at once with OK, so no box waits for a user, and keeps the text
        // so that tests can count the refusals.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<SaveToPrompts>(QString());
        // Kept before the move: the document owns the prompts from then on, and this raw pointer
        // is how tests set passwords and read counters.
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
        // The cast gives null if the organizer is of another type, which the next line catches
        // before a test uses it.
        org = qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
        ASSERT_NE(org, nullptr);
    }
    void TearDown() override
    {
        // The view was built on a raw pointer to the document, so it has to go first.
        host.reset();
        doc.reset();
        // The responder captured `this`; left in place it would outlive the fixture.
        SetMessageBoxResponder({});
    }
    // Saves a document under a name in the temporary folder and returns the text of each page. It
    // gives the document new prompts, so tests that go on using `prompts` save `doc` with
    // SetTarget and SaveAs instead. `d` must really be a CVorelPDFDoc.
    QStringList Saved(IDocServices* d, const QString& name)
    {
        auto* vdoc = dynamic_cast<CVorelPDFDoc*>(d);
        auto p = std::make_unique<SaveToPrompts>(dir.filePath(name));
        vdoc->SetPrompts(std::move(p));
        EXPECT_TRUE(vdoc->SaveAs());
        return PageTexts(dir.filePath(name));
    }

    // Declared first and so destroyed last: the fixture's own document and view are gone before
    // the application is.
    OpeningApp app;
    QTemporaryDir dir;
    QString path;
    QStringList messages;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    SaveToPrompts* prompts = nullptr;
    // Borrowed from the view; not to be used once TearDown has reset `host`.
    CBrxEdt_NavPageThumbnView* org = nullptr;
};

TEST_F(PageDialogs, ExtractOddPagesOfARangeOpensAModifiedUntitledDocument)
{
    QString shown;
    // The answer is set up before the command, because the dialog runs inside OnExtractPages. That
    // also keeps the captured local alive while the answer runs.
    AnswerDialog([&shown](CDialog* dlg) {
        shown = dlg->GetDlgItemText(IDC_EXTRACT_RANGE);
        dlg->SetDlgItemText(IDC_EXTRACT_RANGE, "1-6,");
        // The selection index counts from 0. Range and subset combine: 1-6 cut down to its odd
        // pages leaves 1, 3 and 5.
        dlg->GetDlgItemAs<CComboBox>(IDC_EXTRACT_SUBSET)->SetCurSel(1); // odd pages only
    });
    org->OnExtractPages();
    EXPECT_EQ(shown, "1,") << "the selection (the current page) is offered";
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.titles.value(0), "Untitled");
    EXPECT_TRUE(app.opened[0]->IsModified());
    // Saved under another name in the temporary folder, so six.pdf stays as it was.
    EXPECT_EQ(Saved(app.opened[0].get(), "odd.pdf"), (QStringList{"P1", "P3", "P5"}));
    EXPECT_EQ(doc->GetPageCount(), 6) << "extracting leaves the document as it is";
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PageDialogs, ExtractRefusesRangesOutsideTheDocument)
{
    // In turn: below the first page, one past the sixth, a reversed range, no number at all, and
    // an empty field.
    for (const char* text : {"0,", "7", "5-2", "abc", ""}) {
        // Cleared on each pass, so that the count of 1 below means exactly one message for this
        // range.
        messages.clear();
        AnswerDialog([text](CDialog* dlg) { dlg->SetDlgItemText(IDC_EXTRACT_RANGE, QString::fromLatin1(text)); }, true);
        org->OnExtractPages();
        EXPECT_TRUE(app.opened.empty()) << text;
        EXPECT_EQ(messages.size(), 1) << text;
    }
}

TEST_F(PageDialogs, InsertBlankPagesBeforeTheFocusedPageAsOneUndoStep)
{
    // Page indices count from 0. Three blanks go in before index 1, so P1 stays in front and 6 + 3
    // gives 9 pages.
    org->OnCurrentPageChanged(1); // page 2 has the focus
    AnswerDialog([](CDialog* dlg) { dlg->SetDlgItemText(IDC_INSERT_BLANK_COUNT, "3"); });
    org->OnInsertBlankPages();
    EXPECT_EQ(doc->GetPageCount(), 9);
    prompts->SetTarget(dir.filePath("blank.pdf"));
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(PageTexts(dir.filePath("blank.pdf")), (QStringList{"P1", "", "", "", "P2", "P3", "P4", "P5", "P6"}));
    // A single Undo has to take out all three blanks, from 9 pages back to 6.
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(doc->GetPageCount(), 6);
}

TEST_F(PageDialogs, InsertBlankRefusesCountsOutsideOneToAThousand)
{
    org->OnCurrentPageChanged(0);
    // 0 and 1001 lie just outside the two limits; the others try a negative number, a huge one and
    // an empty field.
    for (const char* count : {"0", "-5", "1000000000", "1001", ""}) {
        messages.clear();
        AnswerDialog([count](CDialog* dlg) { dlg->SetDlgItemText(IDC_INSERT_BLANK_COUNT, QString::fromLatin1(count)); },
                     true);
        org->OnInsertBlankPages();
        EXPECT_EQ(doc->GetPageCount(), 6) << count;
        EXPECT_EQ(messages.size(), 1) << count;
    }
}

} // namespace

namespace {

// Returns null as long as no file dialog is visible, so it can serve WhenShown as its test for the
// dialog having come up. It finds Qt's own QFileDialog widgets.
QWidget* VisibleFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Answers the next file dialog with a path, then (when given) the page dialog that follows with `fill`.
void AnswerFileThenDialog(const QString& path, std::function<void(CDialog*)> fill)
{
    // Path and `fill` are captured by value, since the handler runs after this function has
    // returned.
    WhenShown(VisibleFileDialog, [path, fill](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        vtest::TypeIntoFileDialog(d, path);
        // Accepting is put off to the event loop, so this handler finishes first and the wait for
        // the page dialog is already in place when the file dialog closes. With `d` as context the
        // call is dropped if the dialog is destroyed before it.
        QTimer::singleShot(0, d, &QDialog::accept);
        // Without `fill` no page dialog is expected, as when the source is refused or when the
        // file dialog was opened from a dialog already being answered.
        if (!fill)
            return;
        WhenShown([] { return qobject_cast<CDialog*>(QApplication::activeModalWidget()); },
                  [fill](QWidget* w2) {
                      auto* dlg = static_cast<CDialog*>(w2);
                      fill(dlg);
                      // Presses OK the way a button does: the control's id in the low word, the
                      // notification in the high word.
                      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  });
    });
}

TEST_F(PageDialogs, InsertFromAProtectedFileAfterItsPasswordAtTheChosenPlace)
{
    const QString source = dir.filePath("source.pdf"), locked = dir.filePath("locked.pdf");
    MakeLabelledPdf(source, 3);
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "pw", "owner", "256", "--", source, locked}).exitCode, 0);
    // One wrong password and then the right one, hence two requests below.
    prompts->passwords = {"wrong", "pw"};
    prompts->insertProtectedPages = true; // the document has no protection: the user agrees
    AnswerFileThenDialog(locked, [](CDialog* dlg) {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1176, BN_CLICKED), 0); // Range:
        // Pages 2 and 3 of the three-page source go behind the last page, so the result has 6 + 2
        // = 8 pages ending in P2, P3.
        dlg->SetDlgItemText(IDC_INSERT_PAGES_RANGE, "2-3");
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1172, BN_CLICKED), 0); // Last Page
    });
    org->OnInsertFromFile();
    EXPECT_EQ(prompts->passwordsAsked, 2);
    // Consent is asked once for the whole insertion, not once for each of the two pages.
    EXPECT_EQ(prompts->protectedInsertAsked, 1);
    EXPECT_EQ(doc->GetPageCount(), 8);
    prompts->SetTarget(dir.filePath("inserted.pdf"));
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(PageTexts(dir.filePath("inserted.pdf")), (QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "P2", "P3"}));
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(doc->GetPageCount(), 6);
}

TEST_F(PageDialogs, InsertFromBadSourcesChangesNothing)
{
    const QString junk = dir.filePath("junk.pdf"), locked = dir.filePath("locked.pdf");
    {
        // The inner scope closes the file, and so writes it out, before the command reads it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A PDF header with no objects behind it.
        f.write("%PDF-1.4 not really");
    }
    // A locked copy of the open document's file. Its path differs, so it gets as far as the
    // password prompt and not the own-file refusal tested last.
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "pw", "owner", "256", "--", path, locked}).exitCode, 0);
    AnswerFileThenDialog(junk, nullptr);
    org->OnInsertFromFile();
    EXPECT_EQ(prompts->openErrors, 1) << "a damaged source is reported";
    // All three are wrong, and the third failure ends the attempt. openErrors keeps counting from
    // the damaged file, so it goes from 1 to 2.
    prompts->passwords = {"a", "b", "c"};
    AnswerFileThenDialog(locked, nullptr);
    org->OnInsertFromFile();
    EXPECT_EQ(prompts->passwordsAsked, 3);
    EXPECT_EQ(prompts->openErrors, 2) << "three wrong passwords are reported";
    AnswerFileThenDialog(path, nullptr);
    org->OnInsertFromFile();
    // Exactly one message in the whole test also shows that the two earlier failures were reported
    // through the prompts and not in message boxes.
    EXPECT_EQ(messages.size(), 1) << "the document's own file is refused";
    EXPECT_EQ(doc->GetPageCount(), 6);
    EXPECT_FALSE(doc->IsModified());
}

} // namespace

namespace {

// Each page's annotations as qpdf reads them: "subtype text" joined by ", ".
QStringList QpdfAnnotations(const QString& path)
{
    // Two parts of qpdf's JSON are needed: "pages" gives the page order with object references,
    // "objects" gives the dictionaries those references name.
    const auto r = vtest::RunTool("qpdf", {"--json=1", "--json-key=pages", "--json-key=objects", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject objects = root.value("objects").toObject();
    QStringList pages;
    for (const auto& page : root.value("pages").toArray()) {
        const QJsonObject dict = objects.value(page.toObject().value("object").toString()).toObject();
        QStringList annots;
        // A page without /Annots yields an empty array and so an empty string, which keeps each
        // entry at its page's position.
        for (const auto& ref : dict.value("/Annots").toArray()) {
            const QJsonObject annot = objects.value(ref.toString()).toObject();
            // Parentheses are removed so that the text compares bare: subtype /Square with
            // contents Marked reads "/Square Marked".
            annots << annot.value("/Subtype").toString() + " " +
                          annot.value("/Contents").toString().remove('(').remove(')');
        }
        pages << annots.join(", ");
    }
    return pages;
}

TEST_F(PageDialogs, ReplaceWithPagesOfAProtectedFileIsOneUndoStep)
{
    const QString source = dir.filePath("s.pdf"), locked = dir.filePath("s-locked.pdf");
    // The last argument is an index from 0, so 1 means the second page.
    MakeLabelledPdf(source, 5, 1); // source page 2 carries an annotation
    // Source pages read "P1".."P5"; tell them apart by giving them a rotation.
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "pw", "owner", "256", "--", source, "--rotate=90", locked}).exitCode,
              0);
    prompts->passwords = {"pw"};
    prompts->insertProtectedPages = true; // the document has no protection: the user agrees, once
    // The handler runs while OnReplacePages has its dialog open, which is why it may capture the
    // test's locals by reference.
    WhenShown([] { return qobject_cast<CDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* w) {
                  auto* dlg = static_cast<CDialog*>(w);
                  EXPECT_EQ(dlg->GetDlgItemText(IDC_REPLACE_PAGES_COUNT), "6");
                  // OK without a source is refused and the dialog stays.
                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  EXPECT_TRUE(dlg->isVisible());
                  // Set up before Browse is pressed, because the file dialog opens inside that
                  // SendMessage call. No second page dialog follows, so there is nothing to fill.
                  AnswerFileThenDialog(locked, nullptr);
                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1027, BN_CLICKED), 0); // Browse...
                  EXPECT_EQ(dlg->GetDlgItemText(IDC_REPLACE_PAGES_SOURCE_COUNT), "5");
                  // Three pages, 2 to 4, give way to all five of the source: 6 - 3 + 5 = 8.
                  dlg->SetDlgItemText(IDC_REPLACE_PAGES_FROM, "2");
                  dlg->SetDlgItemText(IDC_REPLACE_PAGES_TO, "4");
                  // Pages past the source's count are refused and the dialog stays.
                  dlg->SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_FROM, "1");
                  // One past the source's five pages.
                  dlg->SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_TO, "6");
                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  EXPECT_TRUE(dlg->isVisible());
                  dlg->SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_TO, "5");
                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              });
    org->OnReplacePages();
    EXPECT_EQ(prompts->protectedInsertAsked, 1);
    // One message for OK without a source and one for source page 6.
    EXPECT_EQ(messages.size(), 2);
    ASSERT_EQ(doc->GetPageCount(), 8);
    prompts->SetTarget(dir.filePath("replaced.pdf"));
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(PageTexts(dir.filePath("replaced.pdf")), (QStringList{"P1", "P1", "P2", "P3", "P4", "P5", "P5", "P6"}));
    // The labels alone can't tell the two files apart. Rotation can: the five pages at 90 are the
    // source's, while P1, P5 and P6 of the document keep 0.
    EXPECT_EQ(QpdfRotations(dir.filePath("replaced.pdf")), (QList<int>{0, 90, 90, 90, 90, 90, 0, 0}));
    // The source's annotation came along with its page (the third of the result).
    EXPECT_EQ(QpdfAnnotations(dir.filePath("replaced.pdf")),
              (QStringList{"", "", "/Square Marked", "", "", "", "", ""}));
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(doc->GetPageCount(), 6);
    prompts->SetTarget(dir.filePath("undone.pdf"));
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(PageTexts(dir.filePath("undone.pdf")), (QStringList{"P1", "P2", "P3", "P4", "P5", "P6"}));
    // Six empty strings: the undo took the annotation away together with its page.
    EXPECT_EQ(QpdfAnnotations(dir.filePath("undone.pdf")), QStringList(6, QString()));
}

} // namespace

// ---- Crop ----

namespace {

// Puts the same text in all four margin fields, in the unit the dialog currently uses.
void SetMargins(CDialog* dlg, const QString& value)
{
    for (int id : {IDC_CROP_TOP, IDC_CROP_BOTTOM, IDC_CROP_LEFT, IDC_CROP_RIGHT})
        dlg->SetDlgItemText(id, value);
}

// Adds a second document of ten pages for the crop command, which takes the document directly and
// needs no organizer.
class CropDialog : public PageDialogs {
protected:
    void SetUp() override
    {
        PageDialogs::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function, so the skip has to be
        // checked for again here.
        if (IsSkipped() || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "qpdf reads the boxes";
        tenPath = dir.filePath("ten.pdf");
        MakeLabelledPdf(tenPath, 10);
        ten = std::make_unique<CVorelPDFDoc>();
        ten->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(ten->OnOpenDocument(tenPath));
    }
    // Saves the document over its own file and lets qpdf read each page's /CropBox; a page without
    // one shows as an empty string.
    QStringList SavedBoxes()
    {
        EXPECT_EQ(ten->Save(), 1);
        return vtest::QpdfPageBoxes(tenPath, "/CropBox");
    }
    QString tenPath;
    std::unique_ptr<CVorelPDFDoc> ten;
};

TEST_F(CropDialog, HalfInchOnARangeThenAgainWithTheValuesShown)
{
    QString shownRange;
    AnswerDialog([&](CDialog* dlg) {
        shownRange = dlg->GetDlgItemText(IDC_CROP_RANGE);
        SetMargins(dlg, "0.5");
        dlg->SetDlgItemText(IDC_CROP_RANGE, "7-10,");
    });
    // Index 6 is page 7, which is why the dialog offers "7,".
    RunCropCommand(ten.get(), 6, nullptr);
    EXPECT_EQ(shownRange, "7,");
    // Half an inch is 36 points. On a 612 x 792 page that leaves 612 - 36 = 576 and 792 - 36 = 756
    // as the far edges.
    const QString half = "36 36 576 756";
    const QStringList expected{"", "", "", "", "", "", half, half, half, half};
    EXPECT_EQ(SavedBoxes(), expected);

    // Reopened on a cropped page the dialog shows the margins; OK with them keeps the boxes.
    QStringList shown;
    AnswerDialog([&](CDialog* dlg) {
        for (int id : {IDC_CROP_TOP, IDC_CROP_BOTTOM, IDC_CROP_LEFT, IDC_CROP_RIGHT})
            shown << dlg->GetDlgItemText(id);
        dlg->SetDlgItemText(IDC_CROP_RANGE, "7-10,");
    });
    RunCropCommand(ten.get(), 8, nullptr);
    EXPECT_EQ(shown, (QStringList{"0.50", "0.50", "0.50", "0.50"}));
    // Margins count from the full page and not from the box already cropped; otherwise the second
    // run would move each edge in by another 36 points.
    EXPECT_EQ(SavedBoxes(), expected);

    // Each crop is one undo step.
    ten->GetUndoManager()->Undo();
    ten->GetUndoManager()->Undo();
    const QStringList undone = SavedBoxes();
    // Compared with the cropped box and not with an empty string, so a page that comes back with a
    // box of its full size passes too.
    for (int p = 6; p < 10; ++p)
        EXPECT_NE(undone[p], half);
}

TEST_F(CropDialog, BadRangesAndMarginsAreRefusedAndChangeNothing)
{
    // The last two cases fail on the margin: twice 5 inches is wider than the 8.5 inch page, and
    // twice 4.25 is exactly 8.5, which leaves a box of no width.
    struct Case {
        const char* range;
        const char* margin;
    } cases[] = {{"0,", "0.5"}, {"5-2,", "0.5"}, {"abc", "0.5"}, {"11,", "0.5"}, {"1,", "5"}, {"1,", "4.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " / " << c.margin);
        messages.clear();
        AnswerDialog(
            [&](CDialog* dlg) {
                SetMargins(dlg, c.margin);
                dlg->SetDlgItemText(IDC_CROP_RANGE, c.range);
            },
            true);
        RunCropCommand(ten.get(), 0, nullptr);
        EXPECT_EQ(messages.size(), 1);
        EXPECT_FALSE(ten->IsModified());
    }
}

TEST_F(CropDialog, DraggingTheBoxFillsTheMarginsAndUnitsConvert)
{
    IPdfEnginePage* page = ten->GetEngineDocument()->GetPage(0);
    CCropPageDlg dlg(ten->GetEngineDocument(), page, nullptr);
    page->Release();
    dlg.m_nCurPage = 0;
    // Create shows the dialog without a modal loop, so the test itself can send events to the
    // preview.
    ASSERT_TRUE(dlg.Create());
    CCropPreviewWnd* preview = dlg.Preview();
    ASSERT_NE(preview, nullptr);
    // A fixed size, with the events it causes processed, so that the box is read after the preview
    // has taken that size.
    preview->resize(300, 300);
    QApplication::processEvents();
    const CRect before = preview->CropBoxRect();
    ASSERT_FALSE(before.IsRectEmpty());
    // Drag the top-left corner 30 pixels right and down.
    const QPoint from(before.left, before.top), to(before.left + 30, before.top + 30);
    QMouseEvent press(QEvent::MouseButtonPress, from, preview->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // As Qt reports a drag, a move names no button of its own but lists the left one as held; the
    // release lists none held.
    QMouseEvent move(QEvent::MouseMove, to, preview->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, preview->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the margin fields can be read straight after the release.
    QApplication::sendEvent(preview, &press);
    QApplication::sendEvent(preview, &move);
    QApplication::sendEvent(preview, &release);
    const double top = dlg.GetDlgItemText(IDC_CROP_TOP).toDouble(), left = dlg.GetDlgItemText(IDC_CROP_LEFT).toDouble();
    // If the whole 11 inch page fits in 300 pixels, an inch takes at most about 27 of them, so 30
    // pixels are more than one inch.
    EXPECT_GT(top, 0.5);
    EXPECT_GT(left, 0.5);
    // The fields show two decimals, so the two values may differ by rounding.
    EXPECT_NEAR(top, left, 0.02) << "a square drag on an unturned page gives equal margins";
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CROP_BOTTOM), "0.00");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CROP_RIGHT), "0.00");

    // Inches to millimetres.
    dlg.SetDlgItemText(IDC_CROP_RIGHT, "0.5");
    dlg.GetDlgItemAs<CComboBox>(IDC_CROP_UNIT)->SelectByUser(2);
    // 0.5 x 25.4 = 12.70: changing the unit converts the value already typed.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CROP_RIGHT), "12.70");
    // The target unit comes before the source unit: 2.54 centimetres make 1 inch.
    EXPECT_DOUBLE_EQ(ConvertLengthUnit(2.54, IDS_LENGTH_INCHES, IDS_LENGTH_CENTIMETERS), 1.0);
    // A unit id the function doesn't know leaves the value as it is.
    EXPECT_DOUBLE_EQ(ConvertLengthUnit(3, 12345, IDS_LENGTH_INCHES), 3.0);
    dlg.EndDialog(IDCANCEL);
}

} // namespace
