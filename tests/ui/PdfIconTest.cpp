// Icon rendering through the engine: which page becomes which state picture, damaged files,
// centring, and the version text.

#include "ui/PdfIcon.h"
#include "engine/PdfEngine.h"
#include "tests/ui/IconFixtures.h"

#include <gtest/gtest.h>

namespace {

using itest::CentreColour;
using itest::Near;
using itest::StateColours;

class PdfIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtest::HaveTool("mutool"));
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
    }
    // Page i gets colour i, so at most six pages are possible, the number of colours in
    // StateColours. The page count is part of the file name, which keeps the files of different
    // cases apart.
    QString Make(int pages)
    {
        std::vector<QColor> colours(StateColours().begin(), StateColours().begin() + pages);
        return itest::MakeColourPdf(dir, QString("p%1.pdf").arg(pages), colours);
    }
    QTemporaryDir dir;
};

TEST_F(PdfIcon, StateImagesByPageCount)
{
    // pages -> which page fills normal, hover, pressed, disabled (-1: none)
    struct Case {
        int pages;
        // Slots hold page numbers in the order normal, hover, pressed, disabled. With two pages,
        // {0, -1, 1, -1} puts the second page in pressed and leaves hover and disabled empty.
        int slot[4];
    };
    const Case cases[] = {
        {1, {0, -1, -1, -1}}, {2, {0, -1, 1, -1}},                    // two pages: normal and pressed
        {3, {0, 1, 2, -1}},   {4, {0, 1, 2, 3}},   {6, {0, 1, 2, 3}}, // only the first four pages count
    };
    for (const Case& c : cases) {
        const QString path = Make(c.pages);
        ASSERT_FALSE(path.isEmpty());
        // New null images for each case, so a state without a page is still null afterwards. The
        // size of 20 by 12 is not square, so swapped width and height would be noticed.
        QImage img[4];
        ASSERT_TRUE(LoadPdfStateIcons(path, 20, 12, &img[0], &img[1], &img[2], &img[3])) << c.pages;
        for (int s = 0; s < 4; ++s) {
            if (c.slot[s] < 0) {
                EXPECT_TRUE(img[s].isNull()) << c.pages << " pages, state " << s;
                continue;
            }
            ASSERT_FALSE(img[s].isNull()) << c.pages << " pages, state " << s;
            EXPECT_EQ(LogicalSize(img[s]), CSize(20, 12));
            EXPECT_TRUE(Near(CentreColour(img[s]), StateColours()[size_t(c.slot[s])])) << c.pages << " " << s;
        }
    }
}

TEST_F(PdfIcon, BadFilesLeaveTheImagesAlone)
{
    // A magenta picture stands in for images the caller already has; a failed load must leave them
    // unchanged.
    QImage keep(4, 4, QImage::Format_ARGB32);
    keep.fill(Qt::magenta);
    QImage n = keep, h = keep, p = keep, d = keep;
    QFile damaged(dir.filePath("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("%PDF-1.7\n1 0 obj << /Type /Catalog >> garbage");
    damaged.close();
    for (const QString& path : {dir.filePath("missing.pdf"), dir.filePath("damaged.pdf"), QString()}) {
        EXPECT_FALSE(LoadPdfStateIcons(path, 16, 16, &n, &h, &p, &d)) << path.toStdString();
        EXPECT_EQ(n, keep);
        EXPECT_EQ(d, keep);
        EXPECT_TRUE(RenderPdfIconToBitmap(path, 0, 16, 16).isNull());
    }
    const QString two = Make(2);
    // Pages count from zero, so a file of two pages has only 0 and 1, and 2 is the first one
    // outside.
    EXPECT_TRUE(RenderPdfIconToBitmap(two, 2, 16, 16).isNull()) << "page outside the file";
    EXPECT_TRUE(RenderPdfIconToBitmap(two, -1, 16, 16).isNull());
    EXPECT_FALSE(RenderPdfIconToBitmap(two, 1, 16, 16).isNull());
}

TEST_F(PdfIcon, CentredDrawingAndFallbackToOrigin)
{
    const QString path = Make(1);
    auto drawAt = [&](const CRect& rc) {
        CMemoryDC dc(60, 60);
        dc.GetImage().fill(Qt::white);
        DrawPdfIconCentered(&dc, rc, path, 0, 0, 20, 20);
        dc.End();
        return dc.GetImage();
    };
    // An icon of 20 in a square of 60 starts at (60 - 20) / 2 = 20 and ends at 40: pixels 21 and
    // 38 lie inside it and 19 is still white.
    const QImage centred = drawAt(CRect(0, 0, 60, 60));
    EXPECT_TRUE(Near(centred.pixelColor(21, 21), StateColours()[0]));
    EXPECT_TRUE(Near(centred.pixelColor(38, 38), StateColours()[0]));
    EXPECT_EQ(centred.pixelColor(19, 19), QColor(Qt::white));
    // The icon is larger than this rectangle and is not clipped to it: drawn from (0, 0) it ends
    // at 20, so pixel 21 stays white.
    const QImage small = drawAt(CRect(0, 0, 10, 10));
    EXPECT_TRUE(Near(small.pixelColor(1, 1), StateColours()[0])) << "a smaller rectangle draws at (0, 0)";
    EXPECT_EQ(small.pixelColor(21, 21), QColor(Qt::white));
}

TEST(FileVersion, Format)
{
    // The fourth number is padded to four digits, 45 to 0045, and is left out altogether when the
    // flag is false.
    EXPECT_EQ(FormatFileVersion(1, 2, 3, 45, true), "1.2.3.0045");
    EXPECT_EQ(FormatFileVersion(1, 2, 3, 45, false), "1.2.3");
    EXPECT_TRUE(GetFileVersionText(false).count('.') == 2);
}

} // namespace
