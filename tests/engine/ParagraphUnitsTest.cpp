// The larger units of a paragraph's text that text selection takes from the engine: sentences, and
// the text between hard line breaks, on a paragraph read from a small file made here.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/engine/EngineTestSupport.h"

using namespace etest;

namespace {

// One paragraph over three lines (Helvetica 12, baselines 14 apart); its sentences cross the lines.
const char* kSentences = "BT /F1 12 Tf 20 260 Td (One sentence here. And a second) Tj 0 -14 Td "
                         "(one, wrapped! Third? e.g. this stays) Tj 0 -14 Td (together. Last words) Tj ET\n";

class ParagraphUnitsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_doc = Open(MakePdfFromContents(QStringLiteral("units.pdf"), {QString::fromLatin1(kSentences)}, 300, 300,
                                         QStringLiteral("%%Font F1 Helvetica\n")));
        ASSERT_TRUE(m_doc);
        m_page.reset(m_doc->GetPage(0));
        m_analyser.reset(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(m_analyser->Analyse(m_page.get()), 1);
        ASSERT_EQ(m_analyser->GetParagraphCount(), 1);
        m_para = m_analyser->GetParagraph(0);
    }
    void TearDown() override
    {
        // Engine objects go before the engine is unloaded.
        m_para = nullptr;
        m_analyser.reset();
        m_page.reset();
        m_doc.reset();
        EngineTest::TearDown();
    }
    // The index of the first character of `word` in the paragraph's text (code points are UTF-16
    // units here: the text is Latin).
    int At(const QString& word) const { return int(m_para->GetText().indexOf(word)); }
    using Unit = int (IPdfEngineParagraph::*)(int, int*, int*) const;
    QString UnitText(Unit unit, int index) const
    {
        int start = 0, end = m_para->GetCharCount() - 1;
        if (!(m_para->*unit)(index, &start, &end))
            return QStringLiteral("<none>");
        return m_para->GetText(start, end + 1);
    }

    DocPtr m_doc;
    Ptr<IPdfEnginePage> m_page;
    Ptr<IPdfEngineStructAnalyser> m_analyser;
    IPdfEngineParagraph* m_para = nullptr;
};

TEST_F(ParagraphUnitsTest, SentencesFollowTheTextAcrossLineEnds)
{
    ASSERT_EQ(
        m_para->GetText(),
        QStringLiteral("One sentence here. And a second one, wrapped! Third? e.g. this stays together. Last words"));
    const struct {
        const char* at;
        int offset;
        const char* sentence;
    } cases[] = {
        {"sentence", 2, "One sentence here."},
        {"One", 0, "One sentence here."},             // the first character
        {"here.", 4, "One sentence here."},           // the full stop
        {" And", 0, "One sentence here."},            // the space after it belongs to the sentence it ends
        {"wrapped", 0, "And a second one, wrapped!"}, // across the line end
        {"Third", 3, "Third?"},                       //
        {"this", 0, "e.g. this stays together."},     // no end after an abbreviation before small letters
        {"words", 4, "Last words"},                   // the last character, no full stop
    };
    for (const auto& c : cases) {
        const int index = At(QString::fromLatin1(c.at)) + c.offset;
        ASSERT_GE(index, c.offset) << c.at;
        EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetSentenceOfChar, index), QString::fromLatin1(c.sentence)) << c.at;
    }
    for (int outside : {-1, m_para->GetCharCount()})
        EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetSentenceOfChar, outside), QStringLiteral("<none>")) << outside;
}

TEST_F(ParagraphUnitsTest, TheEnclosingRangeEndsAtHardBreaksAndStaysInsideTheRangeGiven)
{
    // Without hard breaks the enclosing range is the whole paragraph.
    EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetEnclosingRange, At(QStringLiteral("wrapped"))), m_para->GetText());

    // A break typed before "Third" parts the paragraph in two for the reader; sentences stop there too.
    const int third = At(QStringLiteral("Third"));
    ASSERT_GT(m_para->InsertLineBreak(third, nullptr), 0);
    const int brk = third; // the break character itself
    const QString first = QStringLiteral("One sentence here. And a second one, wrapped!");
    const QString second = QStringLiteral("Third? e.g. this stays together. Last words");
    const struct {
        int index;
        QString paragraph;
    } cases[] = {
        {At(QStringLiteral("One")), first},
        {brk - 1, first}, // the space before the break
        {brk, first},     // the break ends the text before it
        {brk + 1, second},
        {m_para->GetCharCount() - 1, second},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetEnclosingRange, c.index), c.paragraph) << c.index;
    EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetSentenceOfChar, brk + 2), QStringLiteral("Third?"));

    // Narrowed from a smaller range: never beyond it, and nothing from a character outside it.
    const int here = At(QStringLiteral("here")), second_ = At(QStringLiteral("second"));
    int start = here, end = second_ + 5;
    ASSERT_EQ(m_para->GetEnclosingRange(At(QStringLiteral("And")), &start, &end), 1);
    EXPECT_EQ(m_para->GetText(start, end + 1), QStringLiteral("here. And a second"));
    start = here, end = second_;
    EXPECT_EQ(m_para->GetEnclosingRange(At(QStringLiteral("One")), &start, &end), 0);
}

TEST_F(ParagraphUnitsTest, WhiteSpaceAloneIsNoUnit)
{
    const int third = At(QStringLiteral("Third"));
    // Two breaks in a row leave an empty line between them.
    ASSERT_GT(m_para->InsertLineBreak(third, nullptr), 0);
    ASSERT_GT(m_para->InsertLineBreak(third, nullptr), 0);
    EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetEnclosingRange, third + 1), QStringLiteral("<none>"));
    EXPECT_EQ(UnitText(&IPdfEngineParagraph::GetSentenceOfChar, third + 1), QStringLiteral("<none>"));
}

} // namespace
