// Headless pictures of the main window: the drawn title bar and the tool pane with its icons
// right after start, and each category's page of buttons.

#include "frame/MainFrame.h"
#include "frame/ToolPane.h"
#include "frame/ToolPaneTable.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FakeDocuments.h"
#include "tests/frame/FrameTestSupport.h"

#include <QDir>
#include <QImage>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Share of pixels in rc that differ from the colour at its top-left: a blank area gives 0.
double InkShare(const QImage& image, const QRect& rc)
{
    const QRgb base = image.pixel(rc.topLeft());
    int ink = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            if (image.pixel(x, y) != base)
                ++ink;
    return double(ink) / (rc.width() * rc.height());
}

class MainFrameLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftest::UseBuiltSkin());
        frame = new CMainFrame();
        app.m_pMainWnd = frame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1280, 800);
        frame->show();
        vtest::ProcessEvents();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        delete frame;
    }
    QImage Shot() const { return frame->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ftest::TestApp app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameLook, StartShowsTitleBarAndToolPaneWithIcons)
{
    const QImage shot = Shot();
    shot.save(vtest::ShotPath("frame-start.png"));
    // The title bar is drawn (dark strip with the logo and caption buttons).
    const QColor title = shot.pixelColor(600, 3);
    EXPECT_LT(title.lightness(), 60);
    CRect logo(24, 8, 56, 40);
    EXPECT_GT(InkShare(shot, QRect(24, 8, 32, 32)), 0.3) << "logo";
    for (UINT id : {ID_CAPTION_MINIMIZE, ID_CAPTION_MAXIMIZE, ID_CAPTION_CLOSE, ID_ACCOUNT, ID_MORE_SETTINGS}) {
        CWnd* host = nullptr;
        CRect rc;
        ASSERT_TRUE(frame->FindDrawButton(id, &host, &rc)) << id;
        EXPECT_EQ(host, frame);
        EXPECT_GT(InkShare(shot, rc.ToQt()), 0.02) << "title button " << id;
    }
    // Every Edit page button shows its icon.
    CBrxEdt_ToolPane* pane = frame->GetToolPane();
    const QImage paneShot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const ToolPaneButtonRecord& rec : ToolPaneCategories()[0].page) {
        if (rec.commandId == ID_TOOL_SEPARATOR)
            continue;
        CDrawButton* b = pane->FindPageButton(rec.commandId);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->GetStateImage(0).isNull()) << rec.icon;
        EXPECT_GT(InkShare(paneShot, b->GetRect().ToQt()), 0.05) << rec.icon;
    }
}

TEST_F(MainFrameLook, EachCategoryShowsItsButtons)
{
    CBrxEdt_ToolPane* pane = frame->GetToolPane();
    for (const ToolPaneCategory& cat : ToolPaneCategories()) {
        CDrawButton* tab = pane->FindTab(cat.tabId);
        ASSERT_NE(tab, nullptr);
        const CPoint c = tab->GetRect().CenterPoint();
        QTest::mouseClick(pane, Qt::LeftButton, {}, c.ToQt());
        vtest::ProcessEvents();
        EXPECT_EQ(pane->GetActiveTab(), tab);
        const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(vtest::ShotPath(QString("frame-category-%1.png").arg(cat.tabId)));
        for (const ToolPaneButtonRecord& rec : cat.page) {
            if (rec.commandId == ID_TOOL_SEPARATOR || !rec.icon)
                continue;
            CWnd* host = nullptr;
            CRect rc;
            ASSERT_TRUE(frame->FindDrawButton(UINT(rec.commandId), &host, &rc)) << rec.commandId;
            EXPECT_EQ(host, pane);
            EXPECT_GT(InkShare(shot, rc.ToQt()), 0.05) << rec.icon;
        }
    }
}

