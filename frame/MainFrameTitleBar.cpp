// The main frame's drawn title bar: construction, layout, painting and mouse input.

#include "frame/CaptionButton.h"
#include "frame/ChildFrame.h"
#include "frame/FrameFonts.h"
#include "frame/MainFrame.h"
#include "frame/TitleBarHomeButton.h"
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

struct TitleButtonRow {
    int commandId;
    int tooltipId;
    const char* icon;
};

const TitleButtonRow kCaptionButtons[] = {
    {ID_CAPTION_MINIMIZE, IDS_MINIMIZE, "TitleBar/min.pdf"},
    {ID_CAPTION_MAXIMIZE, IDS_MAXIMIZE, "TitleBar/max.pdf"},
    {ID_CAPTION_CLOSE, IDS_CLOSE, "TitleBar/close.pdf"},
};

const TitleButtonRow kFunctionButtons[] = {
    {ID_ACCOUNT, ID_ACCOUNT, "TitleBar/login.pdf"},
    {ID_MORE_SETTINGS, ID_MORE_SETTINGS, "TitleBar/settings.pdf"},
};

constexpr int HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
              HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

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

void CMainFrame::InitTitleBar()
{
    m_largeTitleFont = MakeFrameFont(26, 400);
    m_smallTitleFont = MakeFrameFont(20, 400);
    CSkinImageManager* skins = CSkinImageManager::Instance();
    if (skins->GetSkinFolder().isEmpty()) {
        CWinApp* app = AfxGetApp();
        const QString dir = app ? app->GetProgramDir() : QCoreApplication::applicationDirPath();
        skins->SetSkinFolder(CSkinImageManager::DefaultSkinFolder(dir));
    }
    const QString folder = skins->GetSkinFolder();
    m_captionHeight = 42;
    m_dragFlag = 0;
    m_frameBackground = skins->GetImage("TitleBar\\FrameBackground.png");

    m_tabBar = std::make_unique<CDocTabBar>();
    m_tabBar->SetHost(this);
    m_tabBar->SetTabSize(300, 36);
    m_tabBar->SetFont(m_largeTitleFont);
    m_tabBar->Init();

    m_logo = RenderPdfIconToBitmap(folder + "TitleBar/logo.pdf", 0, 32, 32);

    m_homeGroup = std::make_unique<CDrawButtonGroup>(this, FALSE);
    auto* home = new CTitleBarHomeButton();
    home->SetTextColor(RGB(255, 255, 255));
    home->SetHoverTextColor(RGB(202, 202, 202));
    home->SetCheckedTextColor(RGB(22, 22, 22));
    home->SetBkColor(RGB(217, 237, 253));
    home->SetFont(m_largeTitleFont);
    const QString homeText = LoadUiText(IDS_HOME), noTip;
    home->Create(&homeText, &noTip, CRect(), this, this, QString(), ID_HOME);
    home->SetCheck(TRUE);
    m_homeGroup->Add(home);

    m_functionGroup = std::make_unique<CDrawButtonGroup>(this, FALSE);
    m_functionGroup->SetSpacing(8);
    for (const TitleButtonRow& row : kFunctionButtons) {
        auto* b = new CDrawButton();
        b->SetTextColor(RGB(88, 246, 177));
        b->SetHoverTextColor(RGB(88, 246, 177));
        b->SetIconSize(24, 24);
        b->SetFont(m_smallTitleFont);
        QString label;
        if (row.commandId == ID_MORE_SETTINGS) {
            b->SetMenuId(IDR_MORE_SETTINGS);
            b->HideMenuItem(ID_FEEDBACK);
            b->SetTitleBarFlag(TRUE);
        }
        if (row.commandId == ID_ACCOUNT) {
            const QString name = m_links.accountName ? m_links.accountName() : QString();
            label = name.isEmpty() ? LoadUiText(IDS_SIGN_IN) : name;
        }
        const QString tip = LoadUiText(UINT(row.tooltipId));
        b->Create(&label, &tip, CRect(), this, this, folder + row.icon, row.commandId);
        m_functionGroup->Add(b);
    }

    m_captionGroup = std::make_unique<CDrawButtonGroup>(this, FALSE);
    m_captionGroup->SetSpacing(18);
    for (const TitleButtonRow& row : kCaptionButtons) {
        auto* b = new CCaptionButton();
        b->SetIconSize(32, 32);
        const QString empty, tip = LoadUiText(UINT(row.tooltipId));
        b->Create(&empty, &tip, CRect(), this, this, folder + row.icon, row.commandId);
        m_captionGroup->Add(b);
    }
}

