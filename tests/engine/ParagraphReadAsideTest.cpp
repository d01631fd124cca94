// An analyser reading aside (SetReadAside): a write that cannot read again only its paragraph reads
// nothing more, the page left to a read on a worker. Meanwhile only paragraphs whose text objects
// no write rewrote are written; one sharing an object with a paragraph written is refused with the
// page as it was. The page written so draws as the same writes with the whole page read after each,
// and once read aside the paragraphs are those a new analyser reads.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <atomic>
#include <string>
#include <thread>

using namespace etest;

namespace {

class ParagraphReadAsideTest : public EngineTest {
protected:
    // "Target one" and "Target two" drawn by one text object, "Target three" by its own.
    QString SharedObjectPage()
    {
        return MakePdfFromContents(
            QStringLiteral("shared.pdf"),
            {QStringLiteral("BT /F1 12 Tf 40 250 Td (Target one) Tj 0 -60 Td (Target two) Tj ET\n"
                            "BT /F1 12 Tf 40 100 Td (Target three) Tj ET")},
            300, 300, "%%Font F1 Helvetica\n");
    }
    // Replaces the paragraph's first `length` characters by `text` ("Target" by "Arrow") and
    // writes it; Commit's answer.
    static int Replace(IPdfEngineParagraph* para, int length = 6, const std::u32string& text = U"Arrow")
    {
        return para && para->ReplaceText(0, length, text, nullptr) > 0 ? para->Commit() : -1;
    }
};

TEST_F(ParagraphReadAsideTest, AWriteThatCannotReadItsParagraphAloneLeavesThePageToAReadAside)
{
    const QString pdf = SharedObjectPage();
    AnalysedPage a = OpenAnalysed(pdf);
    ASSERT_TRUE(a.analyser);
    a.analyser->SetReadAside(1);
    EXPECT_EQ(a.analyser->IsCurrent(), 1);
    EXPECT_EQ(WholeReads(a.analyser.get()), 1);
    IPdfEngineParagraph* one = Starting(a.analyser.get(), QStringLiteral("Target one"));
    IPdfEngineParagraph* two = Starting(a.analyser.get(), QStringLiteral("Target two"));
    IPdfEngineParagraph* three = Starting(a.analyser.get(), QStringLiteral("Target three"));
    ASSERT_TRUE(one && two && three);

    // Its object also draws "Target two": not read alone, and nothing read.
    ASSERT_EQ(Replace(one), 1);
    EXPECT_EQ(WholeReads(a.analyser.get()), 1);
    EXPECT_EQ(a.analyser->IsCurrent(), 0);
    EXPECT_EQ(a.analyser->IsCurrent(one), 0);
    EXPECT_EQ(a.analyser->IsCurrent(two), 0) << "its object was rewritten";
    EXPECT_EQ(a.analyser->IsCurrent(three), 1);
    // A paragraph of the rewritten object is refused, the page as it was; one of its own is written.
    const QImage afterOne = DrawWhole(a.page.get());
    EXPECT_EQ(Replace(two), 0);
    EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), afterOne), 0);
    ASSERT_EQ(Replace(three), 1);
    EXPECT_EQ(WholeReads(a.analyser.get()), 1);

    // The same writes, each followed by the whole read: the same page.
    AnalysedPage b = OpenAnalysed(pdf);
    ASSERT_TRUE(b.analyser);
    ASSERT_EQ(Replace(Starting(b.analyser.get(), QStringLiteral("Target one"))), 1);
    ASSERT_EQ(Replace(Starting(b.analyser.get(), QStringLiteral("Target three"))), 1);
    EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), DrawWhole(b.page.get())), 0);

    // Read on a worker: every paragraph current, as a new analyser reads the page; then the one
    // refused is written.
    std::atomic<int> stop{0};
    int read = 0;
    std::thread worker([&] { read = a.analyser->AnalyseAside(a.page.get(), &stop); });
    worker.join();
    ASSERT_EQ(read, 1);
    EXPECT_EQ(a.analyser->IsCurrent(), 1);
    Ptr<IPdfEngineStructAnalyser> fresh(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(fresh->Analyse(a.page.get()), 1);
    ASSERT_EQ(a.analyser->GetParagraphCount(), fresh->GetParagraphCount());
    for (int i = 0; i < fresh->GetParagraphCount(); ++i)
        EXPECT_EQ(a.analyser->GetParagraph(i)->GetText(), fresh->GetParagraph(i)->GetText());
    ASSERT_EQ(Replace(Starting(a.analyser.get(), QStringLiteral("Target two"))), 1);

    // Another analyser's write of the page: nothing of this one is current any more.
    Ptr<IPdfEngineStructAnalyser> other(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(other->Analyse(a.page.get()), 1);
    ASSERT_EQ(Replace(Starting(other.get(), QStringLiteral("Arrow three")), 5, U"Bow"), 1);
    EXPECT_EQ(a.analyser->IsCurrent(Starting(a.analyser.get(), QStringLiteral("Arrow one"))), 0);
    EXPECT_EQ(a.analyser->IsCurrent(), 0);

    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("written.pdf"));
    const QString text = vtest::RunTool(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")}).out.simplified();
    EXPECT_EQ(text, QStringLiteral("Arrow one Arrow two Bow three"));
}

} // namespace
