// Page navigator, spinner and loading indicator, right-panel queries, the folder dialog and the text tile.
#include "ControlTestSupport.h"

#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"
#include "ui/controls/CircleProgress.h"
#include "ui/controls/EscapeKey.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/LoadingAnim.h"
#include "ui/controls/RightPanelView.h"
#include "ui/controls/SelectFolderDlg.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/TextStatic.h"

#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// A page navigator inside a window that records WM_COMMAND. Pages count from 0 in the code and
// from 1 in the number shown, so current 2 appears as "3".
struct Navigator {
    MessageRecorder owner{WM_COMMAND};
    CSelectPagePane* pane = new CSelectPagePane(&owner);
    Navigator(int count, int current)
    {
        // The page count and current page are handed over before Create builds the controls.
        pane->Init(&owner, count, current);
        EXPECT_TRUE(pane->Create(IDD_SELECT_PAGE_PANE, &owner));
        owner.show();
        pane->show();
    }
    // Clicks the button directly, without a mouse event. The id must belong to an icon button,
    // since the cast gives null for other controls.
    void Press(int id) { dynamic_cast<CBrxEdtIconButton*>(pane->GetDlgItem(id))->Click(); }
    bool Enabled(int id) const { return pane->GetDlgItem(id)->isEnabled(); }
    QString Number() const { return pane->GetDlgItemText(IDC_SELECT_PAGE_PANE_PAGE); }
    int Notices() const { return owner.Count(WM_COMMAND); }
};

} // namespace

TEST(SelectPagePane, ButtonsMoveClampEnableAndNotify)
{
    Navigator n(5, 2);
    EXPECT_EQ(n.Number(), QString("3"));
    // Two steps take index 2 to 4, the last of five pages, where Next and Last must go grey.
    n.Press(IDC_SELECT_PAGE_PANE_NEXT);
    n.Press(IDC_SELECT_PAGE_PANE_NEXT);
    EXPECT_EQ(n.pane->GetCurrentPage(), 4);
    EXPECT_FALSE(n.Enabled(IDC_SELECT_PAGE_PANE_NEXT));
    EXPECT_FALSE(n.Enabled(IDC_SELECT_PAGE_PANE_LAST));
    n.Press(IDC_SELECT_PAGE_PANE_FIRST);
    EXPECT_EQ(n.Number(), QString("1"));
    EXPECT_FALSE(n.Enabled(IDC_SELECT_PAGE_PANE_PREV));
    n.Press(IDC_SELECT_PAGE_PANE_LAST);
    EXPECT_EQ(n.Number(), QString("5"));
    // One notice for each of the four presses.
    EXPECT_EQ(n.Notices(), 4);
    EXPECT_EQ(n.owner.Last(WM_COMMAND)->wParam, WPARAM(ID_SELECTPAGE_CHANGED));
}

TEST(SelectPagePane, OnePageAndIgnoredSetPageAndEscape)
{
    // With a single page, none of the four buttons may move away from index 0.
    Navigator n(1, 0);
    n.Press(IDC_SELECT_PAGE_PANE_NEXT);
    n.Press(IDC_SELECT_PAGE_PANE_LAST);
    n.Press(IDC_SELECT_PAGE_PANE_PREV);
    n.Press(IDC_SELECT_PAGE_PANE_FIRST);
    EXPECT_EQ(n.pane->GetCurrentPage(), 0);
    EXPECT_FALSE(n.Enabled(IDC_SELECT_PAGE_PANE_NEXT));

    Navigator m(5, 1);
    // Valid indexes are 0 to 4. SetPage ignores others, whereas a number typed into the field is
    // clamped.
    m.pane->SetPage(5);
    m.pane->SetPage(-1);
    EXPECT_EQ(m.pane->GetCurrentPage(), 1);
    m.pane->SetPage(3);
    EXPECT_EQ(m.Number(), QString("4"));
    EXPECT_EQ(m.Notices(), 0); // SetPage tells nobody
    // A dialog normally closes on Escape; the pane must stay, whether the key lands in the field
    // or on the pane.
    Key(m.pane->GetDlgItem(IDC_SELECT_PAGE_PANE_PAGE), Qt::Key_Escape);
    Key(m.pane, Qt::Key_Escape);
    EXPECT_TRUE(m.pane->isVisible());
}

