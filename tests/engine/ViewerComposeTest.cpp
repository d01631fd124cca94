// The viewer's surface composition: the pixel helpers it is built from, and a surface kept up to date
// piece by piece while scrolling against the same view composed from scratch.
#include "engine/mupdf/viewer/ViewerCompose.h"
#include "engine/mupdf/viewer/ViewerJobs.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vtest::viewer;
using namespace vorel::viewer;

namespace {

// Every pixel distinct, so a pixel taken from the wrong place shows.
QImage Numbered(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | QRgb(y * w + x));
    return image;
}

TEST(ViewerComposePixels, ShiftKeepsEveryPixelThatStaysInThePicture)
{
    const int w = 37, h = 23;
    const QImage original = Numbered(w, h);
    for (const QPoint d : {QPoint(0, 7), QPoint(0, -7), QPoint(5, 0), QPoint(-5, -3), QPoint(3, 4), QPoint(-36, 22)}) {
        QImage image = original.copy();
        ShiftPixels(image, d.x(), d.y());
        int checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPoint from(x - d.x(), y - d.y());
                if (!original.rect().contains(from))
                    continue;
                ASSERT_EQ(image.pixel(x, y), original.pixel(from)) << d.x() << "," << d.y() << " at " << x << "," << y;
                ++checked;
            }
        EXPECT_EQ(checked, (w - std::abs(d.x())) * (h - std::abs(d.y())));
    }
}

TEST(ViewerComposePixels, CopyAndFillStayInsideBothPictures)
{
    const QImage source = Numbered(20, 10);
    struct Case {
        QPoint at;
        QRect from;
    };
    // Inside, hanging off every edge of the target, and reaching outside the source.
    for (const Case& c : {Case{{2, 3}, {1, 1, 8, 5}}, Case{{-4, -2}, {0, 0, 10, 6}}, Case{{12, 5}, {5, 2, 15, 8}},
                          Case{{0, 0}, {-3, -3, 30, 30}}}) {
        QImage target(16, 9, QImage::Format_RGB32);
        target.fill(Qt::black);
        CopyPixels(target, c.at, source, c.from);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QPoint from = QPoint(x, y) - c.at + c.from.topLeft();
                const bool copied = c.from.contains(from) && source.rect().contains(from);
                ASSERT_EQ(target.pixel(x, y), copied ? source.pixel(from) | 0xFF000000u : qRgb(0, 0, 0))
                    << c.at.x() << "," << c.at.y() << " at " << x << "," << y;
            }
    }
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::black);
    FillPixels(target, QRect(-2, 6, 20, 20), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(7, 7), qRgb(1, 2, 3));
}

