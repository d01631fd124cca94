// The built skin folder: every icon file the manifest promises, with its page count checked by
// qpdf, drawn non-blank through the engine; and the picture cache.

#include "engine/PdfEngine.h"
#include "tests/common/TestSupport.h"
#include "ui/PdfIcon.h"
#include "ui/SkinImage.h"
#include "ui/controls/SkinIcons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The path ends with a slash, so the tests append relative names to it directly.
const QString kSkin = vtest::BuildDir() + QStringLiteral("/bin/Skins/");

// One icon line of the manifest: the path relative to the skin folder, and the number of pages its
// style calls for.
struct SkinEntry {
    QString path;
    int pages;
};

// Reads the manifest in one pass. A style line stores how many states it lists, and an icon line
// looks that number up by its third field: after "style s a;b;c", the line "icon X.pdf|src|s"
// yields X.pdf with 3 pages. A style has to stand above the icons that use it, since an unknown
// name yields 0 pages and the page comparison then fails.
std::vector<SkinEntry> ManifestIcons()
{
    QFile f(QStringLiteral(VOREL_SOURCE_DIR "/resources/skins/skin.list"));
    // A fatal assertion cannot be used in a function that returns a value. If the file does not
    // open, the list comes back empty and the caller's size check stops the test.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, int> styles;
    std::vector<SkinEntry> out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // The icon path is cut at the bar and not at a space, because some file names contain
        // spaces.
        if (line.startsWith("style "))
            styles[line.section(' ', 1, 1)] = int(line.section(' ', 2).split(';', Qt::SkipEmptyParts).size());
        else if (line.startsWith("icon "))
            out.push_back({line.mid(5).section('|', 0, 0), styles[line.mid(5).section('|', 2, 2)]});
    }
    return out;
}

// Share of pixels unlike the top-left one.
double InkShare(const QImage& img)
{
    // RGB32 has a fixed alpha, so two pixels differ here by colour alone.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    // The corner stands for the ground, so a picture filled with one colour counts as having no
    // ink. Callers check for a null image first, as there would be no corner to read and the
    // division below would be by zero.
    const QRgb base = rgb.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ink += rgb.pixel(x, y) != base;
    return double(ink) / (rgb.width() * rgb.height());
}

TEST(SkinFolder, EveryIconHasItsPagesAndDrawsSomething)
{
    ASSERT_TRUE(vtest::HaveTool("qpdf"));
    PDF_LoadSDK();
    const auto icons = ManifestIcons();
    // Without a lower bound, an empty or truncated list would let the loop pass after checking
    // little or nothing.
    ASSERT_GT(icons.size(), 55u);
    for (const SkinEntry& e : icons) {
        const QString file = kSkin + e.path;
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << " (made by the target vorel_skins)";
        const vtest::ProcessResult r = vtest::RunTool("qpdf", {"--show-npages", file});
        // Output that is not a number converts to 0, so a failed qpdf run shows up as a wrong page
        // count.
        EXPECT_EQ(r.out.trimmed().toInt(), e.pages) << e.path.toStdString();
        const QImage page0 = RenderPdfIconToBitmap(file, 0, 32, 32);
        ASSERT_FALSE(page0.isNull()) << e.path.toStdString();
        // A line one pixel wide covers at most 32 of the 1024 pixels, about 0.031, which is under
        // the bound used for the other icons.
        if (!e.path.endsWith("sep.pdf")) { // a one-pixel line
            EXPECT_GT(InkShare(page0), 0.04) << e.path.toStdString();
        }
    }
}

TEST(SkinFolder, NamesAreSpeltAsTheInterfaceAsksForThem)
{
    // The tool pane and title bar ask for these exact names, odd spellings included.
    for (const char* name :
         {"MainToolPane/Edit/Backgroud.pdf", "MainToolPane/Edit/Hander&Footer.pdf", "MainToolPane/Annot/Ractangle.pdf",
          "MainToolPane/Sign/SignCertigfy.pdf", "MainToolPane/Edit/Edit Text&Images.pdf",
          "MainToolPane/Pages/Turn left.pdf", "TitleBar/Tabbar/Tab_Close.pdf", "TitleBar/FrameBackground.png",
          "ProgressCtrl/CancelBtn.pdf", "About/AboutBanner.pdf", "SavePromptIcon.pdf"})
        EXPECT_TRUE(QFile::exists(kSkin + name)) << name;
    // A file can exist and still be unreadable; QImage is null when the data cannot be decoded.
    EXPECT_FALSE(QImage(kSkin + "TitleBar/FrameBackground.png").isNull());
}

