// A result row's text: the hit in its words, from a word start, on one line; and the line above
// the results that says how far a search has read and how many results it found. Judged on
// hand-made texts in tables and on searches of the real-world corpus, whose rows are looked up in
// the page text the engine reads.

#include "NavTestSupport.h"

#include "document/VorelPDFDoc.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/FindResultStatus.h"
#include "navpanes/search/FindResultText.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/NavSearchingView.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QThread>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// The hit, marked with brackets, in the row's text.
QString Marked(const FindRowText& row)
{
    return row.text.left(row.hit) + "[" + row.text.mid(row.hit, row.hitLength) + "]" +
           row.text.mid(row.hit + row.hitLength);
}

TEST(FindRowText, RowsStartAtAWordStartAndMarkTheHit)
{
    struct Case {
        const char* name;
        QString around;
        QString hit; // its first occurrence in around is the hit
        bool fromStart;
        int lead, trail;
        QString expected;
    };
    const QString words = "one two three four five six seven eight nine ten eleven twelve";
    const Case cases[] = {
        {"a hit inside a word shows its whole word", "see the other documentation for it", "ther", true, 24, 48,
         "see the o[ther] documentation for it"},
        {"a first word cut by the text given is left out", "xt and other documentation", "ther", false, 24, 48,
         "and o[ther] documentation"},
        {"the page text's first word is whole", "other documentation", "ther", true, 24, 48, "o[ther] documentation"},
        {"at most `lead` characters before the hit", words, "ten", false, 12, 48, "eight nine [ten] eleven twelve"},
        {"the hit's own word however far it begins", "xx supercalifragilistic rest", "listic", false, 4, 48,
         "supercalifragi[listic] rest"},
        {"no start of the word in the text: an ellipsis", "abcdefghijklmnopqrstuvwxyz end", "uvw", false, 24, 48,
         "\u2026[uvw]xyz end"},
        {"ends at a word end within `trail`", words, "two", true, 24, 10, "one [two] three"},
        {"a word longer than `trail` ends at the limit", "go extraordinarilylongword", "extra", true, 24, 8,
         "go [extra]ordinari"},
        {"line breaks and runs of white space are one blank", "first line\r\nsecond  \t line", "second", true, 24, 48,
         "first line [second] line"},
        {"a break inside the hit", "the hay\r\nstack is here", "hay\r\nstack", true, 24, 48, "the [hay stack] is here"},
        {"control characters are left out", "Mark Henning, Germany\u0084 URL: http", "URL", true, 24, 48,
         "Mark Henning, Germany [URL]: http"},
        {"glyphs mapped to no character are left out", "fi\uFFFDnal \uFFFDresult\uFFFD here", "result", true, 24, 48,
         "final [result] here"},
        {"unspaced scripts start at any character", QString::fromUtf8("検索結果の表示方法について説明します"),
         QString::fromUtf8("表示"), false, 3, 4, QString::fromUtf8("結果の[表示]方法につ")},
        {"quotes, dashes and marks stay", QString::fromUtf8("Copyright c\u20DD 2001\u20132022 \u201CFree\u201D"),
         "Free", true, 24, 48, QString::fromUtf8("Copyright c\u20DD 2001\u20132022 \u201C[Free]\u201D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int at = int(c.around.indexOf(c.hit));
        ASSERT_GE(at, 0);
        const FindRowText row = MakeFindRowText(c.around, at, int(c.hit.size()), c.fromStart, c.lead, c.trail);
        EXPECT_EQ(Marked(row).toStdString(), c.expected.toStdString());
    }
}

// Page text as a row shows it: white space runs as one blank, control characters and glyphs
// mapped to no character left out.
QString Normalised(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!out.endsWith(' '))
                out += ' ';
        } else if (c.category() != QChar::Other_Control && c != QChar::ReplacementCharacter) {
            out += c;
        }
    }
    return out;
}

class FindResultCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { PDF_LoadSDK(); }
    bool Search(CBrxEdt_FindResultView& view, const QString& text, bool matchCase = false)
    {
        view.StartSearch(text, matchCase, false, false);
        return vtest::WaitUntil([&] { return !view.IsSearching(); });
    }
    TestApp app;
};

// Whether `c` is of a script written without word blanks: ideographs, kana, CJK and full-width
// punctuation.
bool IsCjk(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF01 && u <= 0xFF9F);
}

TEST_F(FindResultCorpusTest, EveryRowOfEveryRealFileStartsAtAWordOfItsPageAndHoldsItsHit)
{
    int rows = 0, insideWords = 0;
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        SCOPED_TRACE(file.name.toStdString());
        CVorelPDFDoc doc;
        doc.SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc.OnOpenDocument(file.path));
        QStringList pages;
        IPdfEngineDocument* engine = doc.GetEngineDocument();
        for (int i = 0; i < engine->GetPageCount(); ++i) {
            IPdfEnginePage* page = engine->GetPage(i);
            IPdfEngineTextPage* text = page ? page->GetTextPage() : nullptr;
            pages << (text && text->Prepare() ? " " + Normalised(text->GetText(0, text->GetCharCount() - 1))
                                              : QString());
            if (text)
                text->Release();
            if (page)
                page->Release();
        }
        CBrxEdt_FindResultView view;
        view.SetDocument(&doc);
        view.resize(260, 600);
        // Word parts find hits inside words; "e" finds nearly every word of a page.
        for (const QString needle : {"ther", "tion", "e", "ment", "in"}) {
            ASSERT_TRUE(Search(view, needle));
            for (int i = 0; i < view.GetRowCount(); ++i) {
                const FindResultRow& row = view.GetRow(i);
                SCOPED_TRACE(
                    QStringLiteral("%1 on page %2: %3").arg(needle).arg(row.page + 1).arg(row.text).toStdString());
                ASSERT_GE(row.hit, 0);
                EXPECT_EQ(row.text.mid(row.hit, row.hitLength).toLower(), needle);
                EXPECT_FALSE(row.text.startsWith(' '));
                EXPECT_FALSE(row.text.endsWith(' '));
                ++rows;
                if (row.text.startsWith(QChar(0x2026)))
                    continue; // the hit's word began before the text the engine gave
                // The row is page text that follows a blank (or the page text's start); text written
                // without word blanks (Chinese, Japanese) may be entered between any two characters.
                const qsizetype at = pages[row.page].indexOf(row.text);
                const bool cjk = at > 0 && (IsCjk(pages[row.page].at(at - 1)) || IsCjk(row.text.at(0)));
                EXPECT_TRUE(pages[row.page].contains(" " + row.text) || cjk) << pages[row.page].toStdString();
                if (row.hit > 0 && !row.text.at(row.hit - 1).isSpace())
                    ++insideWords;
            }
        }
    }
    // The searches found hits inside words, which rows once began with.
    EXPECT_GT(rows, 1000);
    EXPECT_GT(insideWords, 100);
}

// How many glyphs of a text the font and its fallbacks draw as the empty box.
int BoxesIn(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    int boxes = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            boxes += glyph == 0 ? 1 : 0;
    return boxes;
}

// The characters of a text drawn as the box, one at a time.
QString CharactersWithoutGlyph(const QString& text, const QFont& font)
{
    QString missing;
    if (BoxesIn(text, font) == 0)
        return missing;
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (BoxesIn(one, font) > 0 && !missing.contains(one))
            missing += one;
    }
    return missing;
}