void CMainFrame::PlaceFunctionGroup()
{
    m_functionGroup->SetOrigin(CPoint(0, 0));
    m_functionGroup->Layout();
    const CRect f = m_functionGroup->GetRect();
    const CRect c = m_captionGroup->GetRect();
    m_functionGroup->Offset(c.left - f.right - 24, c.top + c.Height() / 2 - f.Height() / 2 - f.top + 2);
    m_functionGroup->Inflate(0, 2);
}

void CMainFrame::LayoutTitleBar(UINT type, int cx, int cy)
{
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
    if (cx <= 0 || !m_homeGroup)
        return;
    const CSize logo = LogicalSize(m_logo);
    m_logoRect = CRect(24, 8, 24 + (logo.cx ? logo.cx : 32), 8 + (logo.cy ? logo.cy : 32));

    m_homeGroup->SetOrigin(CPoint(m_logoRect.right + 6, 8));
    m_homeGroup->Layout();
    CRect r = m_homeGroup->GetRect();
    // The Home button runs down to the bottom of the title bar, where the tool pane joins it.
    const int e = m_captionHeight - r.bottom;
    r.bottom += e;
    if (CDrawButton* home = m_homeGroup->GetAt(0)) {
        CRect hr = home->GetRect();
        hr.bottom += e;
        home->SetRect(hr);
    }
    m_homeGroup->SetRect(r, TRUE);

    m_captionGroup->SetOrigin(CPoint(0, 0));
    m_captionGroup->Layout();
    const CRect c = m_captionGroup->GetRect();
    m_captionGroup->Offset(width() - c.right - 20, (42 - c.Height()) / 2);

    PlaceFunctionGroup();

    // In a narrow window the account and settings buttons give way so that the tabs' overflow
    // button and the caption buttons keep their room.
    const int left = m_homeGroup->GetRect().right + 1;
    const int tabSpace = m_functionGroup->GetRect().left - 40 - left;
    m_functionGroup->SetVisible(tabSpace >= CDocTabBar::kMinTabWidth + 80);
    const int right =
        m_functionGroup->IsVisible() ? m_functionGroup->GetRect().left - 40 : m_captionGroup->GetRect().left - 24;
    m_tabBar->SetRect(left, 6, std::max(0, right - left), 36);
    if (m_tabBar->GetCount() > 0)
        m_tabBar->Layout();
    UpdateRebarJoin();
    if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)
        PaintTitleBar();
}

void CMainFrame::PaintTitleBar()
{
    // The whole title bar and border area is repainted at once; the document area is covered
    // by the child windows and never touched.
    update(QRegion(rect()).subtracted(m_clientArea ? QRegion(m_clientArea->geometry()) : QRegion()));
}

