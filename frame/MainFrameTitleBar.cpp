// The main frame's drawn title bar: construction, layout, painting and mouse input.

#include "frame/ChildFrame.h"
#include "frame/FrameFonts.h"
#include "frame/MainFrame.h"
#include "frame/StretchedPicture.h"
#include "frame/TitleBar.h"
#include "platform/Menu.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"
#include "ui/SkinImage.h"
#include "ui/UiText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QWindow>

namespace {

// Hit-test codes with the values Windows gives them. The borders and corners run without a gap
// from HTLEFT (10) to HTBOTTOMRIGHT (17), and OnLButtonDown relies on that range to recognise a
// resize.
constexpr int HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
              HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

// The edges that a system resize moves for a hit code: one for a border, two for a corner, none
// for any other code.
Qt::Edges EdgesOf(int hit)
{
    switch (hit) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Opposite corners share a cursor because they are dragged along the same diagonal. Codes that are
// no border get the arrow, which also restores it once the pointer leaves a border.
Qt::CursorShape CursorOf(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

// Creates the title bar object. Until then m_titleBar is null, which layout, hit testing and the
// mouse handlers check before they use it.
void CMainFrame::InitTitleBar()
{
    m_captionHeight = 42;
    m_dragFlag = 0;
    // The skin folder is known before the first picture is read from it.
    CSkinImageManager* skins = CSkinImageManager::Instance();
    if (skins->GetSkinFolder().isEmpty()) {
        CWinApp* app = AfxGetApp();
        // Without an application object the folder is worked out from the executable's own
        // directory.
        const QString dir = app ? app->GetProgramDir() : QCoreApplication::applicationDirPath();
        skins->SetSkinFolder(CSkinImageManager::DefaultSkinFolder(dir));
    }
    m_frameBackground = CSkinImageManager::Instance()->GetImage("TitleBar\\FrameBackground.png");
    m_titleBar = std::make_unique<CTitleBar>(this);
    // The account callback is optional. Without it the name is empty, and CTitleBar::Create labels
    // the account button with the sign-in text instead.
    m_titleBar->Create(m_links.accountName ? m_links.accountName() : QString());
}

void CMainFrame::LayoutTitleBar(UINT type, int cx, int cy)
{
    // Each top corner loses three pixels: (0,0), (1,0) and (0,1) on the left, and their mirror
    // images on the right. The bottom corners stay square. A minimized window keeps the mask it
    // had.
    if (type != SIZE_MINIMIZED) {
        // Rounded corners while the window floats; square when it fills the screen.
        // (Platforms without window shapes, the headless one included, get square corners.)
        if (isMaximized() || isFullScreen() || !isWindow() || QGuiApplication::platformName() == "offscreen")
            clearMask();
        else
            setMask(QRegion(0, 0, width(), height())
                        .subtracted(QRegion(0, 0, 2, 1))
                        .subtracted(QRegion(0, 0, 1, 2))
                        .subtracted(QRegion(width() - 2, 0, 2, 1))
                        .subtracted(QRegion(width() - 1, 0, 1, 2)));
    }
    // Zero width, or a resize that arrives before InitTitleBar, leaves nothing to place.
    if (cx <= 0 || !m_titleBar)
        return;
    m_titleBar->Layout(width(), m_captionHeight);
    UpdateRebarJoin();
    if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)
        PaintTitleBar();
}

// Refreshes the window's title and queues a repaint. The drawing itself happens later, in OnPaint,
// so callers change the button or tab state first and then call this.
void CMainFrame::PaintTitleBar()
{
    // What the window system shows (task switcher, screen reader) names the document in view.
    const QString app =
        LoadUiText(AFX_IDS_APP_TITLE).isEmpty() ? QStringLiteral("Kestrionex") : LoadUiText(AFX_IDS_APP_TITLE);
    QString document;
    // While Home is shown, or with no active child, the title is the application's name alone;
    // otherwise the document's title and a dash come before it.
    if (!m_homeShown && m_activeChild)
        m_activeChild->GetDocumentTitle(&document);
    const QString title = document.isEmpty() ? app : document + QStringLiteral(" - ") + app;
    // This runs on many mouse events, so the window system hears of the title only when it really
    // changed.
    if (windowTitle() != title)
        setWindowTitle(title);
    // The whole title bar and border area is repainted at once; the document area is covered
    // by the child windows and never touched.
    update(QRegion(rect()).subtracted(m_clientArea ? QRegion(m_clientArea->geometry()) : QRegion()));
}

// Builds the frame from pieces of one skin picture: edges and corners first, then the caption
// strip, and the title bar's contents on top. Later pieces cover earlier ones, so the order
// matters.
void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    // In full screen h is 0: the corner pieces and the caption strip shrink to nothing, and the
    // side borders run the whole height.
    const int W = width(), H = height(), b = m_borderWidth, h = m_fullScreen ? 0 : m_captionHeight;
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_frameBackground && !m_frameBackground->isNull()) {
        const QImage& img = *m_frameBackground;
        const int iw = img.width(), ih = img.height();
        if (b > 0) {
            // The bottom edge is a b by b patch of the picture, taken from x = 42 and stretched
            // across the whole width. The two corner squares of side h are then drawn over its
            // ends at their own size.
            DrawStretchedPicture(*p, QRect(0, H - b, W, b), img, QRect(42, ih - b, b, b));
            DrawStretchedPicture(*p, QRect(W - h, H - h, h, h), img, QRect(iw - h, ih - h, h, h));
            DrawStretchedPicture(*p, QRect(0, H - h, h, h), img, QRect(0, ih - h, h, h));
            // The sides fill what lies between the caption and the bottom corners. With H = 800
            // and h = 42 they start at 42 and are 716 high, ending at 758. Their source patch lies
            // just below the picture's own caption.
            DrawStretchedPicture(*p, QRect(0, h, b, H - 2 * h), img, QRect(0, h, b, b));
            DrawStretchedPicture(*p, QRect(W - b, h, b, H - 2 * h), img, QRect(iw - b, h, b, b));
        }
        if (h > 0) {
            // A sample 5 pixels wide is stretched over the full width, then the 50 pixel end
            // pieces are laid over it unscaled. Drawn the other way round, the strip would hide
            // the ends.
            DrawStretchedPicture(*p, QRect(0, 0, W, h), img, QRect(50, 0, 5, h));
            p->drawImage(QPoint(0, 0), img, QRect(0, 0, 50, h));
            p->drawImage(QPoint(W - 50, 0), img, QRect(iw - 50, 0, 50, h));
        }
    } else {
        // Without the skin picture the frame still shows its buttons, or it could not be closed.
        p->fillRect(rect(), QColor(16, 17, 21));
    }
    if (h == 0)
        return;
    m_titleBar->Draw(&dc);
}