TEST_F(FindResultCorpusTest, EveryCharacterARowCanHoldHasAFont)
{
    CBrxEdt_FindResultView view;
    // Quotes, dashes, marks, Greek, mathematical brackets and CJK text from the real manuals and
    // beyond them; every page text of the corpus as a row would hold it.
    QStringList texts{QString::fromUtf8("“Free” 2001–2022 ‘it’ c⃝ ⟨options⟩ "
                                        "π √−1 • © → × ı"),
                      QString::fromUtf8("検索結果の表示方法について、説明します。")};
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        // The faces the tests see hold no Hangul, Thai or Devanagari: those pages' rows are left to a
        // machine that has faces for them.
        if (file.Has(QStringLiteral("korean")) || file.Has(QStringLiteral("thai-devanagari")))
            continue;
        CVorelPDFDoc doc;
        doc.SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc.OnOpenDocument(file.path));
        IPdfEngineDocument* engine = doc.GetEngineDocument();
        for (int i = 0; i < engine->GetPageCount(); ++i) {
            IPdfEnginePage* page = engine->GetPage(i);
            IPdfEngineTextPage* text = page ? page->GetTextPage() : nullptr;
            if (text && text->Prepare())
                texts << MakeFindRowText(text->GetText(0, text->GetCharCount() - 1), 0, 0, true, 0, 1 << 20).text;
            if (text)
                text->Release();
            if (page)
                page->Release();
        }
    }
    for (const QString& text : texts) {
        const QString missing = CharactersWithoutGlyph(text, view.font());
        QStringList codes;
        for (char32_t c : missing.toUcs4())
            codes << QString::number(uint(c), 16);
        EXPECT_TRUE(missing.isEmpty()) << codes.join(' ').toStdString() << " in " << text.left(200).toStdString();
    }
    // The count finds boxes where there are some: a face without fallback, with a character it
    // lacks (DejaVu Sans holds no CJK ideographs), draws one.
    QFont alone(QStringLiteral("DejaVu Sans"));
    alone.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_EQ(CharactersWithoutGlyph(QString::fromUtf8("Germany \u691C"), alone), QString::fromUtf8("\u691C"));
}

TEST_F(FindResultCorpusTest, TheCountIsEveryHitOfTheDocumentAsMutoolReadsIt)
{
    // Words that stand on one line, so that page text read by another tool holds the same hits.
    for (const char* name : {"libtasn1-doc/libtasn1-manual.pdf", "octave-doc/refcard-a4.pdf",
                             "libreoffice-common/agenda-writer.pdf", "tar/tar-man-ghostscript.pdf"}) {
        const vtest::RealFile file = vtest::RealCorpusFile(QString::fromLatin1(name));
        SCOPED_TRACE(name);
        ASSERT_FALSE(file.path.isEmpty());
        CVorelPDFDoc doc;
        doc.SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc.OnOpenDocument(file.path));
        const vtest::ProcessResult mutool = vtest::RunTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", file.path});
        ASSERT_EQ(mutool.exitCode, 0) << mutool.err.toStdString();
        const QString text = mutool.out;
        CBrxEdt_FindResultView view;
        view.SetDocument(&doc);
        view.resize(260, 600);
        for (const char* word : {"the", "e", "an"}) {
            SCOPED_TRACE(word);
            ASSERT_TRUE(Search(view, QString::fromLatin1(word)));
            const int expected = int(text.count(QString::fromLatin1(word), Qt::CaseInsensitive));
            EXPECT_EQ(view.GetRowCount(), expected);
            FindSearchState done = FindSearchStateOf(view);
            EXPECT_FALSE(done.running);
            EXPECT_EQ(done.pagesRead, done.pagesToRead);
            EXPECT_EQ(FindStatusText(done, QLocale(QLocale::English, QLocale::UnitedStates)),
                      expected == 0   ? QStringLiteral("No results")
                      : expected == 1 ? QStringLiteral("1 result")
                                      : QLocale(QLocale::English, QLocale::UnitedStates).toString(expected) +
                                            QStringLiteral(" results"));
        }
    }
}