// The renderer may leave the alpha byte of its pictures unset: every copied pixel comes out
// opaque with its colour kept, whatever the width (whole groups of pixels and the rest), and a fill
// covers its rectangle on every row and nothing beside it.
TEST(ViewerComposePixels, CopiesComeOutOpaqueAndFillsCoverEveryRow)
{
    QImage source(11, 3, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            row[x] = (quint32(x * 13 + y) << 8 | quint32(x)) & ((x + y) % 2 ? 0x00FFFFFFu : 0xFFFFFFFFu);
    }
    for (int width = 1; width <= source.width(); ++width) {
        QImage target(12, 3, QImage::Format_RGB32);
        target.fill(Qt::black);
        CopyPixels(target, QPoint(1, 0), source, QRect(0, 0, width, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < target.width(); ++x) {
                const quint32 got = reinterpret_cast<const quint32*>(target.constScanLine(y))[x];
                const quint32 in = x >= 1 && x <= width
                                       ? reinterpret_cast<const quint32*>(source.constScanLine(y))[x - 1]
                                       : 0xFF000000u;
                ASSERT_EQ(got, in | 0xFF000000u) << "width " << width << " at " << x << "," << y;
            }
    }
    for (const QRect& r : {QRect(1, 1, 5, 4), QRect(0, 0, 8, 1), QRect(3, -2, 1, 20), QRect(-2, 6, 20, 20)}) {
        QImage target(8, 8, QImage::Format_RGB32);
        target.fill(Qt::black);
        FillPixels(target, r, qRgb(1, 2, 3));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(target.pixel(x, y), r.contains(x, y) ? qRgb(1, 2, 3) : qRgb(0, 0, 0))
                    << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " at " << x << "," << y;
    }
}

TEST(ViewerComposePixels, ShrinkAveragesTheSourcePixelsEachPixelCovers)
{
    // Columns: red, red, blue, blue, white, black; two rows alike.
    QImage source(6, 2, QImage::Format_RGB32);
    const QRgb columns[] = {qRgb(255, 0, 0), qRgb(255, 0, 0),     qRgb(0, 0, 255),
                            qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            source.setPixel(x, y, columns[x]);
    struct Case {
        QSize size;
        std::vector<QRgb> row; // the first row of the result
    } cases[] = {
        {{3, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(127, 127, 127)}},
        {{6, 2}, {columns, columns + 6}},
        {{1, 1}, {qRgb(127, 42, 127)}},
        {{2, 1}, {qRgb(170, 0, 85), qRgb(85, 85, 170)}},
    };
    for (const Case& c : cases) {
        const QImage out = ShrinkPixels(source, c.size);
        ASSERT_EQ(out.size(), c.size);
        for (int x = 0; x < c.size.width(); ++x)
            EXPECT_EQ(out.pixel(x, 0), c.row[size_t(x)]) << c.size.width() << "x" << c.size.height() << " at " << x;
    }
    // A page shrunk to a speck: thousands of pixels per sum, each channel still its own average.
    QImage page(1200, 900, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    FillPixels(page, QRect(0, 0, 600, 900), qRgb(0, 128, 255));
    const QImage speck = ShrinkPixels(page, QSize(2, 1));
    ASSERT_EQ(speck.size(), QSize(2, 1));
    EXPECT_EQ(speck.pixel(0, 0), qRgb(0, 128, 255));
    EXPECT_EQ(speck.pixel(1, 0), qRgb(255, 255, 255));
    const QRgb mixed = ShrinkPixels(page, QSize(1, 1)).pixel(0, 0);
    EXPECT_NEAR(qRed(mixed), 127, 2);
    EXPECT_NEAR(qGreen(mixed), 191, 2);
    EXPECT_EQ(qBlue(mixed), 255);
    EXPECT_TRUE(ShrinkPixels(source, QSize(7, 2)).isNull()); // never enlarges
    EXPECT_TRUE(ShrinkPixels(source, QSize(0, 1)).isNull());
    EXPECT_TRUE(ShrinkPixels(QImage(), QSize(1, 1)).isNull());
}

TEST(ViewerComposePixels, ContentExtentIsTheBoxOfEveryPixelDarkerThanPaper)
{
    // Marks on white paper; the extent is the smallest box holding every pixel with a channel below 245.
    struct Case {
        const char* what;
        std::vector<std::pair<QPoint, QRgb>> marks;
        QRect box; // in pixels of a 40 x 30 page; empty: the whole page
    } cases[] = {
        {"blank page", {}, {}},
        {"nearly white stays blank", {{{5, 5}, qRgb(245, 250, 246)}}, {}},
        {"one channel counts", {{{7, 9}, qRgb(255, 244, 255)}}, QRect(7, 9, 1, 1)},
        {"corners", {{{0, 0}, qRgb(0, 0, 0)}, {{39, 29}, qRgb(0, 0, 0)}}, QRect(0, 0, 40, 30)},
        {"left mark in a lower row",
         {{{20, 3}, qRgb(0, 0, 0)}, {{2, 20}, qRgb(9, 9, 9)}, {{30, 25}, qRgb(0, 0, 0)}},
         QRect(QPoint(2, 3), QPoint(30, 25))},
        {"right mark in a middle row",
         {{{10, 1}, qRgb(0, 0, 0)}, {{38, 14}, qRgb(0, 0, 0)}, {{12, 28}, qRgb(0, 0, 0)}},
         QRect(QPoint(10, 1), QPoint(38, 28))},
        {"one row", {{{4, 29}, qRgb(0, 0, 0)}, {{35, 29}, qRgb(0, 0, 0)}}, QRect(QPoint(4, 29), QPoint(35, 29))},
    };
    for (const Case& c : cases) {
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(qRgb(255, 255, 255));
        for (const auto& [at, colour] : c.marks)
            page.setPixel(at, colour);
        const QRectF got = ContentFraction(page);
        const QRectF want =
            c.box.isEmpty() ? QRectF(0, 0, 1, 1)
                            : QRectF(c.box.x() / 40.0, c.box.y() / 30.0, c.box.width() / 40.0, c.box.height() / 30.0);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ViewerComposePixels, StretchMapsPixelCentresWhereverThePictureLies)
{
    QImage source(4, 1, QImage::Format_RGB32);
    const int values[] = {0, 100, 200, 255};
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, qRgb(values[x], values[x], values[x]));
    // Twice the width: target pixel x samples the source at x / 2 - 0.25 (clamped at the ends).
    const int expected[] = {0, 25, 75, 125, 175, 214, 241, 255};
    struct Case {
        double left;
        double width;
        int firstShown; // the stretched picture's pixel at target x = 0
    };
    // Placed at the origin, and twice as large with its left part outside the target.
    for (const Case& c : {Case{0, 8, 0}, Case{-8, 16, 4}}) {
        QImage target(8, 3, QImage::Format_RGB32);
        target.fill(Qt::black);
        ScalePixels(target, QRect(0, 1, 8, 1), source, c.left, 0, c.width, 3);
        EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0)); // outside the clip
        for (int x = 0; x < 8; ++x) {
            const double u = (x - c.left + 0.5) * 4 / c.width - 0.5;
            const double want = c.width == 8 ? expected[x] : [&] {
                const double cu = std::clamp(u, 0.0, 3.0);
                const int i = std::min(int(cu), 2);
                return values[i] + (values[i + 1] - values[i]) * (cu - i);
            }();
            EXPECT_NEAR(qRed(target.pixel(x, 1)), want, 1.0) << c.left << " at " << x;
        }
    }
}

// Draws over pages as the page view does, translucent, so that anything drawn twice shows.
class FramingCallback : public RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    vorel::viewer::MuViewer* viewer = nullptr;
    void FillBackground(IPdfEngineBitmap* bitmap) override { bitmap->Fill(0xFF405060); }
    void DrawPageOverlay(IPdfEngineBitmap* target, int index) override
    {
        CRect r;
        if (!viewer || !viewer->GetPageRect(index, &r, 0))
            return;
        QPainter painter(&target->Image());
        painter.fillRect(r.ToQt().adjusted(4, 4, -4, -4), QColor(200, 30, 30, 60));
    }
};

