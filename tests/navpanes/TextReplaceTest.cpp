// Replacing search hits through the paragraph engine: every hit (also one over a line break)
// replaced whole with the search's options, hits in text that cannot be edited left alone and
// counted, one undo step for all, and nothing recorded or changed when nothing matched. An empty
// replacement deletes nothing; blanks replace like any text; a run stopped between pages keeps
// the pages done as one undo step. Judged on the saved file with pdftotext and qpdf.

#include "NavTestSupport.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "docview/PageRefresh.h"
#include "docview/PdfView.h"
#include "docview/TextReadAside.h"
#include "docview/ViewPage.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/NavSearchingView.h"
#include "navpanes/search/SearchReplaceDlg.h"
#include "navpanes/search/TextReplacer.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WorkerHoldingDocument.h"
#include "ui/ProgressWnd.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

QByteArray Stream(const QByteArray& content)
{
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A PDF of one 612 x 792 page per content stream, Helvetica as /F1.
void WriteHelveticaPages(const QString& path, const QList<QByteArray>& contents)
{
    const QByteArray font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    QByteArray kids;
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    const int n = int(contents.size());
    for (int k = 0; k < n; ++k) {
        kids += QByteArray::number(3 + k) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + QByteArray::number(3 + n + k) +
                       " 0 R " + font + " >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>";
    for (const QByteArray& content : contents)
        objects << Stream(content);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(objects));
}

// Page 1: a paragraph of two lines with three "foo", and invisible text "hidden foo" (which the
// paragraph engine refuses to edit); page 2: "FOO food foo".
void MakeFooPdf(const QString& path)
{
    WriteHelveticaPages(path, {"BT /F1 12 Tf 14 TL 72 700 Td (The foo sat on a foo mat) Tj T* (and foo slept) Tj ET\n"
                               "BT 3 Tr /F1 12 Tf 72 400 Td (hidden foo) Tj ET",
                               "BT /F1 12 Tf 72 700 Td (FOO food foo) Tj ET"});
}

class TextReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
        original = dir.filePath("foo.pdf");
        MakeFooPdf(original);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(original));
    }
    // The document saved under `name`, read back by pdftotext with its line breaks as spaces.
    QString SavedText(const QString& name)
    {
        const QString path = dir.filePath(name);
        static_cast<SaveToPrompts*>(doc->Prompts())->SetTarget(path);
        if (!doc->SaveAs())
            return QStringLiteral("(not saved)");
        const vtest::ProcessResult check = vtest::RunTool("qpdf", {"--check", path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        return vtest::RunTool("pdftotext", {path, "-"}).out.simplified();
    }
    // Page `page`'s paragraphs read aside, as the form reads them before it replaces a hit.
    ParagraphsRead ReadAside(int page)
    {
        std::optional<ParagraphsRead> read;
        const CParagraphsReadAside aside(doc.get(), page, [&](ParagraphsRead r) { read = std::move(r); });
        EXPECT_TRUE(vtest::WaitUntil([&] { return read.has_value(); }));
        return read ? std::move(*read) : ParagraphsRead{};
    }
    int ReplaceHit(CTextReplacer& replacer, int page, const PdfRectF& hit, TextReplaceCount* left = nullptr)
    {
        ParagraphsRead read = ReadAside(page);
        return replacer.ReplaceHit(page, hit, read, left);
    }
    PdfRectF FirstHitRect(int page, const QString& text)
    {
        EngineRef<IPdfEnginePage> p(doc->GetEngineDocument()->GetPage(page));
        EngineRef<IPdfEngineTextPage> t(p->GetTextPage());
        PdfRectF r;
        if (t && (t->IsPrepared() || t->Prepare()) && (t->FindFirst(text, 0, kPdfFindForward), t->FindNext() > 0))
            t->GetHitRect(0, &r);
        return r;
    }

    TestApp app;
    QTemporaryDir dir;
    QString original;
    std::unique_ptr<CVorelPDFDoc> doc;
};

TEST(ParagraphTextMatches, FollowTheSearchOptions)
{
    const QString text = QStringLiteral("Apple apple APPLE pineapple, apple\npie");
    struct Case {
        QString find;
        int flags;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {"apple", 0, {{0, 5}, {6, 11}, {12, 17}, {22, 27}, {29, 34}}},
        {"apple", kPdfFindWholeWord, {{0, 5}, {6, 11}, {12, 17}, {29, 34}}},
        {"apple", kPdfFindMatchCase, {{6, 11}, {22, 27}, {29, 34}}},
        {"apple", kPdfFindMatchCase | kPdfFindWholeWord, {{6, 11}, {29, 34}}},
        // White space in the text matches a line break; a text of spaces matches nothing.
        {"apple  pie", 0, {{29, 38}}},
        {"  ", 0, {}},
        {"a.p", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInParagraphText(text, c.find, c.flags), c.want) << c.find.toStdString() << " " << c.flags;
    // Indices count code points: a character beyond the BMP is one.
    EXPECT_EQ(FindInParagraphText(QString::fromUtf8("\xF0\x9F\x8D\x8E apple"), "apple", 0),
              (std::vector<std::pair<int, int>>{{2, 7}}));
}

TEST_F(TextReplaceTest, ReplaceAllChangesEveryEditableHitAsOneUndoStep)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString before = SavedText("before.pdf");
    ASSERT_TRUE(before.contains("FOO food foo")) << before.toStdString();
    struct Case {
        int flags;
        int replaced;
        QString page2;
    } cases[] = {
        {0, 6, "bar bard bar"},
        {kPdfFindMatchCase | kPdfFindWholeWord, 4, "FOO food bar"},
    };
    for (const Case& c : cases) {
        doc->SetModified(0);
        const int history = doc->GetUndoManager()->GetPosition();
        const TextReplaceCount count = CTextReplacer(doc.get(), "foo", c.flags, "bar").ReplaceAll("Replace Text");
        EXPECT_EQ(count.replaced, c.replaced) << c.flags;
        EXPECT_EQ(count.notEditable, 1) << "the invisible text is refused";
        EXPECT_EQ(count.Left(), 1);
        EXPECT_EQ(doc->GetUndoManager()->GetPosition(), history + 1);
        const QString after = SavedText("after.pdf");
        EXPECT_TRUE(after.contains("The bar sat on a bar mat and bar slept")) << after.toStdString();
        EXPECT_TRUE(after.contains(c.page2)) << after.toStdString();
        EXPECT_TRUE(after.contains("hidden foo")) << after.toStdString();
        // One undo brings every page back.
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(SavedText("undone.pdf"), before);
    }
}

// Hits left as they are are counted by why: text the paragraph engine cannot edit (invisible
// text), or a new text the paragraph has no room for (it would grow over the line below it).
// Hits inside a ligature glyph are replaced like any other: a TeX page whose fonts name the "fi"
// glyph by its presentation form reads "final" with its letters.
TEST_F(TextReplaceTest, HitsLeftAreCountedByWhyAndLigatureHitsReplaced)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString crowded = dir.filePath("crowded.pdf");
    WriteHelveticaPages(crowded,
                        {"BT /F1 12 Tf 14 TL 72 700 Td (The foo sat on a mat) Tj T* (and it slept there) Tj ET\n"
                         "BT /F1 20 Tf 72 664 Td (A heading right below) Tj ET\n"
                         "BT 3 Tr /F1 12 Tf 72 400 Td (hidden foo) Tj ET"});
    struct Case {
        QString file;
        const char* find;
        const char* with;
        int replaced, notEditable, noRoom;
        const char* reads;
    } const cases[] = {
        {vtest::RealCorpusFile(QStringLiteral("own-sources/columns-dvips.pdf")).path, "final", "last", 1, 0, 0,
         "the last line"},
        {crowded, "foo", "cat in a hat, which then spoke at length about the weather and the harvest", 0, 1, 1,
         "The foo sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(c.file));
        const TextReplaceCount count =
            CTextReplacer(doc.get(), QString::fromLatin1(c.find), 0, QString::fromLatin1(c.with)).ReplaceAll("Replace");
        EXPECT_EQ(count.replaced, c.replaced);
        EXPECT_EQ(count.notEditable, c.notEditable);
        EXPECT_EQ(count.noRoom, c.noRoom);
        EXPECT_EQ(count.stoppedAt, -1);
        const QString after = SavedText("replaced.pdf");
        EXPECT_TRUE(after.contains(QString::fromLatin1(c.reads))) << after.toStdString();
    }
}

TEST_F(TextReplaceTest, NothingMatchedChangesAndRecordsNothing)
{
    const int history = doc->GetUndoManager()->GetCount();
    const TextReplaceCount count = CTextReplacer(doc.get(), "pear", 0, "bar").ReplaceAll("Replace Text");
    EXPECT_EQ(count.replaced, 0);
    EXPECT_EQ(count.Left(), 0);
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), history);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TextReplaceTest, OneHitOverALineBreakIsReplacedWhole)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    CTextReplacer replacer(doc.get(), "mat and", 0, "rug, then");
    const PdfRectF hit = FirstHitRect(0, "mat and");
    ASSERT_FALSE(hit.IsEmpty());
    // A hit in text that cannot be edited is left, and said so.
    TextReplaceCount left;
    CTextReplacer refused(doc.get(), "foo", 0, "x");
    EXPECT_EQ(ReplaceHit(refused, 0, FirstHitRect(0, "hidden"), &left), 0);
    EXPECT_EQ(left.notEditable, 1);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(ReplaceHit(replacer, 0, hit), 1);
    const QString after = SavedText("after.pdf");
    EXPECT_TRUE(after.contains("a foo rug, then foo slept")) << after.toStdString();
    EXPECT_FALSE(after.contains("mat")) << after.toStdString();
    doc->GetUndoManager()->Undo();
    EXPECT_TRUE(SavedText("undone.pdf").contains("foo mat and foo")) << "undo restores the hit";
}