// Files the page bar, the selection bar, the page navigator, the combo box and the progress
// controls load by name, with the pages their loaders read and the colour each picture is
// pasted on (a mismatch shows as a square behind the icon).
struct LoadedIcon {
    const char* path;
    int pages;
    // Side in pixels of the square each page is rendered into.
    int size;
    QRgb ground;
};
// Odd spellings such as "Note_nomal.pdf" and the space in "Highlight_normal .pdf" are the file
// names themselves. Correcting one here makes the test look for another file.
const LoadedIcon kLoadedIcons[] = {
    {"MainToolPane/Zoom/TwoPages.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Zoom/Actual.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Zoom/ZoomOut.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Zoom/ZoomIn.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Basic/prevpage.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Basic/nextpage.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Basic/handtool.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Basic/selecttext.pdf", 4, 20, qRgb(254, 254, 254)},
    {"MainToolPane/Nail.pdf", 4, 20, qRgb(254, 254, 254)},
    {"SelTextPane/Copy_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Highlight_normal .pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Underline_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Strikeout_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Squiggly_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Note_nomal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/Link_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"SelTextPane/AddBookmark_normal.pdf", 2, 16, qRgb(240, 240, 240)},
    {"Tip.pdf", 1, 16, qRgb(240, 240, 240)},
    {"DropDown.pdf", 1, 16, qRgb(240, 240, 240)},
    {"SelectPagePane/FirstPage.pdf", 2, 16, qRgb(250, 250, 250)},
    {"SelectPagePane/PrevPage.pdf", 2, 16, qRgb(250, 250, 250)},
    {"SelectPagePane/NextPage.pdf", 2, 16, qRgb(250, 250, 250)},
    {"SelectPagePane/LastPage.pdf", 2, 16, qRgb(250, 250, 250)},
    {"DropArrow.pdf", 1, 12, qRgb(250, 250, 250)},
    {"ProgressCtrl/Loading.pdf", 1, 120, qRgb(255, 255, 255)},
    {"ProgressCtrl/Converting.pdf", 1, 120, qRgb(255, 255, 255)},
    {"FileItemTools/progress.pdf", 1, 64, qRgb(255, 255, 255)},
    {"FileItemTools/progressBg.pdf", 1, 64, qRgb(240, 240, 240)},
};

// Compares channel by channel and ignores alpha. The tolerance is inclusive: against 254, a value
// of 252 passes and 251 does not.
bool Near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(SkinFolder, ControlsFindTheirIconsWithTheirPagesAndGround)
{
    ASSERT_TRUE(vtest::HaveTool("qpdf"));
    PDF_LoadSDK();
    for (const LoadedIcon& icon : kLoadedIcons) {
        SCOPED_TRACE(icon.path);
        const QString file = kSkin + QString::fromUtf8(icon.path);
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", file}).out.trimmed().toInt(), icon.pages);
        // qpdf exits with 0 only if it finds neither errors nor warnings, so a damaged file that
        // it can still repair fails here.
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", file}).exitCode, 0);
        for (int page = 0; page < icon.pages; ++page) {
            const QImage img =
                RenderPdfIconToBitmap(file, page, icon.size, icon.size).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(img.isNull()) << "page " << page;
            // The pictures are square, so this one value serves as the last column and the last
            // row.
            const int last = img.width() - 1;
            // Normal and disabled pages lie on the control's own ground; hover and pressed are below.
            if (page == 0 || page == icon.pages - 1) {
                // For a four-page icon this covers pages 0 and 3, for a two-page icon both pages,
                // and for a single page that page once. All four corners are read, so a ground
                // that stops short on one side is noticed.
                for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
                    EXPECT_TRUE(Near(img.pixel(corner), icon.ground)) << "page " << page;
            }
            // The bound scales with the size: a 20 by 20 page needs at least 13 pixels of ink, a
            // 16 by 16 page at least 8.
            EXPECT_GT(InkShare(img), 0.03) << "page " << page;
        }
    }
    // The page bar's hover and checked pages sit inside the tool buttons' highlight.
    const QImage hover = RenderPdfIconToBitmap(kSkin + "MainToolPane/Nail.pdf", 1, 20, 20);
    const QImage checked = RenderPdfIconToBitmap(kSkin + "MainToolPane/Nail.pdf", 2, 20, 20);
    // These two pages are the ones the corner check above leaves out, and one icon is sampled for
    // them.
    EXPECT_TRUE(Near(hover.pixel(0, 0), qRgb(195, 213, 227)));
    EXPECT_TRUE(Near(checked.pixel(0, 0), qRgb(214, 202, 238)));
}

// The spinners are turned as whole pictures: all their ink must lie inside the inscribed
// circle, or the corners would swing out and clip; the progress arc must run on its track.
TEST(SkinFolder, SpinnersKeepTheirInkOnARingAboutTheCentre)
{
    PDF_LoadSDK();
    // The side is even, so the centre falls between pixels 47 and 48; the inscribed circle has
    // radius 48 and the hole radius 19.2.
    const int side = 96;
    for (const char* name : {"ProgressCtrl/Loading.pdf", "ProgressCtrl/Converting.pdf", "FileItemTools/progress.pdf",
                             "FileItemTools/progressBg.pdf"}) {
        SCOPED_TRACE(name);
        const QImage img = RenderPdfIconToBitmap(kSkin + name, 0, side, side).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        // The corner lies outside the inscribed circle, about 67 pixels from the centre, so it
        // shows the ground as long as the picture keeps the rule tested here.
        const QRgb ground = img.pixel(0, 0);
        int outside = 0, inHole = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The added half measures from the middle of the pixel, which keeps opposite sides
                // equally far from the centre.
                const double r = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
                if (Near(img.pixel(x, y), ground, 4))
                    continue;
                // Pixels are counted and compared once after the loop, so a bad picture gives one
                // failure with its extent instead of one per pixel.
                outside += r > side / 2.0;
                inHole += r < side * 0.2; // the progress circle writes its percentage there
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inHole, 0);
    }
    const QImage arc = RenderPdfIconToBitmap(kSkin + "FileItemTools/progress.pdf", 0, side, side)
                           .convertToFormat(QImage::Format_RGB32);
    const QImage track = RenderPdfIconToBitmap(kSkin + "FileItemTools/progressBg.pdf", 0, side, side)
                             .convertToFormat(QImage::Format_RGB32);
    int arcInk = 0, offTrack = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Only clearly dark pixels count as the arc; its pale smoothed edge may spill slightly
            // past the track.
            if (qGray(arc.pixel(x, y)) > 200)
                continue;
            ++arcInk;
            // An arc pixel is off the track where the track picture shows nothing but its own
            // ground at the same place.
            offTrack += Near(track.pixel(x, y), track.pixel(0, 0), 4);
        }
    // Proves that the arc was found at all, since with no ink the next check would pass without
    // testing anything.
    EXPECT_GT(arcInk, 50);
    EXPECT_EQ(offTrack, 0);
}