TEST(SelectPagePane, EnterInThePageFieldGoesToTheTypedPageWithinRange)
{
    Navigator n(5, 0);
    // The typed 12 counts from 1 and lies past the end, so it goes to the last page, index 4. The
    // field is rewritten to "5" and the owner is told once.
    n.pane->SetDlgItemText(IDC_SELECT_PAGE_PANE_PAGE, "12");
    Key(n.pane, Qt::Key_Return);
    EXPECT_EQ(n.pane->GetCurrentPage(), 4);
    EXPECT_EQ(n.Number(), QString("5"));
    EXPECT_EQ(n.Notices(), 1);
}

TEST(Spinners, AnglesAdvanceAndWrap)
{
    // The spinner's picture is the skin's, and none without a skin folder.
    CSkinImageManager::Release();
    // The skin manager is shared by the whole process, so the test first drops what earlier tests
    // may have left in it.
    EXPECT_TRUE(CBrxEdtLoadingAnim(CBrxEdtLoadingAnim::kLoading).GetIconPath().isEmpty());
    CSkinImageManager::Instance()->SetSkinFolder(vtest::BuildDir() + QStringLiteral("/bin/Skins/"));
    CBrxEdtLoadingAnim loading(CBrxEdtLoadingAnim::kLoading);
    // The spinner took its path when it was built, so the path must still be there after the
    // manager has gone.
    CSkinImageManager::Release();
    EXPECT_EQ(loading.GetIconPath(), vtest::BuildDir() + QStringLiteral("/bin/Skins/ProgressCtrl/Loading.pdf"));
    EXPECT_TRUE(loading.HasTimer(CBrxEdtLoadingAnim::kTimerId));
    // Ticks are sent by hand, so the test waits for no real timer. At 10 degrees a tick, 36 make a
    // full turn and the 37th ends at 10.
    for (int i = 0; i < 37; ++i)
        loading.SendMessage(WM_TIMER, CBrxEdtLoadingAnim::kTimerId);
    EXPECT_EQ(loading.GetAngle(), 10);

    CCircleProgressStatic circle;
    EXPECT_EQ(circle.GetText(), QString("0%"));
    circle.StartAnimation();
    EXPECT_TRUE(circle.IsAnimating());
    // At 5 degrees a tick, 71 ticks reach 355 and one more wraps to 0.
    for (int i = 0; i < 71; ++i)
        circle.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(circle.GetAngle(), 355);
    circle.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(circle.GetAngle(), 0);
    circle.StopAnimation();
    EXPECT_FALSE(circle.IsAnimating());
    // Without a spinner picture or a font of its own the control still paints its text: dark
    // pixels in its middle.
    circle.SetText("40%");
    circle.resize(60, 60);
    const QImage shot = circle.grab().toImage();
    // Counts dark pixels in the middle 40 x 20 area, which keeps anything at the control's edge
    // out of the result.
    int dark = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 50; ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10) << "the text \"40%\" is drawn";
}

TEST(RightPanelView, KindsTitlesAndNothingShown)
{
    CBrxEdt_RightPanelView view;
    EXPECT_EQ(CBrxEdt_RightPanelView::KindToIndex(1), 0);
    EXPECT_EQ(CBrxEdt_RightPanelView::KindToIndex(6), 5);
    EXPECT_EQ(CBrxEdt_RightPanelView::KindToIndex(0), -1);
    EXPECT_EQ(CBrxEdt_RightPanelView::KindToIndex(7), -1);
    EXPECT_TRUE(view.GetPanelTitle().isEmpty());
    // The loop goes one past both ends of the valid kinds, 1 to 6.
    for (int kind = 0; kind <= 7; ++kind)
        EXPECT_EQ(view.IsPanelShown(kind), 0);
    // The member holds an index, not a kind: index 3 is kind 4.
    view.m_nCurrentPanel = 3;
    EXPECT_EQ(view.GetPanelTitle(), QString("Find Result"));
    EXPECT_EQ(view.IsPanelShown(4), 1);
}