TEST_F(TextReplaceTest, ReplacingIsOfferedOnlyWhereTheDocumentMayBeChanged)
{
    if (!vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "qpdf is needed";
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(original, locked, QString(), "owner", 256, {"--modify=none"}));
    for (const QString& path : {original, locked}) {
        auto opened = std::make_unique<CVorelPDFDoc>();
        opened->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(opened->OnOpenDocument(path));
        CSearchReplaceDlg form(nullptr, opened.get(), nullptr);
        ASSERT_TRUE(form.Create());
        form.GetDlgItemAs<CEdit>(IDC_REPLACE_FIND_TEXT)->SetWindowText(QStringLiteral("foo"));
        form.SendMessage(WM_COMMAND, MAKEWPARAM(1645, EN_CHANGE), 0);
        form.GetDlgItemAs<CEdit>(IDC_REPLACE_WITH_TEXT)->SetWindowText(QStringLiteral("bar"));
        form.SendMessage(WM_COMMAND, MAKEWPARAM(1646, EN_CHANGE), 0);
        const bool mayChange = path == original;
        EXPECT_EQ(form.GetDlgItem(IDC_REPLACE_ALL)->isEnabled(), mayChange) << path.toStdString();
        EXPECT_EQ(form.GetDlgItem(IDC_REPLACE_WITH_TEXT)->isEnabled(), mayChange) << path.toStdString();
        if (!mayChange) {
            // Even called from code, Replace all changes nothing in a document that forbids it.
            form.ReplaceAll();
            EXPECT_FALSE(opened->IsModified());
            EXPECT_EQ(opened->GetUndoManager()->GetCount(), 0);
        }
    }
}

