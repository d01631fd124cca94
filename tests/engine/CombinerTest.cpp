// The engine's combiner: what AddFile answers for each kind of file, and that a file it refuses
// leaves the result as it was.
#include "engine/PdfCombiner.h"
#include "engine/PdfEngine.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CombinerTest, AnswersPerFileAndKeepsTheResultOfTheTakenOnes)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString two = dir.filePath("two.pdf"), locked = dir.filePath("locked.pdf"), bad = dir.filePath("bad.pdf");
    vtest::WritePagesPdf(two, {QSize(612, 792), QSize(300, 400)});
    ASSERT_TRUE(vtest::EncryptPdf(two, locked, "pw", "owner", 256));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.7\nnothing here\n");
    f.close();
    const QString empty = dir.filePath("empty.pdf");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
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
    for (const auto& k : cases)
        EXPECT_EQ(c->AddFile(k.path, "name", k.password), k.result) << k.path.toStdString();
    EXPECT_EQ(c->GetFileCount(), 2);
    EXPECT_EQ(c->GetPageCount(), 4);
    EXPECT_EQ(c->GetResult(), nullptr) << "no result before Combine";
    EXPECT_EQ(c->Combine(1), 1);
    ASSERT_NE(c->GetResult(), nullptr);
    EXPECT_EQ(c->GetResult()->GetPageCount(), 4);
    EXPECT_EQ(c->AddFile(two, "late", nullptr), kCombineBadArguments);
    c->Release();

    IPdfEngineCombiner* none = PDSDK_NewPDFCombinner();
    EXPECT_NE(none->AddFile(bad, "bad", nullptr), kCombineTaken);
    EXPECT_EQ(none->Combine(1), 0);
    EXPECT_EQ(none->GetResult(), nullptr);
    none->Release();
    PDF_UnLoadSDK();
}