TEST(SelectFolderDlg, TypedInitialAndBrowsedFolders)
{
    // Answers for the system's folder chooser, which would wait for a user; an empty answer means
    // cancelled.
    struct Dlg : CSelectFolderDlg {
        QString answer;
        QString BrowseForFolder(const QString&, const QString&) override { return answer; }
    };
    EXPECT_EQ(CSelectFolderDlg::WithTrailingSeparator("/tmp/out"), QString("/tmp/out/"));
    EXPECT_EQ(CSelectFolderDlg::WithTrailingSeparator("/tmp/out/"), QString("/tmp/out/"));
    // An empty path stays empty: adding a separator would turn it into the root folder.
    EXPECT_EQ(CSelectFolderDlg::WithTrailingSeparator(""), QString(""));

    Dlg dlg;
    dlg.m_strInitFolder = "/srv/share/";
    QString shown;
    // Registered before DoModal, which does not return until the dialog closes. The initial folder
    // is read before the typed one replaces it.
    WhenModal([&] {
        shown = dlg.GetDlgItemText(IDC_SELECT_FOLDER_PATH);
        dlg.SetDlgItemText(IDC_SELECT_FOLDER_PATH, "/srv/typed");
        Key(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, QString("/srv/share/"));
    EXPECT_EQ(dlg.m_strFolder, QString("/srv/typed/"));

    Dlg browsing;
    browsing.m_strInitFolder = "/srv";
    WhenModal([&] {
        browsing.answer = "";
        browsing.Browse(); // cancelled: the box empties
        EXPECT_TRUE(browsing.GetDlgItemText(IDC_SELECT_FOLDER_PATH).isEmpty());
        browsing.answer = "/home/user/Pictures";
        browsing.Browse();
        // Presses OK as a real button would, with the id in the low word and the click code in the
        // high word.
        browsing.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(browsing.DoModal(), IDOK);
    EXPECT_EQ(browsing.m_strFolder, QString("/home/user/Pictures/"));
}

TEST(EscapeKey, HidesOnlyOnEscape)
{
    MessageRecorder pane({});
    pane.show();
    // The result tells whether the key was used: other keys leave the pane visible and return
    // false.
    EXPECT_FALSE(HideOnEscapeKey(&pane, 'A'));
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(HideOnEscapeKey(&pane, 0x1B));
    EXPECT_FALSE(pane.isVisible());
    // A null pane is allowed and counts as not handled.
    EXPECT_FALSE(HideOnEscapeKey(nullptr, 0x1B));
}

// A tile's description too long for one line wraps at word breaks inside the tile (title and
// description then centred together) instead of being cut at the edge; one that fits stays on its
// line, and one that cannot fit even wrapped is reported.
TEST(TextTile, ALongDescriptionWrapsInsideTheTile)
{
    // The fonts are passed to the tiles by address, so they are declared outside the loop and
    // outlive each tile.
    QFont title(QStringLiteral("DejaVu Sans")), text(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(16);
    title.setBold(true);
    text.setPixelSize(13);
    // Bands of rows with ink: the description's lines (the title is left empty).
    const auto lines = [](const QImage& picture) {
        int bands = 0;
        bool inked = false;
        for (int y = 0; y < picture.height(); ++y) {
            bool row = false;
            // Skips 20 columns on the left and 8 on the right, and stops at the first pixel with
            // ink.
            for (int x = 20; x < picture.width() - 8 && !row; ++x)
                row = qGray(picture.pixel(x, y)) < 235;
            // A band is counted on its first inked row only: ink, ink, blank, ink makes 2.
            bands += row && !inked;
            inked = row;
        }
        return bands;
    };
    // A lines value of 0 skips the picture check, as the text that does not fit is tested by its
    // report alone.
    const struct {
        QString description;
        int height, lines;
        bool fits;
    } cases[] = {
        {QStringLiteral("Show security details"), 60, 1, true},
        {QStringLiteral("Показать сведения о безопасности документа"), 60, 2, true},
        {QStringLiteral("Ограничить редактирование и печать документа, его страниц и комментариев и всего, что в нём"),
         40, 0, false},
    };
    for (const auto& c : cases) {
        CBrxEdtTextStatic tile;
        tile.resize(240, c.height);
        // With all colours passed here white, what falls below the grey limit of 235 is the text.
        tile.SetColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                       RGB(255, 255, 255));
        tile.SetFonts(&title, &text);
        tile.SetTexts(QString(), c.description);
        EXPECT_EQ(tile.DescriptionFits(), c.fits) << c.description.toStdString();
        if (c.lines) {
            EXPECT_EQ(lines(tile.grab().toImage().convertToFormat(QImage::Format_RGB32)), c.lines)
                << c.description.toStdString();
        }
    }
}
