// The engine's combiner: what AddFile answers for each kind of file, and that a file it refuses
// leaves the result as it was.
#include "engine/PdfCombiner.h"
#include "engine/PdfCreator.h"
#include "engine/PdfEngine.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/PdfTargets.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One combiner gets all the files in turn, so refused files fall between the taken ones and the
// counts after the loop show that they added nothing. A second combiner, whose only file is
// refused, shows what Combine answers when there is nothing to join.
TEST(CombinerTest, AnswersPerFileAndKeepsTheResultOfTheTakenOnes)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString two = dir.filePath("two.pdf"), locked = dir.filePath("locked.pdf"), bad = dir.filePath("bad.pdf");
    // Two pages; the encrypted copy made from this file has the same two, which the page counts
    // below rely on.
    vtest::WritePagesPdf(two, {QSize(612, 792), QSize(300, 400)});
    ASSERT_TRUE(vtest::EncryptPdf(two, locked, "pw", "owner", 256));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.7\nnothing here\n");
    // Closing flushes the bytes to disk before the combiner opens the file by its path.
    f.close();
    const QString empty = dir.filePath("empty.pdf");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    // Well-formed but with no pages, so it must be answered with kCombineNoPages and not with the
    // format error that bad.pdf gets.
    e.write(vtest::RawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    e.close();

    IPdfEngineCombiner* c = PDSDK_NewPDFCombinner();
    const struct {
        QString path;
        const char* password;
        int result;
    } cases[] = {
        {two, nullptr, kCombineTaken},       {locked, nullptr, kPdfLoadPassword},
        {locked, "wrong", kPdfLoadPassword}, {locked, "pw", kCombineTaken},
        {bad, nullptr, kPdfLoadFormatError}, {dir.filePath("none.pdf"), nullptr, kPdfLoadFileError},
        {empty, nullptr, kCombineNoPages},   {QString(), nullptr, kCombineBadArguments},
    };
    // The order matters: locked.pdf is refused twice before the right password gets it taken, so
    // an earlier refusal must not stick to the path.
    for (const auto& k : cases)
        EXPECT_EQ(c->AddFile(k.path, "name", k.password), k.result) << k.path.toStdString();
    // Taken are two.pdf and locked.pdf with "pw": 2 files of 2 pages each, so 4 pages.
    EXPECT_EQ(c->GetFileCount(), 2);
    EXPECT_EQ(c->GetPageCount(), 4);
    EXPECT_EQ(c->GetResult(), nullptr) << "no result before Combine";
    EXPECT_EQ(c->Combine(1), 1);
    ASSERT_NE(c->GetResult(), nullptr);
    EXPECT_EQ(c->GetResult()->GetPageCount(), 4);
    // The same path was taken before Combine, so the refusal comes from the combiner's state and
    // not from the file.
    EXPECT_EQ(c->AddFile(two, "late", nullptr), kCombineBadArguments);
    c->Release();

    IPdfEngineCombiner* none = PDSDK_NewPDFCombinner();
    EXPECT_NE(none->AddFile(bad, "bad", nullptr), kCombineTaken);
    EXPECT_EQ(none->Combine(1), 0);
    EXPECT_EQ(none->GetResult(), nullptr);
    none->Release();
    PDF_UnLoadSDK();
}

// Two copies of a real LaTeX form (the same destination and field names in both) and a manual:
// each file's bookmarks come under one named after the file, each file's links lead into its own
// pages, and the second form's fields take names of their own.
TEST(CombinerTest, EachFileKeepsItsBookmarksLinksAndFields)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const vtest::RealFile form = vtest::RealCorpusFile("own-sources/form-pdftex.pdf");
    ASSERT_FALSE(form.path.isEmpty());
    IPdfEngineCombiner* c = PDSDK_NewPDFCombinner();
    ASSERT_EQ(c->AddFile(form.path, "first", nullptr), kCombineTaken);
    // Adding the same file again makes every destination and field name collide.
    ASSERT_EQ(c->AddFile(form.path, "second", nullptr), kCombineTaken);
    ASSERT_EQ(c->Combine(1), 1);
    const QString out = dir.filePath("combined.pdf");
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    ASSERT_EQ(creator->Begin(c->GetResult(), 12), 1);
    ASSERT_EQ(creator->SaveAs(out, nullptr, nullptr), 1);
    // The creator goes first, since it was begun on the result it got from the combiner.
    creator->Release();
    c->Release();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    const QString targets = vtest::PdfTargets(out, true).join('|');
    // The form has three pages, so each target in the second copy is the first copy's plus 3: a
    // link from #1 to #2 becomes one from #4 to #5.
    EXPECT_TRUE(targets.startsWith("outline first -> #1|outline Applicant -> #2|outline Notes -> #3|"
                                   "outline second -> #4|outline Applicant -> #5|outline Notes -> #6|"
                                   "link #1#0 -> #2|link #1#1 -> #3|link #2#0 -> #3|link #3#0 -> #2|"
                                   "link #4#0 -> #5|link #4#1 -> #6|link #5#0 -> #6|link #6#0 -> #5|"))
        << targets.toStdString();
    EXPECT_TRUE(targets.contains("field city=Leeds @ #2")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("field city+1=Leeds @ #5")) << targets.toStdString();
    // The second copy's labels start over at r1 instead of counting on from D2.
    EXPECT_EQ(vtest::QpdfPageLabels(out), (QStringList{"r1", "D1", "D2", "r1", "D1", "D2"}));
    PDF_UnLoadSDK();
}