class ViewerCompose : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtest::HaveTool("mutool"));
        std::vector<QString> pages;
        for (int i = 0; i < 6; ++i)
            pages.push_back(ColourPage(i));
        const QString path = MakePdf(dir_, "six.pdf", pages);
        ASSERT_FALSE(path.isEmpty());
        doc_ = OpenPdf(path);
        ASSERT_TRUE(doc_->doc);
        cb_ = std::make_unique<FramingCallback>(doc_->doc);
        viewer_ = NewViewer(*cb_, 500, 400, 96);
        cb_->viewer = viewer_.get();
        viewer_->SetZoom(kViewerZoomCustom, 1.5f, -1, -1, 1);
    }
    void TearDown() override
    {
        viewer_.reset();
        cb_.reset();
        doc_.reset();
    }
    // Renders what is in view and lets every queued job (previews too) finish, so that nothing
    // arrives between two looks at the surface.
    bool Settle() { return RenderUntilIdle(*viewer_); }
    // The surface as it is now, and the same view composed from scratch.
    std::pair<QImage, QImage> KeptAndFresh()
    {
        QImage kept = viewer_->GetSurface(1)->Image().copy();
        viewer_->Refresh();
        QImage fresh = viewer_->GetSurface(1)->Image().copy();
        return {kept, fresh};
    }

    QTemporaryDir dir_;
    std::unique_ptr<DocHandle> doc_;
    std::unique_ptr<FramingCallback> cb_;
    ViewerPtr viewer_;
};

TEST_F(ViewerCompose, ScrolledSurfaceEqualsTheViewComposedAfresh)
{
    ASSERT_TRUE(Settle());
    // Small steps both ways, a step of more than the client, and sideways.
    const QPoint steps[] = {{0, 37}, {0, 120}, {0, -53}, {0, 450}, {0, 1}, {25, 0}, {-11, 64}};
    for (const QPoint step : steps) {
        viewer_->ScrollBy(step.x(), step.y(), 0);
        // At once: the new strip shows the stand-ins (previews or white) next to moved pixels.
        auto [kept, fresh] = KeptAndFresh();
        ASSERT_EQ(kept, fresh) << "before rendering, step " << step.x() << "," << step.y();
        // Then with the tiles that came in since.
        ASSERT_TRUE(Settle());
        viewer_->ScrollBy(0, 0, 0);
        std::tie(kept, fresh) = KeptAndFresh();
        ASSERT_EQ(kept, fresh) << "after rendering, step " << step.x() << "," << step.y();
    }
}

} // namespace