CDrawButton* CMainFrame::FindTitleButton(int commandId) const
{
    return m_titleBar ? m_titleBar->FindButton(commandId) : nullptr;
}

// Gives the command id of the button under pt, or -1. Full screen gives -1 at once because the
// title bar is not drawn there. A caller that needs no rectangle passes null for rc.
int CMainFrame::HitTestTitleButtons(CPoint pt, CRect* rc) const
{
    if (m_fullScreen || !m_titleBar)
        return -1;
    return m_titleBar->HitTestButtons(pt, rc);
}

// Sorts a client point into border, corner, caption or content. Buttons and tabs within the
// caption still give HTCAPTION, so OnLButtonDown tests those first.
int CMainFrame::NonClientHitTest(CPoint pt) const
{
    const int W = width(), H = height();
    // The grip is at least 4 pixels, so that a thin border can still be caught. With a border of 1
    // in a window 1000 by 700, (2,2) is the top left corner, (2,300) the left edge and (500,20)
    // the caption.
    const int grip = std::max(m_borderWidth, 4);
    // A maximized or full-screen window has no resize borders. Corners are tested before edges,
    // since a corner point also meets the tests of both its edges.
    if (!isMaximized() && !m_fullScreen) {
        const bool left = pt.x < grip, right = pt.x >= W - grip, top = pt.y < grip, bottom = pt.y >= H - grip;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if (!m_fullScreen && pt.y < m_captionHeight)
        return HTCAPTION;
    return HTCLIENT;
}

void CMainFrame::OnMouseMove(UINT flags, CPoint pt)
{
    const int hit = NonClientHitTest(pt);
    setCursor(CursorOf(hit));
    if (TabBar()) {
        // The tab bar is drawn inside the frame, so it learns that the pointer has left it only
        // from this call.
        if (TabBar()->GetRect().PtInRect(pt))
            TabBar()->OnMouseMove(pt);
        else
            TabBar()->ClearHover();
    }
    // SetHotButton returns true only when the hot button changed, which spares a repaint for moves
    // within one button.
    if (m_titleBar && m_titleBar->SetHotButton(HitTestTitleButtons(pt, nullptr)))
        PaintTitleBar();
    // The flag is set when OnLButtonDown starts a move or resize; while it is set, each mouse move
    // repaints the title bar.
    if (m_dragFlag)
        PaintTitleBar();
}

void CMainFrame::OnMouseLeave()
{
    if (TabBar())
        TabBar()->ClearHover();
    if (m_titleBar && m_titleBar->SetHotButton(-1))
        PaintTitleBar();
    m_dragFlag = 0;
}

// Offers the press to the buttons first, then to the tab bar, and last to the caption and borders.
// The first two lie inside the caption area, so any other order would drag the window instead.
void CMainFrame::OnLButtonDown(UINT, CPoint pt)
{
    const int id = HitTestTitleButtons(pt, nullptr);
    if (id >= 0) {
        CDrawButton* b = FindTitleButton(id);
        b->OnLButtonDown(pt);
        PaintTitleBar();
        // The other buttons act on release, in OnLButtonUp.
        if (id != ID_HOME)
            return;
        // Home acts on the press.
        b->OnLButtonUp(pt);
        // Home has had its release here, and OnLButtonUp skips ID_HOME so that one click does not
        // run it twice.
        return;
    }
    if (TabBar() && TabBar()->GetRect().PtInRect(pt)) {
        // Both answers are taken before the tab bar handles the press, so they describe the tabs
        // as they were when pressed.
        const bool onClose = TabBar()->IsOnCloseIcon(pt);
        const bool onTab = [&] {
            for (int i = 0; i < TabBar()->GetCount(); ++i)
                if (TabBar()->GetAt(i)->GetRect().PtInRect(pt))
                    return true;
            return (TabBar()->GetAddButton() && TabBar()->GetAddButton()->GetRect().PtInRect(pt)) ||
                   TabBar()->GetMoreRect().PtInRect(pt);
        }();
        TabBar()->OnClick(pt, FALSE);
        PaintTitleBar();
        // A press on the empty part of the tab bar goes on to the code below and drags the window
        // like the rest of the caption.
        if (onClose || onTab)
            return;
    }
    const int hit = NonClientHitTest(pt);
    QWindow* win = windowHandle();
    // Qt gives no window handle until the native window exists, and without one no move or resize
    // can start.
    if (!win)
        return;
    if (hit == HTCAPTION) {
        m_dragFlag = 1;
        win->startSystemMove();
    } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        m_dragFlag = 1;
        win->startSystemResize(EdgesOf(hit));
    }
}