void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    const int W = width(), H = height(), b = m_borderWidth, h = m_fullScreen ? 0 : m_captionHeight;
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_frameBackground && !m_frameBackground->isNull()) {
        const QImage& img = *m_frameBackground;
        const int iw = img.width(), ih = img.height();
        if (b > 0) {
            p->drawImage(QRect(0, H - b, W, b), img, QRect(42, ih - b, b, b));
            p->drawImage(QRect(W - h, H - h, h, h), img, QRect(iw - h, ih - h, h, h));
            p->drawImage(QRect(0, H - h, h, h), img, QRect(0, ih - h, h, h));
            p->drawImage(QRect(0, h, b, H - 2 * h), img, QRect(0, h, b, b));
            p->drawImage(QRect(W - b, h, b, H - 2 * h), img, QRect(iw - b, h, b, b));
        }
        if (h > 0) {
            p->drawImage(QRect(0, 0, W, h), img, QRect(50, 0, 5, h));
            p->drawImage(QPoint(0, 0), img, QRect(0, 0, 50, h));
            p->drawImage(QPoint(W - 50, 0), img, QRect(iw - 50, 0, 50, h));
        }
    } else {
        // Without the skin picture the frame still shows its buttons, or it could not be closed.
        p->fillRect(rect(), QColor(16, 17, 21));
    }
    if (h == 0)
        return;
    if (!m_logo.isNull())
        dc.DrawImage(m_logoRect.left, m_logoRect.top, m_logo);
    p->setRenderHint(QPainter::Antialiasing, true);
    m_homeGroup->Draw(&dc);
    m_functionGroup->Draw(&dc);
    m_captionGroup->Draw(&dc);
    m_tabBar->Draw(&dc);
    if (!m_separatorLoaded) {
        m_separatorLoaded = true;
        m_separator = RenderIconToBitmap("TitleBar\\sep.pdf", 24, 24);
    }
    if (!m_separator.isNull() && m_functionGroup->IsVisible()) {
        const CRect f = m_functionGroup->GetRect(), c = m_captionGroup->GetRect();
        const CSize s = LogicalSize(m_separator);
        dc.DrawImage(f.right + (c.left - f.right - s.cx) / 2, f.top + (f.Height() - s.cy) / 2, m_separator);
    }
}

CDrawButton* CMainFrame::FindTitleButton(int commandId) const
{
    for (CDrawButtonGroup* g : {m_homeGroup.get(), m_functionGroup.get(), m_captionGroup.get()})
        if (g)
            if (CDrawButton* b = g->FindById(commandId))
                return b;
    return nullptr;
}

int CMainFrame::HitTestTitleButtons(CPoint pt, CRect* rc) const
{
    if (m_fullScreen)
        return -1;
    for (CDrawButtonGroup* g : {m_homeGroup.get(), m_functionGroup.get(), m_captionGroup.get()}) {
        if (!g || !g->IsVisible() || !g->GetRect().PtInRect(pt))
            continue;
        if (CDrawButton* b = g->HitTest(pt)) {
            if (rc)
                *rc = b->GetRect();
            return b->GetId();
        }
    }
    return -1;
}

int CMainFrame::NonClientHitTest(CPoint pt) const
{
    const int W = width(), H = height();
    const int grip = std::max(m_borderWidth, 4);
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
    if (m_tabBar) {
        if (m_tabBar->GetRect().PtInRect(pt))
            m_tabBar->OnMouseMove(pt);
        else
            m_tabBar->ClearHover();
    }
    const int id = HitTestTitleButtons(pt, nullptr);
    const int old = m_hotButton ? m_hotButton->GetId() : -1;
    if (id != old) {
        if (m_hotButton)
            m_hotButton->OnMouseLeave();
        m_hotButton = id >= 0 ? FindTitleButton(id) : nullptr;
        if (m_hotButton && !m_hotButton->IsChecked())
            m_hotButton->OnMouseEnter();
        PaintTitleBar();
    }
    if (m_dragFlag)
        PaintTitleBar();
}

void CMainFrame::OnMouseLeave()
{
    if (m_tabBar)
        m_tabBar->ClearHover();
    if (m_hotButton) {
        m_hotButton->OnMouseLeave();
        m_hotButton = nullptr;
        PaintTitleBar();
    }
    m_dragFlag = 0;
}