// The form as the pane shows it, its two texts typed as a user does (each edit sends EN_CHANGE).
struct ReplaceForm {
    ReplaceForm(CVorelPDFDoc* doc) : form(nullptr, doc, nullptr) { EXPECT_TRUE(form.Create()); }
    void Type(const QString& text, const QString& replacement)
    {
        form.GetDlgItemAs<CEdit>(IDC_REPLACE_FIND_TEXT)->SetWindowText(text);
        form.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPLACE_FIND_TEXT, EN_CHANGE), 0);
        form.GetDlgItemAs<CEdit>(IDC_REPLACE_WITH_TEXT)->SetWindowText(replacement);
        form.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPLACE_WITH_TEXT, EN_CHANGE), 0);
    }
    CSearchReplaceDlg form;
};

TEST_F(TextReplaceTest, ReplacingNeedsBothTextsAndNeverDeletes)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString before = SavedText("before.pdf");
    QStringList told;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        told << text;
        return IDOK;
    });
    struct Case {
        QString text, replacement;
        bool offered;
    } cases[] = {{"", "", false}, {"foo", "", false}, {"", "bar", false}, {"foo", "bar", true}, {"foo", "  ", true}};
    for (const Case& c : cases) {
        ReplaceForm f(doc.get());
        f.Type(c.text, c.replacement);
        const std::string name = (c.text + "/" + c.replacement).toStdString();
        EXPECT_EQ(f.form.GetDlgItem(IDC_SEARCH_REPLACE)->isEnabled(), c.offered) << name;
        EXPECT_EQ(f.form.GetDlgItem(IDC_REPLACE_ALL)->isEnabled(), c.offered) << name;
    }
    // Called from code or through Enter, an empty replacement changes nothing.
    {
        ReplaceForm f(doc.get());
        f.Type("foo", "");
        f.form.Replace();
        f.form.ReplaceAll();
        EXPECT_EQ(CTextReplacer(doc.get(), "foo", 0, "").ReplaceAll("Replace Text").replaced, 0);
        CTextReplacer empty(doc.get(), "foo", 0, "");
        EXPECT_EQ(ReplaceHit(empty, 0, FirstHitRect(0, "foo")), 0);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->GetUndoManager()->GetCount(), 0);
        EXPECT_TRUE(told.isEmpty());
        EXPECT_EQ(SavedText("empty.pdf"), before);
    }
    // Blanks are text: each hit becomes the blanks, and one undo brings the words back.
    {
        ReplaceForm f(doc.get());
        f.Type("foo", " ");
        f.form.ReplaceAll();
        ASSERT_EQ(told.size(), 1);
        const QString after = SavedText("blanks.pdf");
        EXPECT_TRUE(after.contains("The sat on a mat and slept")) << after.toStdString();
        EXPECT_TRUE(after.contains("hidden foo")) << after.toStdString();
        EXPECT_EQ(doc->GetUndoManager()->GetPosition(), 1);
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(SavedText("blanks-undone.pdf"), before);
    }
    SetMessageBoxResponder({});
}

