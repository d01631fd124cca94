// Tile buffers handed out again: reuse, copies that keep a buffer, pictures too small to pool, the
// number of unused buffers kept, and pictures that outlive their pool.
#include "engine/mupdf/viewer/ViewerTilePool.h"

#include <gtest/gtest.h>

#include <vector>

using vorel::viewer::ViewerTilePool;

TEST(ViewerTilePool, BuffersComeBackWhenTheLastCopyOfAPictureGoes)
{
    ViewerTilePool pool(64 * 64, 64 * 64 / 8, 3);
    const uchar* first = nullptr;
    {
        QImage a = pool.Acquire(QSize(64, 64));
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.format(), QImage::Format_RGB32);
        first = a.constBits();
        a.fill(Qt::red); // writable in place: no copy of the buffer
        EXPECT_EQ(a.constBits(), first);
        QImage copy = a;
        a = QImage();
        EXPECT_EQ(pool.FreeCount(), 0); // the copy still shows it
        EXPECT_EQ(copy.pixel(63, 63), qRgb(255, 0, 0));
    }
    EXPECT_EQ(pool.FreeCount(), 1);
    // An edge tile narrower than the buffer takes the same buffer.
    QImage edge = pool.Acquire(QSize(40, 64));
    EXPECT_EQ(edge.constBits(), first);
    EXPECT_EQ(edge.size(), QSize(40, 64));
    EXPECT_EQ(pool.FreeCount(), 0);
}

TEST(ViewerTilePool, SmallOrOversizedPicturesAndTheKeptCount)
{
    struct Case {
        QSize size;
        bool pooled;
    } cases[] = {
        {{64, 64}, true},
        {{64, 32}, true},
        // Any shape of the buffer's area: a page taller than a square buffer's side still fits.
        {{32, 128}, true},
        {{256, 16}, true},
        {{24, 24}, true}, // over the smallest pooled, just
        {{20, 20}, false},
        {{65, 64}, false},
        {{64, 200}, false},
    };
    for (const Case& c : cases) {
        ViewerTilePool fresh(64 * 64, 64 * 64 / 8, 3);
        EXPECT_EQ(fresh.Acquire(c.size).size(), c.size);
        EXPECT_EQ(fresh.FreeCount(), c.pooled ? 1 : 0) << c.size.width() << "x" << c.size.height();
    }
    ViewerTilePool pool(64 * 64, 64 * 64 / 8, 3);
    EXPECT_TRUE(pool.Acquire(QSize(0, 10)).isNull());

    std::vector<QImage> many;
    for (int i = 0; i < 6; ++i)
        many.push_back(pool.Acquire(QSize(64, 64)));
    many.clear();
    EXPECT_EQ(pool.FreeCount(), 3);
}

TEST(ViewerTilePool, PicturesOutliveTheirPool)
{
    QImage kept;
    {
        ViewerTilePool pool(64 * 64, 64 * 64 / 8, 3);
        kept = pool.Acquire(QSize(64, 64));
        kept.fill(Qt::blue);
    }
    EXPECT_EQ(kept.pixel(10, 10), qRgb(0, 0, 255));
    kept = QImage(); // freed, not given back to the pool that is gone
}