void CMainFrame::OnLButtonUp(UINT, CPoint pt)
{
    const int id = HitTestTitleButtons(pt, nullptr);
    if (id < 0) {
        if (!TabBar()) {
            m_dragFlag = 0;
            return;
        }
        if (!TabBar()->GetRect().PtInRect(pt))
            return;
        TabBar()->OnClick(pt, TRUE);
        // The click may have closed the last tab. The tool pane's target is then cleared before
        // the frame goes to Home.
        if (TabBar()->GetCount() == 0 && !m_homeShown) {
            SetToolPaneTarget(nullptr);
            OnHome();
        }
        PaintTitleBar();
        m_dragFlag = 0;
        return;
    }
    CDrawButton* b = FindTitleButton(id);
    switch (id) {
    case ID_CAPTION_MINIMIZE:
        // The window is about to move from under the pointer, so the button drops its hover look
        // first.
        b->OnMouseLeave();
        showMinimized();
        break;
    case ID_CAPTION_MAXIMIZE:
        b->OnMouseLeave();
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        break;
    case ID_CAPTION_CLOSE:
        m_dragFlag = 0;
        b->OnMouseLeave();
        // Posting lets this handler finish before the frame deals with the close.
        PostMessage(WM_CLOSE, 0, 0);
        return;
    default:
        if (id != ID_HOME)
            b->OnLButtonUp(pt);
        PaintTitleBar();
        break;
    }
    m_dragFlag = 0;
}