// The window below the tool pane starts where the pane ends, at every size on the way down and
// back up: a narrower window lays the pane's pages out taller or shorter while the frame places
// them, and what lay below once kept the height from before (a dark band between them, or the
// page's labels under the documents).
TEST_F(MainFrameLook, TheDocumentsStartWhereTheToolPaneEndsAtEverySize)
{
    CBrxEdt_ToolPane* pane = frame->GetToolPane();
    CDrawButton* protect = pane->FindTab(IDS_CATEGORY_PROTECT);
    ASSERT_NE(protect, nullptr);
    QTest::mouseClick(pane, Qt::LeftButton, {}, protect->GetRect().CenterPoint().ToQt());
    vtest::ProcessEvents();
    ASSERT_EQ(pane->GetActiveTab(), protect);
    auto* rebar = frame->findChild<CBrxEdt_Rebar*>();
    ASSERT_NE(rebar, nullptr);
    QWidget* below = nullptr;
    for (QWidget* sibling : rebar->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QStackedLayout*>(sibling->layout()))
            below = sibling;
    ASSERT_NE(below, nullptr) << "the documents' area";
    bool heightChanged = false;
    int lastHeight = rebar->height();
    for (const QSize size :
         {QSize(1280, 800), QSize(700, 460), QSize(480, 320), QSize(600, 400), QSize(700, 460), QSize(1280, 800)}) {
        frame->resize(size);
        vtest::ProcessEvents();
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        EXPECT_EQ(below->geometry().top(), rebar->geometry().bottom() + 1) << qPrintable(at);
        EXPECT_EQ(pane->geometry().bottom(), rebar->height() - 1) << qPrintable(at);
        const CDrawButtonGroup* page = protect->GetPage();
        ASSERT_NE(page, nullptr);
        EXPECT_LE(page->GetRect().bottom, pane->height()) << qPrintable(at) << ": the page's buttons are in the pane";
        heightChanged |= rebar->height() != lastHeight;
        lastHeight = rebar->height();
    }
    // Otherwise the sizes tried no longer make the pane change its height, and prove nothing.
    EXPECT_TRUE(heightChanged);
}

} // namespace

namespace {

TEST_F(MainFrameLook, ManyTabsKeepAReadableWidth)
{
    ftest::Journal journal;
    for (int i = 0; i < 14; ++i)
        ftest::OpenFake(frame, &journal, QString("Quarterly report %1.pdf").arg(i + 1));
    vtest::ProcessEvents();
    const QImage shot = Shot();
    shot.copy(0, 0, shot.width(), 48).save(vtest::ShotPath("frame-tabs.png"));
    CDocTabBar* bar = frame->GetTabBar();
    EXPECT_FALSE(bar->GetMoreRect().IsRectEmpty());
    EXPECT_FALSE(bar->GetActiveTab()->GetRect().IsRectEmpty()) << "the active tab is shown";
    EXPECT_GE(bar->GetActiveTab()->GetRect().Width(), CDocTabBar::kMinTabWidth);
    EXPECT_LE(bar->GetAddButton()->GetRect().right, frame->FindTitleButton(ID_ACCOUNT)->GetRect().left);
}

TEST(MainFrameWithoutSkin, NeverReadsSkinPicturesFromTheWorkingFolder)
{
    // A folder of the same layout as the skin, bright red, as the working folder; no skin folder
    // set: the frame finds its own skin folder before reading any picture of it.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid() && QDir(work.path()).mkpath("TitleBar"));
    QImage red(200, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(work.filePath("TitleBar/FrameBackground.png")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    PDF_LoadSDK();
    CSkinImageManager::Release();
    {
        ftest::TestApp app;
        CMainFrame frame;
        app.m_pMainWnd = &frame;
        ASSERT_TRUE(frame.LoadFrame());
        frame.resize(900, 600);
        frame.show();
        vtest::ProcessEvents();
        const QColor title = frame.grab().toImage().pixelColor(450, 3);
        EXPECT_FALSE(title.red() > 200 && title.green() < 60) << "the title bar was drawn from the working folder";
        EXPECT_FALSE(CSkinImageManager::Instance()->GetSkinFolder().isEmpty());
        app.m_pMainWnd = nullptr;
    }
    QDir::setCurrent(before);
    CSkinImageManager::Release();
}

TEST(MainFrameWithoutSkin, StillDrawsAndCanBeClosed)
{
    PDF_LoadSDK();
    CSkinImageManager::Release();
    CSkinImageManager::Instance()->SetSkinFolder("/nonexistent/Skins/");
    ftest::TestApp app;
    QPointer<CMainFrame> frame = new CMainFrame();
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->resize(900, 600);
    frame->show();
    vtest::ProcessEvents();
    const QImage shot = frame->grab().toImage();
    shot.save(vtest::ShotPath("frame-noskin.png"));
    const CRect close = frame->FindTitleButton(139)->GetRect();
    EXPECT_GE(close.Width(), 32) << "the caption buttons keep their size";
    // The close button draws its glyph and still closes the window.
    EXPECT_GT(InkShare(shot.convertToFormat(QImage::Format_RGB32), close.ToQt()), 0.02);
    QTest::mouseClick(frame, Qt::LeftButton, {}, close.CenterPoint().ToQt());
    vtest::ProcessEvents();
    EXPECT_TRUE(!frame || frame->IsClosed());
    app.m_pMainWnd = nullptr;
    delete frame.data();
    CSkinImageManager::Release();
}

} // namespace