// A run stopped before, between or after the pages keeps exactly the pages it finished, as one
// undo step that gives back every page.
TEST_F(TextReplaceTest, ReplaceAllStoppedBetweenPagesKeepsThePagesDone)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString before = SavedText("before.pdf");
    struct Case {
        int stopAt;        // the call of the gate that answers false
        int replaced;      // hits replaced
        bool page1, page2; // pages changed
        int notSearched;   // the first page the run did not search (-1: it searched both)
    } cases[] = {{0, 0, false, false, 0}, {1, 3, true, false, 1}, {2, 3, true, false, 1}, {3, 6, true, true, -1}};
    for (const Case& c : cases) {
        int calls = 0;
        std::vector<std::pair<int, int>> seen;
        const TextReplaceCount count =
            CTextReplacer(doc.get(), "foo", 0, "bar").ReplaceAll("Replace Text", [&](int done, int pages) {
                seen.emplace_back(done, pages);
                return calls++ != c.stopAt;
            });
        EXPECT_EQ(count.replaced, c.replaced) << c.stopAt;
        EXPECT_EQ(count.stoppedAt, c.notSearched) << c.stopAt;
        EXPECT_EQ(count.pages, 2);
        EXPECT_EQ(seen.back().second, 2);
        const QString after = SavedText("stopped.pdf");
        EXPECT_EQ(after.contains("The bar sat"), c.page1) << c.stopAt << after.toStdString();
        EXPECT_EQ(after.contains("bar bard bar"), c.page2) << c.stopAt << after.toStdString();
        EXPECT_EQ(doc->GetUndoManager()->GetPosition(), c.replaced > 0 ? 1 : 0) << c.stopAt;
        if (c.replaced > 0)
            doc->GetUndoManager()->Undo();
        EXPECT_EQ(SavedText("stopped-undone.pdf"), before) << c.stopAt;
        doc->GetUndoManager()->TruncateRedo();
    }
}