TEST(FindStatusText, SaysHowFarTheSearchReadAndHowManyResultsItFound)
{
    TestApp app;
    struct Case {
        FindSearchState state;
        QLocale locale;
        QString expected;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    const auto state = [](bool running, bool stopped, int read, int toRead, int results, int unreadable = 0) {
        FindSearchState s;
        s.searched = true;
        s.running = running;
        s.stopped = stopped;
        s.pagesRead = read;
        s.pagesToRead = toRead;
        s.results = results;
        s.unreadable = unreadable;
        return s;
    };
    const Case cases[] = {
        {FindSearchState{}, us, QString()},
        {state(true, false, 0, 874, 0), us, "Searching... 0 of 874 pages"},
        {state(true, false, 312, 874, 2001), us, "Searching... 312 of 874 pages; 2,001 results"},
        {state(false, false, 874, 874, 15299), us, "15,299 results"},
        {state(false, false, 874, 874, 15299), de, "15.299 results"},
        {state(false, false, 3, 3, 1), us, "1 result"},
        {state(false, false, 3, 3, 0), us, "No results"},
        {state(false, false, 0, 0, 0), us, "No results"},
        {state(false, true, 100, 1874, 5), us, "Stopped after 100 of 1,874 pages; 5 results"},
        {state(false, true, 0, 874, 0), us, "Stopped after 0 of 874 pages; No results"},
        {state(false, false, 10, 10, 2, 3), us, "2 results; 3 page(s) could not be read"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindStatusText(c.state, c.locale), c.expected);
}

TEST_F(FindResultCorpusTest, TheFormsButtonStopsARunningSearchAndFitsBothItsLabels)
{
    // 600 pages of a real manual: a search that is still reading when the button is pressed.
    QTemporaryDir dir;
    const QString manual = vtest::RealCorpusFile("libtasn1-doc/libtasn1-manual.pdf").path;
    QStringList args{"--empty", "--pages"};
    for (int i = 0; i < 200; ++i)
        args << manual;
    const QString big = dir.filePath("big.pdf");
    args << "--" << big;
    ASSERT_EQ(QProcess::execute("qpdf", args), 0);
    CVorelPDFDoc doc;
    doc.SetPrompts(std::make_unique<SaveToPrompts>(QString()));
    ASSERT_TRUE(doc.OnOpenDocument(big));
    CBrxEdt_NavSearchingView pane(nullptr, &doc, nullptr);
    pane.resize(220, 500);
    pane.show();
    QCoreApplication::processEvents();
    CNormalSearchDlg* form = pane.GetForm();
    auto* button = form->GetDlgItemAs<CButton>(IDC_NORMAL_SEARCH_START);
    ASSERT_TRUE(button);
    const QString searchLabel = button->GetQtButton()->text();
    const auto fits = [&] { return button->GetQtButton()->sizeHint().width() <= button->width(); };
    EXPECT_TRUE(fits()) << searchLabel.toStdString() << " in " << button->width();

    form->SetDlgItemText(IDC_NORMAL_SEARCH_TEXT, QStringLiteral("the"));
    form->OnSearch();
    ASSERT_TRUE(pane.GetResults()->IsSearching());
    EXPECT_EQ(button->GetQtButton()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(fits());
    EXPECT_EQ(pane.GetStatus()->GetText(), QStringLiteral("Searching... 0 of 600 pages"));
    // Pressed before the window has taken any page in, with pages already posted to it: whatever
    // the threads have read is dropped.
    QThread::msleep(100);
    button->Click();
    EXPECT_FALSE(pane.GetResults()->IsSearching());
    const int pagesRead = pane.GetResults()->GetPagesRead(), rows = pane.GetResults()->GetRowCount();
    EXPECT_EQ(button->GetQtButton()->text(), searchLabel);
    // Nothing of the stopped search arrives afterwards.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(pane.GetResults()->GetPagesRead(), pagesRead);
    EXPECT_EQ(pane.GetResults()->GetRowCount(), rows);
    EXPECT_EQ(pagesRead, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(pane.GetStatus()->GetText(), QStringLiteral("Stopped after 0 of 600 pages; No results"));
    // The button is a search button again.
    button->Click();
    ASSERT_TRUE(pane.GetResults()->IsSearching());
    pane.StopSearch();
}

} // namespace
