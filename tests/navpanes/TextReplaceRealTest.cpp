// Replace all on every file of the real-world corpus, stopped after its first three pages as a
// cancel does: each page is read aside and written after, the file saved stays sound (qpdf), the
// pages after the stop draw as before, and one undo draws every page as the file did and gives
// its text back (mutool, pdftotext). The word replaced is the first of five letters or more on
// page 1, by its case turned the other way.
#include "NavTestSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/TextReplacer.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

class ReplaceAllOnRealFiles : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("qpdf") || !vtest::HaveTool("pdftotext") || !vtest::HaveTool("mutool"))
            GTEST_SKIP() << "qpdf, pdftotext and mutool judge the results";
        ASSERT_TRUE(dir.isValid());
    }
    // The file saved under `name`; empty when the save failed.
    QString Saved(const QString& name)
    {
        const QString path = dir.filePath(name);
        static_cast<SaveToPrompts*>(doc->Prompts())->SetTarget(path);
        return doc->SaveAs() ? path : QString();
    }
    QList<QImage> Drawn(const QString& pdf, int from, int to)
    {
        QList<QImage> images;
        for (int i = from; i < to; ++i)
            images << vtest::MutoolRender(dir, pdf, i, 24, 0, true);
        return images;
    }
    static void ExpectSame(const QList<QImage>& a, const QList<QImage>& b, int first, const char* what)
    {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (int i = 0; i < a.size(); ++i)
            EXPECT_LE(vtest::CompareImages(a[i], b[i], 0).maxDiff, 2) << what << ", page " << first + i + 1;
    }
    // The first word of five letters or more of page 1 as the engine reads it.
    QString FirstWord()
    {
        EngineRef<IPdfEnginePage> page(doc->GetEngineDocument()->GetPage(0));
        EngineRef<IPdfEngineTextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text || !text->Prepare() || text->GetCharCount() == 0)
            return {};
        const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{5,}\\b"));
        return word.match(text->GetText(0, text->GetCharCount() - 1)).captured();
    }

    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
};

TEST_P(ReplaceAllOnRealFiles, StoppedAfterThreePagesItsUndoDrawsEveryPageAsBefore)
{
    const vtest::RealFile real = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(real.path.isEmpty()) << GetParam() << " is not in the corpus";
    doc = std::make_unique<CVorelPDFDoc>();
    doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
    if (!doc->OnOpenDocument(real.path))
        GTEST_SKIP() << "does not open without a password";
    int modify = 0, assemble = 0, annotate = 0, forms = 0, copy = 0, extract = 0, modAnnot = 0;
    doc->GetPermissions(&modify, &assemble, &annotate, &forms, &copy, &extract, &modAnnot);
    if (!modify)
        GTEST_SKIP() << "its changes are refused";
    const QString word = FirstWord();
    if (word.isEmpty())
        GTEST_SKIP() << "page 1 has no word of five letters";
    const QString replacement = word == word.toUpper() ? word.toLower() : word.toUpper();
    const int pages = doc->GetPageCount();
    const int done = std::min(pages, 3), shown = std::min(pages, 5);
    const QString before = Saved("before.pdf");
    ASSERT_FALSE(before.isEmpty());
    const QList<QImage> drawn = Drawn(before, 0, shown);
    const QString text = vtest::RunTool("pdftotext", {"-l", QString::number(shown), before, "-"}).out;

    const TextReplaceCount count =
        CTextReplacer(doc.get(), word, kPdfFindMatchCase, replacement).ReplaceAll("Replace", [&](int page, int) {
            return page < done;
        });
    RecordProperty("replaced", count.replaced);
    RecordProperty("left", count.Left());
    EXPECT_GE(count.replaced + count.Left(), 1) << word.toStdString() << " is on page 1";
    EXPECT_EQ(count.stoppedAt, done < pages ? done : -1);
    const QString replaced = Saved("replaced.pdf");
    ASSERT_FALSE(replaced.isEmpty());
    const vtest::ProcessResult check = vtest::RunTool("qpdf", {"--check", replaced});
    EXPECT_NE(check.exitCode, 2) << check.out.toStdString();
    // The pages after the stop were not edited.
    ExpectSame(drawn.mid(done), Drawn(replaced, done, shown), done, "after the replacement");
    if (count.replaced > 0) {
        EXPECT_TRUE(vtest::RunTool("pdftotext", {"-l", QString::number(done), replaced, "-"}).out.contains(replacement))
            << word.toStdString();
        ASSERT_EQ(doc->GetUndoManager()->GetPosition(), 1);
        doc->GetUndoManager()->Undo();
    }
    const QString undone = Saved("undone.pdf");
    ASSERT_FALSE(undone.isEmpty());
    ExpectSame(drawn, Drawn(undone, 0, shown), 0, "after the undo");
    EXPECT_EQ(vtest::RunTool("pdftotext", {"-l", QString::number(shown), undone, "-"}).out, text);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplaceAllOnRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, ReplaceAllOnRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

} // namespace