// The second press of a quick double click arrives here, not in OnLButtonDown. Over a button it is
// passed on as an ordinary press, and its release comes through OnLButtonUp. Elsewhere in the
// caption it toggles between maximized and normal, except on a tab while one is active; the empty
// part of the tab bar counts as caption.
void CMainFrame::OnLButtonDblClk(UINT, CPoint pt)
{
    const int id = HitTestTitleButtons(pt, nullptr);
    if (id >= 0) {
        FindTitleButton(id)->OnLButtonDown(pt);
    } else if (pt.y >= 0 && pt.y < m_captionHeight && !m_fullScreen &&
               !(TabBar() && TabBar()->GetRect().PtInRect(pt) && TabBar()->GetActiveTab() && [&] {
                   for (int i = 0; i < TabBar()->GetCount(); ++i)
                       if (TabBar()->GetAt(i)->GetRect().PtInRect(pt))
                           return true;
                   return false;
               }())) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    }
    PaintTitleBar();
}

void CMainFrame::OnRButtonDown(UINT, CPoint pt)
{
    if (TabBar() && TabBar()->GetRect().PtInRect(pt))
        TabBar()->OnRightClick(this, pt);
}

bool CMainFrame::event(QEvent* e)
{
    // Tip requests end here even where there is nothing to show: an old tip is hidden, and the
    // base class does not see the event.
    if (e->type() == QEvent::ToolTip) {
        if (m_titleBar && m_titleBar->ShowToolTip(static_cast<QHelpEvent*>(e)))
            return true;
        QToolTip::hideText();
        return true;
    }
    return CWnd::event(e);
}

// Changes the label and places the function buttons afresh against the caption buttons.
// SetAccountButtonText instead adjusts the present rectangles and may hide the group to spare the
// tabs.
void CMainFrame::UpdateAccountButton(const QString& text)
{
    if (!m_titleBar)
        return;
    m_titleBar->UpdateAccountButton(text);
    PaintTitleBar();
}

void CMainFrame::SetAccountButtonText(const QString& text)
{
    if (!m_titleBar)
        return;
    m_titleBar->SetAccountButtonText(text);
    PaintTitleBar();
}

void CMainFrame::OnAccountLoggedOut()
{
    UpdateAccountButton(LoadUiText(IDS_SIGN_IN));
    if (m_links.clearCloudList)
        m_links.clearCloudList();
}

// Opens the new-tab menu under the add button. Entries are deleted from the highest position down
// because each deletion moves the later ones up: deleting 3 first would turn the old 4 into 3, and
// the next deletion would hit the wrong entry.
void CMainFrame::ShowNewFileMenu(const CRect& addButtonRect)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_NEW_TAB))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // Word, PowerPoint and Excel and the separator after them are not offered.
    for (int pos : {6, 5, 4, 3})
        popup->DeleteMenu(UINT(pos), MF_BYPOSITION);
    // A copy is converted, since ClientToScreen changes the rectangle in place and the caller's
    // must stay in client coordinates.
    CRect rc = addButtonRect;
    ClientToScreen(&rc);
    popup->TrackPopupMenu(TPM_LEFTALIGN, rc.left, rc.bottom, this);
}

void CMainFrame::ShowTabMenu(CPoint pt)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TAB_CONTEXT))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The tab bar works in client coordinates, while the popup is placed in screen coordinates.
    CPoint screen = pt;
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
}