// A page whose paragraphs cannot each be read again alone after their write (two drawn by one
// text object, one beside them on its own), the replacement holding the word found: every hit is
// replaced once, the paragraphs of the rewritten object read again aside keeping their ids (a
// paragraph written under another id would be found holding the word and written again), and the
// undo gives the page back.
TEST_F(TextReplaceTest, ReplaceAllOverParagraphsThatCannotBeReadAloneReplacesEachHitOnce)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString shared = dir.filePath("shared.pdf");
    WriteHelveticaPages(shared,
                        {"BT /F1 12 Tf 72 700 Td (Target one) Tj 0 -60 Td (Target two) Tj ET\n"
                         "BT /F1 12 Tf 72 500 Td (Target three) Tj ET\nBT /F1 12 Tf 72 300 Td (Target four) Tj ET"});
    doc = std::make_unique<CVorelPDFDoc>();
    doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
    ASSERT_TRUE(doc->OnOpenDocument(shared));
    const QString before = SavedText("shared-before.pdf");
    const TextReplaceCount count = CTextReplacer(doc.get(), "Target", 0, "Target X").ReplaceAll("Replace");
    EXPECT_EQ(count.replaced, 4);
    EXPECT_EQ(count.Left(), 0);
    EXPECT_EQ(SavedText("shared-replaced.pdf"), "Target X one Target X two Target X three Target X four");
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), 1);
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(SavedText("shared-undone.pdf"), before);
}

// Replace all under its progress window: the cancel pressed while the first page is replaced stops
// the run before the second; the summary still comes.
TEST_F(TextReplaceTest, ReplaceAllRunsUnderAProgressWindowThatCancels)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    QStringList told;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        told << text;
        return IDOK;
    });
    ReplaceForm f(doc.get());
    f.Type("foo", "bar");
    bool sawProgress = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CBrxEdtProgressWnd*>(w); progress && progress->IsModal()) {
                sawProgress = true;
                progress->Cancel();
            }
    });
    cancel.start(0);
    f.form.ReplaceAll();
    cancel.stop();
    EXPECT_TRUE(sawProgress);
    ASSERT_EQ(told.size(), 1);
    // The summary says the run was stopped and which pages it did not search (the second, or both
    // when the cancel came before the first page was done).
    EXPECT_TRUE(told.front().contains(LoadLangString(IDS_REPLACE_ALL_STOPPED_ONE).arg(2)) ||
                told.front().contains(LoadLangString(IDS_REPLACE_ALL_STOPPED).arg(1).arg(2)))
        << told.front().toStdString();
    const QString after = SavedText("cancelled.pdf");
    EXPECT_TRUE(after.contains("FOO food foo")) << "the second page is left: " << after.toStdString();
    EXPECT_LE(doc->GetUndoManager()->GetPosition(), 1);
    SetMessageBoxResponder({});
}

// The form's steps over pages slow to read, in a window: the pages' text is read on a worker.
class ReplaceFormReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
        // Operators enough that reading a page's text takes a while.
        const QByteArray slow = QByteArray("q Q ").repeated(150000);
        WriteHelveticaPages(
            dir.filePath("slow.pdf"),
            {"BT /F1 12 Tf 72 700 Td (Nothing to see here) Tj ET\n" + slow,
             "BT /F1 12 Tf 72 600 Td (Target one) Tj ET\nBT /F1 12 Tf 72 300 Td (Target two) Tj ET\n" + slow,
             "BT /F1 12 Tf 72 500 Td (Target three) Tj ET"});
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(dir.filePath("slow.pdf")));
        host = std::make_unique<CVorelPDFView>(doc.get(), nullptr);
        host->resize(900, 700);
        host->show();
        host->OnInitialUpdate();
        view = host->GetPDFView();
        ASSERT_NE(view, nullptr);
        form = NewForm();
    }
    void TearDown() override
    {
        form.reset();
        host.reset();
        doc.reset();
    }
    std::unique_ptr<CSearchReplaceDlg> NewForm()
    {
        auto f = std::make_unique<CSearchReplaceDlg>(nullptr, doc.get(), view);
        EXPECT_TRUE(f->Create());
        return f;
    }
    // Types the text to find, as a user does (the edit sends EN_CHANGE).
    static void TypeText(CSearchReplaceDlg* f, const QString& text)
    {
        f->GetDlgItemAs<CEdit>(IDC_REPLACE_FIND_TEXT)->SetWindowText(text);
        f->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPLACE_FIND_TEXT, EN_CHANGE), 0);
    }
    static void TypeReplacement(CSearchReplaceDlg* f, const QString& text)
    {
        f->GetDlgItemAs<CEdit>(IDC_REPLACE_WITH_TEXT)->SetWindowText(text);
        f->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPLACE_WITH_TEXT, EN_CHANGE), 0);
    }
    // The document saved under `name` (checked by qpdf), and its text as pdftotext reads it.
    QString Saved(const QString& name)
    {
        const QString saved = dir.filePath(name);
        static_cast<SaveToPrompts*>(doc->Prompts())->SetTarget(saved);
        EXPECT_TRUE(doc->SaveAs());
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", saved}).exitCode, 0);
        return saved;
    }
    QString SavedText(const QString& name) { return vtest::RunTool("pdftotext", {Saved(name), "-"}).out.simplified(); }
    // The hit the view marks on page `index`; empty when none.
    PdfRectF Marked(int index) { return view->GetPage(index) ? view->GetPage(index)->GetHighlightRect() : PdfRectF{}; }
    bool StepEnded()
    {
        return vtest::WaitUntil([&] { return !form->IsReading(); });
    }
    // Waits for a read of page `index` as long as the form's would take: an answer the form
    // should have dropped would have come by then.
    void WaitForARead(int index)
    {
        bool read = false;
        EngineRef<IPdfEnginePage> page;
        {
            const RecordingsCalledOff off(doc->GetEngineDocument());
            page.reset(doc->GetEngineDocument()->GetPage(index));
        }
        CTextReadAside aside(page.get(), [&](EngineRef<IPdfEngineTextPage>) { read = true; });
        EXPECT_TRUE(vtest::WaitUntil([&] { return read; }));
        QCoreApplication::processEvents();
    }

    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_PDFView* view = nullptr;
    std::unique_ptr<CSearchReplaceDlg> form;
};

