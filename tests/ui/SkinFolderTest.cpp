// The built skin folder: every icon file the manifest promises, with its page count checked by
// qpdf, drawn non-blank through the engine; and the picture cache.

#include "engine/PdfEngine.h"
#include "tests/common/TestSupport.h"
#include "ui/PdfIcon.h"
#include "ui/SkinImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kSkin = QStringLiteral(VOREL_BUILD_DIR "/bin/Skins/");

struct SkinEntry {
    QString path;
    int pages;
};

std::vector<SkinEntry> ManifestIcons()
{
    QFile f(QStringLiteral(VOREL_SOURCE_DIR "/resources/skins/skin.list"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, int> styles;
    std::vector<SkinEntry> out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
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
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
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
    ASSERT_GT(icons.size(), 55u);
    for (const SkinEntry& e : icons) {
        const QString file = kSkin + e.path;
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << " (made by the target vorel_skins)";
        const vtest::ProcessResult r = vtest::RunTool("qpdf", {"--show-npages", file});
        EXPECT_EQ(r.out.trimmed().toInt(), e.pages) << e.path.toStdString();
        const QImage page0 = RenderPdfIconToBitmap(file, 0, 32, 32);
        ASSERT_FALSE(page0.isNull()) << e.path.toStdString();
        if (!e.path.endsWith("sep.pdf")) // a one-pixel line
            EXPECT_GT(InkShare(page0), 0.04) << e.path.toStdString();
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
    EXPECT_FALSE(QImage(kSkin + "TitleBar/FrameBackground.png").isNull());
}

TEST(SkinImageCache, ReadsOnceKeepsCaseAndStartsAfreshAfterRelease)
{
    QTemporaryDir dir;
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(dir.filePath("a.png")));
    CSkinImageManager::Release();
    CSkinImageManager* cache = CSkinImageManager::Instance();
    cache->SetSkinFolder(dir.path());
    EXPECT_TRUE(cache->GetSkinFolder().endsWith('/'));
    const QImage* first = cache->GetImage("a.png");
    EXPECT_EQ(cache->GetImage("a.png"), first);
    EXPECT_EQ(cache->LoadCount(), 1);
    EXPECT_FALSE(first->isNull());
    // Another spelling is another entry (and, on this file system, another file).
    const QImage* upper = cache->GetImage("A.png");
    EXPECT_NE(upper, first);
    EXPECT_TRUE(upper->isNull());
    EXPECT_EQ(cache->GetImage("A.png"), upper) << "a failed load is cached too";
    EXPECT_EQ(cache->LoadCount(), 2);
    CSkinImageManager::Release();
    EXPECT_FALSE(CSkinImageManager::Exists());
    EXPECT_EQ(CSkinImageManager::Instance()->LoadCount(), 0);
    EXPECT_TRUE(CSkinImageManager::Instance()->GetSkinFolder().isEmpty());
    CSkinImageManager::Release();
}

} // namespace