void CMainFrame::OnLButtonDown(UINT, CPoint pt)
{
    const int id = HitTestTitleButtons(pt, nullptr);
    if (id >= 0) {
        CDrawButton* b = FindTitleButton(id);
        b->OnLButtonDown(pt);
        PaintTitleBar();
        if (id != ID_HOME)
            return;
        // Home acts on the press.
        b->OnLButtonUp(pt);
        return;
    }
    if (m_tabBar && m_tabBar->GetRect().PtInRect(pt)) {
        const bool onClose = m_tabBar->IsOnCloseIcon(pt);
        const bool onTab = [&] {
            for (int i = 0; i < m_tabBar->GetCount(); ++i)
                if (m_tabBar->GetAt(i)->GetRect().PtInRect(pt))
                    return true;
            return (m_tabBar->GetAddButton() && m_tabBar->GetAddButton()->GetRect().PtInRect(pt)) ||
                   m_tabBar->GetMoreRect().PtInRect(pt);
        }();
        m_tabBar->OnClick(pt, FALSE);
        PaintTitleBar();
        if (onClose || onTab)
            return;
    }
    const int hit = NonClientHitTest(pt);
    QWindow* win = windowHandle();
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
        if (!m_tabBar) {
            m_dragFlag = 0;
            return;
        }
        if (!m_tabBar->GetRect().PtInRect(pt))
            return;
        m_tabBar->OnClick(pt, TRUE);
        if (m_tabBar->GetCount() == 0 && !m_homeShown) {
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

void CMainFrame::OnLButtonDblClk(UINT, CPoint pt)
{
    const int id = HitTestTitleButtons(pt, nullptr);
    if (id >= 0) {
        FindTitleButton(id)->OnLButtonDown(pt);
    } else if (pt.y >= 0 && pt.y < m_captionHeight && !m_fullScreen &&
               !(m_tabBar && m_tabBar->GetRect().PtInRect(pt) && m_tabBar->GetActiveTab() && [&] {
                   for (int i = 0; i < m_tabBar->GetCount(); ++i)
                       if (m_tabBar->GetAt(i)->GetRect().PtInRect(pt))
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
    if (m_tabBar && m_tabBar->GetRect().PtInRect(pt))
        m_tabBar->OnRightClick(this, pt);
}

bool CMainFrame::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        CRect rc;
        const int id = HitTestTitleButtons(CPoint(help->pos()), &rc);
        CDrawButton* b = id >= 0 ? FindTitleButton(id) : nullptr;
        if (b && !b->GetTooltip().isEmpty()) {
            QToolTip::showText(help->globalPos(), b->GetTooltip(), this, rc.ToQt());
            return true;
        }
        // A narrow tab shows its whole title as a tip.
        for (int i = 0; m_tabBar && i < m_tabBar->GetCount(); ++i) {
            const CDocTabItem* tab = m_tabBar->GetAt(i);
            if (tab->GetRect().PtInRect(CPoint(help->pos()))) {
                QToolTip::showText(help->globalPos(), tab->GetTitle(), this, tab->GetRect().ToQt());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return CWnd::event(e);
}

void CMainFrame::UpdateAccountButton(const QString& text)
{
    CDrawButton* b = m_functionGroup ? m_functionGroup->FindById(ID_ACCOUNT) : nullptr;
    if (!b)
        return;
    b->SetText(text.isEmpty() ? LoadUiText(IDS_SIGN_IN) : text);
    PlaceFunctionGroup();
    PaintTitleBar();
}

void CMainFrame::SetAccountButtonText(const QString& text)
{
    CDrawButton* b = m_functionGroup ? m_functionGroup->FindById(ID_ACCOUNT) : nullptr;
    if (!b)
        return;
    int before = 0, after = 0, th = 0;
    b->CalcTextSize(&before, &th);
    b->SetText(text);
    b->CalcTextSize(&after, &th);
    const int g = after - before;
    if (g > 10 && m_tabBar) {
        bool widen = true;
        if (m_tabBar->GetCount() > 0) {
            int lastRight = 0;
            for (int i = 0; i < m_tabBar->GetCount(); ++i)
                lastRight = std::max(lastRight, m_tabBar->GetAt(i)->GetRect().right);
            if (m_functionGroup->GetRect().left - g < lastRight) {
                m_functionGroup->SetVisible(FALSE);
                widen = false;
            }
        }
        if (widen) {
            const CRect account = b->GetRect();
            for (int i = 0; i < m_functionGroup->GetCount(); ++i) {
                CDrawButton* item = m_functionGroup->GetAt(i);
                CRect r = item->GetRect();
                if (item == b)
                    r.left -= g;
                else if (r.right <= account.left)
                    r.OffsetRect(-g, 0);
                else
                    continue;
                item->SetRect(r);
            }
            CRect gr = m_functionGroup->GetRect();
            gr.left -= g;
            m_functionGroup->SetRect(gr, FALSE);
        }
    }
    PaintTitleBar();
}

void CMainFrame::OnAccountLoggedOut()
{
    UpdateAccountButton(LoadUiText(IDS_SIGN_IN));
    if (m_links.clearCloudList)
        m_links.clearCloudList();
}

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
    CPoint screen = pt;
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
}