// A step returns before the pages are read and shows the hit once its page is read; Next pressed
// again meanwhile is the same step, not a second; the next hit on a page read is shown at once.
TEST_F(ReplaceFormReading, AStepReturnsAtOnceAndShowsTheHitOnceItsPageIsRead)
{
    TypeText(form.get(), QStringLiteral("target"));
    form->FindNext();
    EXPECT_TRUE(form->IsReading()) << "the step read the page on the window thread";
    EXPECT_TRUE(Marked(1).IsEmpty());
    form->FindNext();
    ASSERT_TRUE(StepEnded());
    EXPECT_EQ(form->GetPosition(), 1);
    EXPECT_EQ(view->GetCurrentPage(), 1) << "the view goes to the hit";
    EXPECT_NEAR(Marked(1).bottom, 600, 4) << "the second press started a step of its own";
    // The page is read: the next hit comes at once.
    form->FindNext();
    EXPECT_FALSE(form->IsReading());
    EXPECT_NEAR(Marked(1).bottom, 300, 4);
    // The third hit is on a page read after that.
    form->FindNext();
    ASSERT_TRUE(StepEnded());
    EXPECT_EQ(form->GetPosition(), 2);
    EXPECT_NEAR(Marked(2).bottom, 500, 4);
}

// Pages turned or taken away while a step reads: the step searches the page now at its place (the
// text read before a deletion belongs to another page) and shows its hit as the page is now.
TEST_F(ReplaceFormReading, APageChangedWhileAStepReadsIsSearchedAsItIsNow)
{
    struct Case {
        const char* name;
        int start; // the page the step starts on, read when the change comes
        std::function<bool(CVorelPDFDoc*)> change;
        int page;     // where the hit is shown
        float bottom; // and its place on the page
    } const cases[] = {
        {"the page read turned", 1, [](CVorelPDFDoc* d) { return d->RotatePage(1, 90) != 0; }, 1, 600},
        {"the page read taken away", 0, [](CVorelPDFDoc* d) { return d->DeletePages(0, 1) != 0; }, 0, 600},
        {"it and the next taken away", 0, [](CVorelPDFDoc* d) { return d->DeletePages(0, 2) != 0; }, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GoToPage(c.start);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->GetCurrentPage(), c.start);
        TypeText(form.get(), QStringLiteral("target"));
        form->FindNext();
        ASSERT_TRUE(form->IsReading());
        ASSERT_EQ(form->GetPosition(), c.start);
        ASSERT_TRUE(c.change(doc.get()));
        ASSERT_TRUE(StepEnded());
        EXPECT_EQ(form->GetPosition(), c.page);
        EXPECT_NEAR(Marked(c.page).bottom, c.bottom, 4);
        while (doc->GetUndoManager()->CanUndo())
            doc->GetUndoManager()->Undo();
        ASSERT_EQ(doc->GetPageCount(), 3);
    }
}

