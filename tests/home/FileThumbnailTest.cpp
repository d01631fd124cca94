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
// a store shared by the copies would find that font by its content among the fonts of the other
// workers' copies while those copies are freed. Each picture is the first one.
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

// Tiles of files whose pages keep their fonts and shading as direct dictionaries with the same
// entries but different content (tests/fixtures/stores/make-pairs.sh), filled on workers side by
// side: each file's tile is the one it gets alone, never its pair's.
TEST(FileThumbnail, FilesOfAPairDrawnSideBySideEachShowTheirOwnPage)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const auto made = vtest::RunTool(
        "sh", {QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/stores/make-pairs.sh"), dir.filePath("pairs")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QStringList files;
    for (const char* pair : {"type3", "truetype", "shading"})
        for (const char* which : {"a", "b"})
            files << dir.filePath(QStringLiteral("pairs/%1-%2.pdf").arg(QLatin1String(pair), QLatin1String(which)));
    std::vector<QImage> alone;
    for (const QString& file : files) {
        alone.push_back(RenderPdfThumbnail(file, 0, 140, 187));
        ASSERT_FALSE(alone.back().isNull()) << file.toStdString();
    }
    for (size_t i = 0; i + 1 < alone.size(); i += 2)
        ASSERT_NE(alone[i], alone[i + 1]) << "the pair differs";
    constexpr int kWorkers = 6, kRounds = 6;
    std::vector<int> same(kWorkers, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                const size_t k = size_t(w + round) % size_t(files.size());
                same[size_t(w)] += RenderPdfThumbnail(files[int(k)], 0, 140, 187) == alone[k];
            }
        });
    for (auto& w : workers)
        w.join();
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(same[size_t(w)], kRounds) << "worker " << w;
}

} // namespace