TEST(SkinImageCache, ReadsOnceKeepsCaseAndStartsAfreshAfterRelease)
{
    QTemporaryDir dir;
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(dir.filePath("a.png")));
    // The cache is shared by the whole process, so an earlier test's folder and load count have to
    // go first.
    CSkinImageManager::Release();
    CSkinImageManager* cache = CSkinImageManager::Instance();
    cache->SetSkinFolder(dir.path());
    // The folder was given without a trailing slash, so the cache must have added it.
    EXPECT_TRUE(cache->GetSkinFolder().endsWith('/'));
    const QImage* first = cache->GetImage("a.png");
    // The same pointer means the stored entry was handed out again, and the load count confirms
    // it.
    EXPECT_EQ(cache->GetImage("a.png"), first);
    EXPECT_EQ(cache->LoadCount(), 1);
    EXPECT_FALSE(first->isNull());
    // Another spelling is another entry (and, on this file system, another file).
    const QImage* upper = cache->GetImage("A.png");
    EXPECT_NE(upper, first);
    // A failed load gives a pointer to a null image, not a null pointer.
    EXPECT_TRUE(upper->isNull());
    EXPECT_EQ(cache->GetImage("A.png"), upper) << "a failed load is cached too";
    // Four requests led to two loads, one good and one failed.
    EXPECT_EQ(cache->LoadCount(), 2);
    CSkinImageManager::Release();
    EXPECT_FALSE(CSkinImageManager::Exists());
    // Asking for the instance again makes a new cache, which is why another release follows at the
    // end.
    EXPECT_EQ(CSkinImageManager::Instance()->LoadCount(), 0);
    EXPECT_TRUE(CSkinImageManager::Instance()->GetSkinFolder().isEmpty());
    CSkinImageManager::Release();
}

TEST(SkinImageCache, SkinPathJoinsTheFolderAndTableSpellings)
{
    CSkinImageManager::Release();
    EXPECT_TRUE(SkinPath(QStringLiteral("DropArrow.pdf")).isEmpty()) << "no folder, no path";
    EXPECT_FALSE(CSkinImageManager::Exists()) << "asking does not make the cache";
    CSkinImageManager::Instance()->SetSkinFolder(kSkin);
    // The icon tables spell some paths with backslashes; both spellings name the built file.
    for (const QString& rel :
         {QStringLiteral("MainToolPane/File/Print.pdf"), QStringLiteral("MainToolPane\\File\\Print.pdf")}) {
        const QString path = SkinPath(rel);
        // The expected path is normalised too, because the build folder may hold redundant parts
        // that would spoil a plain text comparison.
        EXPECT_EQ(path, QDir::cleanPath(kSkin + QStringLiteral("MainToolPane/File/Print.pdf"))) << rel.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // Leaves no skin folder behind for tests that expect none.
    CSkinImageManager::Release();
}

} // namespace
