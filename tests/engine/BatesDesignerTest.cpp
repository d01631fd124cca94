// Bates numbers on the page designer: start + the page's place among the stamped pages, padded,
// with prefix and suffix at the chosen positions; read back in a later run; never stacked;
// removal gives the pages back exactly.

#include "engine/PdfPageDesigner.h"
#include "tests/common/PdfWords.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <limits>

using namespace etest;

namespace {

class BatesDesignerTest : public EngineTest {
protected:
    static void Number(IPdfEnginePageDesigner* designer, const QString& token, int digits, qint64 start,
                       const QString& prefix, const QString& suffix)
    {
        designer->SetBatesNumber(digits, start, prefix, suffix);
        designer->SetHeaderTexts(kDesignBates, QString(), QString(), QString());
        designer->SetFooterTexts(kDesignBates, QString(), QString(), token);
        designer->SetFont(kDesignBates, "Helvetica", 10, 0, 0);
    }
    static int StampAll(IPdfEngineDocument* doc, std::initializer_list<int> pages)
    {
        int stamped = 0;
        for (int i : pages) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            doc->GetPageDesigner()->RemoveFromPage(page.get(), kDesignBates);
            stamped += doc->GetPageDesigner()->ApplyToPage(page.get(), i, kDesignBates);
        }
        return stamped;
    }
    using Word = vtest::PdfWord;
    // Each word of pdftotext -bbox with its box and its 0-based page index.
    static std::vector<Word> Words(const QString& pdf)
    {
        std::vector<Word> words = vtest::PdfWords(pdf);
        for (Word& w : words)
            --w.page;
        return words;
    }
};

TEST_F(BatesDesignerTest, NumbersAtBottomRightAreReadBackAndNeverStack)
{
    const QString token = "<<Bates Number#6#17#INV->>";
    QString out;
    {
        DocPtr doc = Open(MakePdf("three.pdf", {"A", "B", "C"}, 300, 400));
        Number(doc->GetPageDesigner(), token, 6, 17, "INV-", QString());
        ASSERT_EQ(StampAll(doc.get(), {0, 1, 2}), 3);
        out = SaveChecked(doc.get(), "numbered.pdf");
    }
    std::vector<Word> numbers;
    for (const Word& w : Words(out))
        if (w.text.startsWith("INV-"))
            numbers.push_back(w);
    ASSERT_EQ(numbers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(numbers[size_t(i)].text, QString("INV-0000%1").arg(17 + i));
        EXPECT_EQ(numbers[size_t(i)].page, i);
        EXPECT_NEAR(numbers[size_t(i)].xMax, 300 - 72, 2) << "right margin";
        EXPECT_GT(numbers[size_t(i)].yMin, 400 - 36 - 14) << "bottom margin";
    }

    // A later run finds the numbers with the values they were made from, tokens unexpanded.
    DocPtr doc = Open(out);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    EXPECT_EQ(designer->PageHasBates(1, 1), 1);
    EXPECT_EQ(designer->GetBatesPrefix(), "INV-");
    EXPECT_EQ(designer->GetBatesStart(), 17);
    EXPECT_EQ(designer->GetBatesDigits(), 6);
    EXPECT_EQ(designer->GetFooterRight(kDesignBates), token);
    EXPECT_TRUE(designer->GetFooterLeft(kDesignBates).isEmpty());
    EXPECT_TRUE(designer->GetHeaderCenter(kDesignBates).isEmpty());

    // Stamped again from 100 on pages 2..3 only: one number per page, counting from the range.
    designer->SetBatesNumber(4, 100, "X", "-Z");
    designer->SetPageRange(kDesignBates, 1, 2, 1, 1);
    ASSERT_EQ(StampAll(doc.get(), {1, 2}), 2);
    const QString again = SaveChecked(doc.get(), "again.pdf");
    QStringList texts;
    for (const Word& w : Words(again))
        if (w.text.startsWith("INV-") || w.text.startsWith("X"))
            texts << QString("%1:%2").arg(w.page).arg(w.text);
    EXPECT_EQ(texts, QStringList({"0:INV-000017", "1:X0100-Z", "2:X0101-Z"}));
}

TEST_F(BatesDesignerTest, RemovalGivesPagesBackAndBadNumbersStampNothing)
{
    const QString source = MakePdf("two.pdf", {"A", "B"});
    const QString before = vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", source}).out;
    DocPtr doc = Open(source);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    Number(designer, "<<Bates Number#4#1>>", 4, 1, QString(), QString());
    designer->SetAppearance(kDesignBates, 1, 0, 0.5f);
    ASSERT_EQ(StampAll(doc.get(), {0, 1}), 2);
    for (int i = 0; i < 2; ++i) {
        Ptr<IPdfEnginePage> page(doc->GetPage(i));
        EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignBates), 1);
    }
    EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", SaveChecked(doc.get(), "back.pdf")}).out, before);

    // The last page would pass the 64-bit limit; a negative start; no position chosen.
    AllowMessages();
    Number(designer, "<<Bates Number#4#1>>", 4, std::numeric_limits<qint64>::max(), QString(), QString());
    EXPECT_EQ(StampAll(doc.get(), {1}), 0);
    Number(designer, "<<Bates Number#4#-5>>", 4, -5, QString(), QString());
    EXPECT_EQ(StampAll(doc.get(), {0}), 0);
    Number(designer, QString(), 4, 1, QString(), QString());
    EXPECT_EQ(StampAll(doc.get(), {0}), 0);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", SaveChecked(doc.get(), "none.pdf")}).out, before);
}

} // namespace