// Whatever ends the user's interest in a step while it reads stops it and drops its answer: the
// view is not moved and no hit is marked, and the document can go at once.
TEST_F(ReplaceFormReading, TypingEscHidingOrClosingWhileAStepReadsDropsIt)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    } const cases[] = {
        {"typing", [&] { TypeText(form.get(), QStringLiteral("targe")); }},
        {"Esc", [&] { QTest::keyClick(form.get(), Qt::Key_Escape); }},
        {"hidden", [&] { form->hide(); }},
        {"closed", [&] { form.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form)
            form = NewForm();
        form->show();
        TypeText(form.get(), QStringLiteral("target"));
        form->FindNext();
        ASSERT_TRUE(form->IsReading());
        c.act();
        if (form) {
            EXPECT_FALSE(form->IsReading());
        }
        WaitForARead(0);
        WaitForARead(1);
        EXPECT_EQ(view->GetCurrentPage(), 0);
        EXPECT_TRUE(Marked(1).IsEmpty());
    }
    // The search pane's form: hiding the pane (another tab shown) stops its step; closing the
    // document while a step reads takes the pane, and the read with it, first.
    for (const bool close : {false, true}) {
        auto pane = std::make_unique<CBrxEdt_NavSearchingView>(nullptr, doc.get(), view);
        pane->show();
        pane->ShowSearchReplace();
        auto* shown = pane->findChild<CSearchReplaceDlg*>();
        ASSERT_NE(shown, nullptr);
        TypeText(shown, QStringLiteral("target"));
        shown->FindNext();
        ASSERT_TRUE(shown->IsReading());
        if (!close) {
            pane->hide();
            EXPECT_FALSE(shown->IsReading()) << "another tab shown";
            continue;
        }
        pane.reset();
        form.reset();
        host.reset();
        doc.reset();
    }
}

// Replace all reads each page on a worker, the window running its events meanwhile, and changes it
// on the window thread: the pages slow to read are replaced as the light one, as one undo step; a
// run stopped while a page is read keeps the pages done before it.
TEST_F(ReplaceFormReading, ReplaceAllReadsThePagesAsideAndChangesThemAfter)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    struct Case {
        int stopReadingPage; // the page whose read the wait stops (-1: none)
        int replaced, stoppedAt;
        QStringList reads;
    } const cases[] = {
        {-1, 3, -1, {"Arrow one", "Arrow two", "Arrow three", "Nothing to see here"}},
        {2, 2, 2, {"Arrow one", "Arrow two", "Target three"}},
    };
    for (const Case& c : cases) {
        int page = 0, waits = 0;
        const TextReplaceCount count = CTextReplacer(doc.get(), "target", 0, "Arrow")
                                           .ReplaceAll(
                                               "Replace",
                                               [&](int done, int) {
                                                   page = done;
                                                   return true;
                                               },
                                               [&] {
                                                   ++waits;
                                                   if (page == c.stopReadingPage)
                                                       return false;
                                                   QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                                                   return true;
                                               });
        EXPECT_EQ(count.replaced, c.replaced);
        EXPECT_EQ(count.Left(), 0);
        EXPECT_EQ(count.stoppedAt, c.stoppedAt);
        EXPECT_GE(waits, c.stopReadingPage < 0 ? 3 : c.stopReadingPage + 1) << "a page was read on the window thread";
        EXPECT_EQ(doc->GetUndoManager()->GetPosition(), 1);
        const QString text = SavedText(QStringLiteral("replaced.pdf"));
        for (const QString& line : c.reads)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << ": " << text.toStdString();
        doc->GetUndoManager()->Undo();
        doc->GetUndoManager()->TruncateRedo();
        EXPECT_TRUE(SavedText(QStringLiteral("undone.pdf")).contains("Target one Target two Target three"));
    }
}

