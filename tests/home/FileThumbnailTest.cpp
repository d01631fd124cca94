// Tile thumbnails: page 1 drawn as mutool draws it at 140 x 187, the lock picture for a protected
// file, nothing for a damaged one; on a worker thread too, and on many at once as a long list of
// files fills in.

#include "home/FileThumbnail.h"
#include "engine/PdfEngine.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Mean absolute difference of the colour channels of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

TEST(FileThumbnail, PageOneAsMutoolDrawsItLockForProtectedNothingForDamaged)
{
    PDF_LoadSDK();
    CSkinImageManager::Release();
    CSkinImageManager::Instance()->SetSkinFolder(vtest::BuildDir() + QStringLiteral("/bin/Skins/"));
    QTemporaryDir dir;
    // Pages in the tile's proportions (140 : 187), so that mutool's fitted picture and the tile's
    // filled one are the same.
    const QString pdf = dir.filePath("a.pdf");
    vtest::WritePagesPdf(pdf, {QSize(420, 561), QSize(420, 561)}, {true, {}});
    const auto drawn =
        vtest::RunTool("mutool", {"draw", "-q", "-w", "140", "-h", "187", "-o", dir.filePath("ref.png"), pdf, "1"});
    ASSERT_EQ(drawn.exitCode, 0);
    const QImage reference(dir.filePath("ref.png"));
    const QImage thumb = RenderPdfThumbnail(pdf, 0, kFileThumbnailWidth, kFileThumbnailHeight);
    ASSERT_EQ(thumb.size(), QSize(140, 187));
    ASSERT_EQ(reference.size(), thumb.size());
    EXPECT_LT(MeanDifference(thumb, reference), 4.0);
    // Page 2 is another picture (its rectangle is wider): the index is honoured.
    EXPECT_GT(MeanDifference(RenderPdfThumbnail(pdf, 1, 140, 187), thumb), 0.05);

    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(pdf, locked, "u", "o", 256));
    const QImage lock = RenderPdfThumbnail(locked, 0, 140, 187);
    ASSERT_EQ(lock.size(), QSize(140, 187));
    const QColor middle = lock.pixelColor(60, 120);
    EXPECT_GT(middle.blue(), middle.red() + 60) << "the lock's blue body in the middle";
    EXPECT_EQ(lock.pixelColor(2, 2), QColor(Qt::white));

    QFile damaged(dir.filePath("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("%PDF-1.7\nthis is not a PDF at all");
    damaged.close();
    EXPECT_TRUE(RenderPdfThumbnail(damaged.fileName(), 0, 140, 187).isNull());
    EXPECT_TRUE(RenderPdfThumbnail(dir.filePath("missing.pdf"), 0, 140, 187).isNull());
    EXPECT_TRUE(RenderPdfThumbnail(pdf, 2, 140, 187).isNull());
    EXPECT_TRUE(RenderPdfThumbnail(pdf, 0, 0, 187).isNull());

    // Made on workers at once, each with its own document handle: the same pictures.
    std::vector<QImage> results(4);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] { results[i] = RenderPdfThumbnail(pdf, 0, 140, 187); });
    for (auto& w : workers)
        w.join();
    for (const QImage& r : results)
        EXPECT_EQ(r, thumb);
}

// A list of files fills its tiles on several workers, each opening, drawing and closing its own
// copy of a file whose page names its font by a dictionary of its own (not an object of the file):
// every worker looks that font up in the library's one store, comparing it with the fonts of the
// other workers' copies, while those copies are freed. Each picture is the first one.
TEST(FileThumbnail, ManyWorkersOpenDrawAndCloseOneFileAtOnce)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("text.pdf");
    vtest::WritePagesPdf(pdf, {QSize(420, 561)}, {true, {}});
    const QImage first = RenderPdfThumbnail(pdf, 0, 140, 187);
    ASSERT_FALSE(first.isNull());
    constexpr int kWorkers = 8, kRounds = 40;
    std::vector<int> same(kWorkers, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round)
                same[w] += RenderPdfThumbnail(pdf, 0, 140, 187) == first;
        });
    for (auto& w : workers)
        w.join();
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(same[w], kRounds) << "worker " << w;
}

} // namespace
