// Icon pictures rendered once per file, page and size: kept in memory, read back from the cache
// folder by a later run, made again when the file changes or the cached copy is damaged.
#include "ui/IconCache.h"
#include "engine/PdfEngine.h"
#include "tests/ui/IconFixtures.h"
#include "ui/PdfIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class IconCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtest::HaveTool("mutool"));
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("cache");
        ASSERT_TRUE(QDir().mkpath(folder));
        icon = itest::MakeColourPdf(dir, "icon.pdf", {QColor(255, 0, 0), QColor(0, 0, 255)});
        ASSERT_FALSE(icon.isEmpty());
    }
    // A stand-in renderer that counts its calls.
    std::function<QImage()> Renderer(QColor colour, int w, int h)
    {
        return [this, colour, w, h] {
            ++renders;
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(colour);
            return image;
        };
    }
    QTemporaryDir dir;
    QString folder, icon;
    int renders = 0;
};

} // namespace

TEST_F(IconCacheTest, OneRenderPerPageAndSizeKeptAcrossRuns)
{
    QImage first;
    {
        CIconCache cache;
        cache.SetFolder(folder);
        first = cache.Page(icon, 0, 16, 16, Renderer(Qt::red, 16, 16));
        EXPECT_EQ(cache.Page(icon, 0, 16, 16, Renderer(Qt::green, 16, 16)), first);
        EXPECT_EQ(renders, 1);
        cache.Page(icon, 0, 24, 24, Renderer(Qt::red, 24, 24));  // another size
        cache.Page(icon, 1, 16, 16, Renderer(Qt::blue, 16, 16)); // another page
        EXPECT_EQ(renders, 3);
        EXPECT_EQ(cache.PageCount(icon, [&] { return ++renders, 2; }), 2);
        EXPECT_EQ(cache.PageCount(icon, [&] { return ++renders, 7; }), 2);
        EXPECT_EQ(renders, 4);
    }
    // The next run reads the pictures back instead of rendering them.
    CIconCache next;
    next.SetFolder(folder);
    const QImage again = next.Page(icon, 0, 16, 16, Renderer(Qt::green, 16, 16));
    EXPECT_EQ(again.convertToFormat(QImage::Format_RGB32), first.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(next.PageCount(icon, [&] { return ++renders, 7; }), 2);
    EXPECT_EQ(renders, 4);
    EXPECT_EQ(next.Renders(), 0);
}

TEST_F(IconCacheTest, ChangedFilesDamagedCopiesAndFailedRendersAreNotTrusted)
{
    {
        CIconCache cache; // its copies are on the disk once it is gone
        cache.SetFolder(folder);
        cache.Page(icon, 0, 16, 16, Renderer(Qt::red, 16, 16));
    }
    ASSERT_EQ(renders, 1);

    // Every cached copy damaged: a later run renders again rather than showing garbage.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    CIconCache next;
    next.SetFolder(folder);
    EXPECT_EQ(itest::CentreColour(next.Page(icon, 0, 16, 16, Renderer(Qt::green, 16, 16))), QColor(Qt::green));
    EXPECT_EQ(renders, 2);

    // The skin file edited: its size changes, so its pictures are made again.
    ASSERT_FALSE(
        itest::MakeColourPdf(dir, "icon.pdf", {QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0)}).isEmpty());
    next.Page(icon, 0, 16, 16, Renderer(Qt::green, 16, 16));
    EXPECT_EQ(renders, 3);

    // Nothing is kept for a render that failed or a file that does not load.
    next.Page(icon, 5, 16, 16, [&] { return ++renders, QImage(); });
    next.Page(icon, 5, 16, 16, [&] { return ++renders, QImage(); });
    EXPECT_EQ(renders, 5);
    EXPECT_EQ(next.PageCount(dir.filePath("missing.pdf"), [] { return 0; }), 0);
}

TEST_F(IconCacheTest, CutOrMismatchedCopiesAreRenderedAgain)
{
    {
        CIconCache cache;
        cache.SetFolder(folder);
        cache.Page(icon, 0, 16, 16, Renderer(Qt::red, 16, 16));
    }
    const QStringList names = QDir(folder).entryList(QDir::Files);
    QString picture; // the one copy larger than a page count
    for (const QString& name : names)
        if (QFileInfo(QDir(folder).filePath(name)).size() > 64)
            picture = QDir(folder).filePath(name);
    ASSERT_FALSE(picture.isEmpty());
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QByteArray otherSize = good;
    otherSize[4] = 17; // the header says 17 pixels wide
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() - 5)},
        {"header only", good.left(16)},
        {"another size", otherSize},
        {"one byte more", good + 'x'},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        CIconCache next;
        next.SetFolder(folder);
        const int before = renders;
        const QImage image = next.Page(icon, 0, 16, 16, Renderer(Qt::green, 16, 16));
        EXPECT_EQ(renders, before + 1) << c.what;
        EXPECT_EQ(itest::CentreColour(image), QColor(Qt::green)) << c.what;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // back to the good copy
        f.write(good);
        f.close();
    }
}

TEST_F(IconCacheTest, IconRoutinesRenderThroughTheEngineOnlyOnce)
{
    CIconCache::Instance().SetFolder(folder);
    const int before = CIconCache::Instance().Renders();
    const QImage a = RenderPdfIconToBitmap(icon, 1, 20, 20);
    QImage normal, hover, pressed, disabled;
    ASSERT_TRUE(LoadPdfStateIcons(icon, 20, 20, &normal, &hover, &pressed, &disabled));
    EXPECT_TRUE(itest::Near(itest::CentreColour(a), QColor(0, 0, 255)));
    EXPECT_TRUE(itest::Near(itest::CentreColour(normal), QColor(255, 0, 0)));
    EXPECT_EQ(pressed, a); // two pages: the second is the pressed picture, already rendered
    EXPECT_EQ(CIconCache::Instance().Renders() - before, 2);
}