// Replace reads the page's paragraphs on a worker: pressed while a worker holds the document, as a
// recording of a heavy page does, it returns at once and the window goes on; the hit is replaced
// once they are read, and the form goes on to the next hit. Replace or Next pressed meanwhile are
// that replacement; Esc drops it; a change meanwhile (an undo) has the page read again as it then
// stands. The undo draws every page as before.
TEST_F(ReplaceFormReading, ReplaceReadsTheParagraphsAsideAndReplacesOnceTheyAreRead)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf") || !vtest::HaveTool("mutool"))
        GTEST_SKIP() << "pdftotext, qpdf and mutool are needed";
    const QString original = Saved(QStringLiteral("original.pdf"));
    view->GoToPage(1);
    QCoreApplication::processEvents();
    TypeText(form.get(), QStringLiteral("target"));
    TypeReplacement(form.get(), QStringLiteral("Arrow"));
    form->FindNext();
    ASSERT_TRUE(StepEnded());
    ASSERT_EQ(form->GetPosition(), 1);
    ASSERT_NEAR(Marked(1).bottom, 600, 4);
    {
        vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
        form->Replace();
        EXPECT_TRUE(form->IsReading()) << "the paragraphs were read on the window thread";
        form->Replace();
        form->FindNext();
        EXPECT_EQ(doc->GetUndoManager()->GetCount(), 0);
        worker.LetGo();
        EXPECT_FALSE(worker.TimedOut());
    }
    ASSERT_TRUE(StepEnded());
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), 1) << "one replacement";
    EXPECT_NEAR(Marked(1).bottom, 300, 4) << "the form went on to the next hit";

    form->Replace();
    ASSERT_TRUE(form->IsReading());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->IsReading());
    WaitForARead(1);
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), 1) << "Esc dropped the replacement";

    {
        vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
        form->Replace();
        ASSERT_TRUE(form->IsReading());
        worker.LetGo();
    }
    doc->GetUndoManager()->Undo(); // while the paragraphs are read
    ASSERT_TRUE(StepEnded());
    const QString text = SavedText(QStringLiteral("replaced.pdf"));
    EXPECT_TRUE(text.contains("Target one Arrow two Target three")) << text.toStdString();

    // The hit's page taken away while its paragraphs are read: the hit is on no page at its place,
    // and nothing is replaced, nor a refusal told.
    ASSERT_EQ(form->GetPosition(), 2);
    QStringList told;
    SetMessageBoxResponder([&](const QString& said, const QString&, UINT) {
        told << said;
        return IDOK;
    });
    const int history = doc->GetUndoManager()->GetCount();
    form->Replace();
    ASSERT_TRUE(form->IsReading());
    ASSERT_TRUE(doc->DeletePages(2, 1));
    ASSERT_TRUE(StepEnded());
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), history + 1) << "the deletion alone";
    EXPECT_TRUE(told.isEmpty()) << told.join(' ').toStdString();
    SetMessageBoxResponder({});

    while (doc->GetUndoManager()->CanUndo())
        doc->GetUndoManager()->Undo();
    const QString undone = Saved(QStringLiteral("undone.pdf"));
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(vtest::CompareImages(vtest::MutoolRender(dir, original, page, 36),
                                       vtest::MutoolRender(dir, undone, page, 36), 0)
                      .maxDiff,
                  0)
            << "page " << page + 1;
}

// Replace all runs the window's events between two writes of a page: a change made then (the
// page's second hit edited by hand) has the page's paragraphs read again aside, so the next write
// replaces in the page as it now stands and keeps that change.
TEST_F(ReplaceFormReading, ReplaceAllReadsAPageChangedBetweenItsWritesAgain)
{
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    int pumps = 0;
    const TextReplaceCount count = CTextReplacer(doc.get(), "target", 0, "Arrow").ReplaceAll("Replace", {}, {}, [&] {
        if (pumps++ > 0)
            return;
        const RecordingsCalledOff off(doc->GetEngineDocument());
        EngineRef<IPdfEnginePage> page(doc->GetEngineDocument()->GetPage(1));
        EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_TRUE(analyser && analyser->Analyse(page.get()));
        for (int i = 0; i < analyser->GetParagraphCount(); ++i)
            if (IPdfEngineParagraph* para = analyser->GetParagraph(i); para->GetText() == "Target two") {
                ASSERT_GT(para->ReplaceText(7, 10, U"deux", nullptr), 0);
                ASSERT_TRUE(para->Commit());
            }
        RefreshChangedPage(view->GetPage(1));
    });
    EXPECT_GE(pumps, 1) << "the window's events ran between the writes of page 2";
    EXPECT_EQ(count.replaced, 3);
    EXPECT_EQ(count.Left(), 0);
    const QString text = SavedText(QStringLiteral("replaced.pdf"));
    EXPECT_TRUE(text.contains("Arrow one Arrow deux Arrow three")) << text.toStdString();
}

} // namespace
