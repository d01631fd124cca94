// State pictures of the icon and option buttons from real icon PDFs made with mutool: four pages
// give four states; two pages give normal and disabled; a missing file changes nothing.
#include "tests/common/TestSupport.h"

#include "engine/PdfEngine.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A PDF whose pages are filled with the given colours ("1 0 0" ...).
QString MakeIconPdf(const QTemporaryDir& dir, const QString& name, const QStringList& colours)
{
    QStringList args = {"create", "-o", dir.filePath(name)};
    for (int i = 0; i < colours.size(); ++i) {
        const QString page = dir.filePath(QString("%1-%2.txt").arg(name).arg(i));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // QString::arg replaces only %1, so both percent signs before MediaBox reach mutool. The
        // colour "1 0 0" gives "1 0 0 rg 0 0 16 16 re f", which fills the whole 16 by 16 page with
        // red.
        f.write(QString("%%MediaBox 0 0 16 16\n%1 rg 0 0 16 16 re f\n").arg(colours[i]).toLatin1());
        args << page;
    }
    // An empty result stands for a failed tool run, and the test asserts against it before loading
    // anything.
    return vtest::RunTool("mutool", args).exitCode == 0 ? dir.filePath(name) : QString();
}

QColor Centre(const QImage& image) { return QColor(image.pixel(image.width() / 2, image.height() / 2)); }

// Ties the engine to a scope, so it is unloaded even when an ASSERT leaves the test early.
// Declared before the button in the test, it also outlives it.
struct Engine {
    Engine() { PDF_LoadSDK(); }
    ~Engine() { PDF_UnLoadSDK(); }
};

} // namespace

TEST(IconPictures, FourAndTwoPageFilesAndMissingFiles)
{
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool not installed";
    Engine engine;
    QTemporaryDir dir;
    // Page order decides the state: normal, hover, checked, disabled.
    const QString four = MakeIconPdf(dir, "four.pdf", {"1 0 0", "0 1 0", "0 0 1", "0.5 0.5 0.5"});
    const QString two = MakeIconPdf(dir, "two.pdf", {"1 0 0", "0.5 0.5 0.5"});
    ASSERT_FALSE(four.isEmpty());
    ASSERT_FALSE(two.isEmpty());

    CBrxEdtIconButton button;
    ASSERT_TRUE(button.LoadIcon(four, 16, 16));
    EXPECT_EQ(Centre(button.GetImage(CBrxEdtIconButton::kNormal)), QColor(255, 0, 0));
    EXPECT_EQ(Centre(button.GetImage(CBrxEdtIconButton::kHover)), QColor(0, 255, 0));
    EXPECT_EQ(Centre(button.GetImage(CBrxEdtIconButton::kChecked)), QColor(0, 0, 255));
    // Half grey is 127.5 of 255, so the rendered value may round either way.
    EXPECT_NEAR(Centre(button.GetImage(CBrxEdtIconButton::kDisabled)).red(), 128, 2);

    ASSERT_TRUE(button.LoadIcon(two, 16, 16));
    // The pictures from the four-page file must be gone, not left over from the previous load.
    EXPECT_TRUE(button.GetImage(CBrxEdtIconButton::kHover).isNull());
    EXPECT_TRUE(button.GetImage(CBrxEdtIconButton::kChecked).isNull());
    EXPECT_NEAR(Centre(button.GetImage(CBrxEdtIconButton::kDisabled)).red(), 128, 2);

    EXPECT_FALSE(button.LoadIcon(dir.filePath("missing.pdf"), 16, 16));
    // The red normal picture of the two-page file survives the failed load.
    EXPECT_EQ(Centre(button.GetImage(CBrxEdtIconButton::kNormal)), QColor(255, 0, 0));
}
