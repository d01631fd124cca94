/*
 * Lays out, paints and hit-tests the document tabs and turns mouse input into activating or
 * closing documents. Layout gives the tabs in the shown range their rectangles and places the
 * overflow and add buttons after them. Draw then works out the close icon rectangles, so hit tests
 * on close icons rely on the last paint. Which tab is active is kept as a state on the tabs
 * themselves, with no separate index. Activating a tab ends in calls to the host, which shows the
 * child frame; closing sends WM_CLOSE to the child and reads its answer from the tab's close flag.
 */
#include "frame/DocTabBar.h"

#include "frame/ChildFrame.h"
#include "frame/MainFrame.h"
#include "frame/TitleBarHomeButton.h"
#include "platform/Menu.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"
#include "ui/UiText.h"
#include "ui/controls/SkinIcons.h"

#include <QMenu>
#include <QPainterPath>

namespace {
// Layout takes this width plus a gap of 2 off the room for tabs once they no longer all fit.
constexpr int kMoreWidth = 28;

// A tab without a child frame gets the home caption. For a document the last extension is cut:
// report.v2.pdf becomes report.v2, while .pdf stays whole because the dot must lie past position
// 0.
QString TitleOf(CChildFrame* child)
{
    if (!child)
        return LoadUiText(IDS_HOME);
    QString title;
    child->GetDocumentTitle(&title);
    const int dot = title.lastIndexOf('.');
    return dot > 0 ? title.left(dot) : title;
}
} // namespace

// The child decides whether it goes. The tab does not remove itself; CloseTab looks at the outcome
// once SendMessage has returned.
void CDocTabItem::Close()
{
    if (m_child)
        m_child->SendMessage(WM_CLOSE, 0, 0);
}

// Layout gives tabs outside the shown range an empty rectangle, and those are skipped here before
// their close rectangle is touched.
void CDocTabItem::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (!p || m_rect.IsRectEmpty())
        return;
    const CRect& r = m_rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (m_state == kActive) {
        const QPainterPath path = ActiveTabPath(r);
        p->fillPath(path, QColor(217, 237, 253));
        p->strokePath(path, QPen(Qt::white, 1.0));
    } else {
        // The larger shape shows as a dark frame 2 pixels wide around the inner fill.
        QPainterPath outer, inner;
        outer.addRoundedRect(r.ToQtF(), 2, 2);
        CRect in = r;
        in.DeflateRect(2, 2);
        inner.addRoundedRect(in.ToQtF(), 2, 2);
        p->fillPath(outer, QColor(14, 14, 14));
        p->fillPath(inner, m_state == kHot ? QColor(0, 0, 0) : QColor(40, 40, 40));
    }
    p->restore();

    CRect text(r.left + 9, r.top + 1, r.right - 8, r.bottom);
    // The state doubles as the index into the icon array, so kNormal, kHot and kActive must stay
    // 0, 1 and 2, in the order of the loaded icon pages.
    const QImage* icon = m_icons ? &m_icons[m_state] : nullptr;
    if (icon && !icon->isNull()) {
        const CSize is = LogicalSize(*icon);
        // For a tab from 140 to 440 and an icon 12 wide, the close box runs from 420 to 432 and
        // the title must end at 419. The mouse methods test against this rectangle.
        m_closeRect = CRect(text.right - is.cx, text.top + (text.Height() - is.cy) / 2, text.right,
                            text.top + (text.Height() - is.cy) / 2 + is.cy);
        dc->DrawImage(m_closeRect.left, m_closeRect.top, *icon);
        text.right = m_closeRect.left - 1;
    } else {
        m_closeRect.SetRectEmpty();
    }
    p->save();
    p->setFont(m_font);
    p->setPen(m_state == kActive ? QColor(Qt::black) : QColor(Qt::white));
    const QString shown = QFontMetrics(m_font).elidedText(m_title, Qt::ElideRight, std::max(0, text.Width()));
    p->drawText(text.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    p->restore();
    // The red box reaches 4 pixels past the icon on each side and covers the one drawn above, so
    // an icon is drawn again on top: the fourth image, or the state's own when that one is null.
    if (icon && !icon->isNull() && m_closeHover) {
        CRect hover = m_closeRect;
        hover.InflateRect(4, 4);
        QPainterPath box;
        box.addRoundedRect(hover.ToQtF(), 2, 2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->fillPath(box, QColor(255, 0, 0));
        p->restore();
        const QImage& over = m_icons[3].isNull() ? *icon : m_icons[3];
        dc->DrawImage(m_closeRect.left, m_closeRect.top, over);
    }
}

// ---------------------------------------------------------------------------------------------

CDocTabBar::CDocTabBar() = default;
CDocTabBar::~CDocTabBar() = default;

// SetHost has to come first, since the add button is created on m_host. When the icons fail to
// load all four are emptied, and the tabs then draw without a close icon and have an empty close
// rectangle.
void CDocTabBar::Init()
{
    // One close icon per tab look: normal, hot, active, and over the red hover box.
    if (!LoadPdfIconPages(SkinPath(QStringLiteral("TitleBar/Tabbar/Tab_Close.pdf")), 12, 12, 4, m_closeIcons))
        for (QImage& i : m_closeIcons)
            i = QImage();
    m_addButton = std::make_unique<CDrawButton>();
    m_addButton->SetIconSize(26, 26);
    const QString empty;
    m_addButton->Create(&empty, &empty, CRect(), m_host, m_host,
                        SkinPath(QStringLiteral("TitleBar/Tabbar/Tab_AddBtn.pdf")), -1);
}

// Stores the numbers only; the tabs move when Layout runs next.
void CDocTabBar::SetRect(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_barRect = CRect(left, top, left + width, top + 42);
}

// Returns null outside the range, so the -1 of IndexOf can be passed straight in.
CDocTabItem* CDocTabBar::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_tabs[size_t(index)].get() : nullptr;
}

int CDocTabBar::IndexOf(const CChildFrame* child) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_tabs[size_t(i)]->GetChild() == child)
            return i;
    return -1;
}

// The new tab goes to the end and becomes the active one, and the tab active before it falls back
// to normal. Only the bar changes here; bringing the child to the front is left to the host.
void CDocTabBar::AddTab(CChildFrame* child)
{
    auto tab = std::make_unique<CDocTabItem>();
    tab->SetFont(m_font);
    tab->SetChild(child);
    tab->SetState(CDocTabItem::kActive);
    tab->SetCloseIcons(m_closeIcons);
    tab->SetTitle(TitleOf(child));
    for (auto& t : m_tabs)
        if (t->GetState() == CDocTabItem::kActive) {
            t->SetState(CDocTabItem::kNormal);
            break;
        }
    m_tabs.push_back(std::move(tab));
    EnsureVisible(GetCount() - 1);
    Layout();
}

// Scrolls no further than needed: with m_first 0 and 14 tabs shown, index 16 moves m_first to 3,
// so tabs 3 to 16 show. m_visible comes from the last Layout, which is why Layout calls this again
// after counting anew.
void CDocTabBar::EnsureVisible(int index)
{
    if (index < m_first)
        m_first = index;
    else if (m_visible > 0 && index >= m_first + m_visible)
        m_first = index - m_visible + 1;
    m_first = std::clamp(m_first, 0, std::max(0, GetCount() - 1));
}

// Without tabs nothing is moved; OnClick and Draw leave the add button out in that case.
void CDocTabBar::Layout()
{
    if (m_tabs.empty())
        return;
    int addW = 24;
    if (m_addButton) {
        int w = 0, h = 0;
        m_addButton->CalcSize(&w, &h, FALSE);
        addW = w + 2;
    }
    const int n = GetCount();
    int available = m_width - addW;
    // Between n tabs lie n - 1 gaps of 2, hence the + 2. With 1176 available, 3 tabs would get 390
    // each and are held to a maximum of 300, while 20 tabs would get 56, which is below the
    // minimum of 80.
    int w = std::min(m_maxTabWidth, (available - 2 * n + 2) / n);
    int shown = n;
    m_moreRect.SetRectEmpty();
    if (w < kMinTabWidth) {
        // Tabs never shrink to nothing: show as many as fit at the least width and offer the
        // others through the overflow button. In a very narrow window that may be none of them;
        // they must never run over the buttons to the right of the bar.
        available -= kMoreWidth + 2;
        // Each tab costs its width and a gap, except that the last needs no gap. For the 20 tabs
        // above, 1146 remain, so 1148 / 82 gives 14 tabs, and each gets 1120 / 14 = 80.
        shown = std::max(0, (available + 2) / (kMinTabWidth + 2));
        w = shown ? std::max(kMinTabWidth, std::min(m_maxTabWidth, (available - 2 * shown + 2) / shown)) : 0;
    }
    m_visible = shown;
    // The shown count may just have shrunk, which could leave the active tab outside the range.
    if (const CDocTabItem* active = GetActiveTab())
        for (int i = 0; i < n; ++i)
            if (m_tabs[size_t(i)].get() == active)
                EnsureVisible(i);
    // Keeps the strip from scrolling past its end: with 20 tabs and 14 shown, m_first is at most
    // 6, so no slot stays empty.
    m_first = std::clamp(m_first, 0, std::max(0, n - shown));
    int x = 0;
    m_nextX = m_left;
    for (int i = 0; i < n; ++i) {
        CDocTabItem* tab = m_tabs[size_t(i)].get();
        if (i < m_first || i >= m_first + shown) {
            // The empty rectangle takes the tab out of painting and hit testing.
            tab->SetRect(CRect());
            continue;
        }
        tab->SetRect(CRect(m_left + x, m_top, m_left + x + w, m_top + m_tabHeight));
        x += w + 2;
        m_nextX = tab->GetRect().right + 2;
    }
    if (shown < n) {
        m_moreRect =
            CRect(m_nextX, m_top + (m_tabHeight - 24) / 2, m_nextX + kMoreWidth, m_top + (m_tabHeight + 24) / 2);
        m_nextX = m_moreRect.right + 2;
    }
    if (m_addButton) {
        int bw = 0, bh = 0;
        m_addButton->CalcSize(&bw, &bh, FALSE);
        m_addButton->SetRect(CRect(m_nextX, m_barRect.top, m_nextX + bw, m_barRect.top + 40));
        m_nextX += bw;
    }
}

// Changes the tab states but calls neither MDIActivate nor ShowHomePage, so the frame can use it
// while handling an activation without starting another. A child that has no tab leaves no tab
// active.
void CDocTabBar::ActivateChild(CChildFrame* child)
{
    for (auto& t : m_tabs) {
        if (t->GetState() == CDocTabItem::kActive)
            t->SetState(CDocTabItem::kNormal);
        if (t->GetChild() == child)
            t->SetState(CDocTabItem::kActive);
    }
    Layout();
    Repaint();
}

void CDocTabBar::DeactivateAll()
{
    for (auto& t : m_tabs)
        t->SetState(CDocTabItem::kNormal);
}

CDocTabItem* CDocTabBar::GetActiveTab() const
{
    for (auto& t : m_tabs)
        if (t->GetState() == CDocTabItem::kActive)
            return t.get();
    return nullptr;
}

void CDocTabBar::Repaint()
{
    if (m_host)
        m_host->PaintTitleBar();
}

void CDocTabBar::CloseActiveTab()
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_tabs[size_t(i)]->GetState() == CDocTabItem::kActive) {
            CloseTab(i, false);
            return;
        }
}

void CDocTabBar::ActivateNeighbour(int step)
{
    const int count = GetCount();
    for (int i = 0; count > 1 && i < count; ++i)
        if (m_tabs[size_t(i)]->GetState() == CDocTabItem::kActive) {
            // The second remainder brings negative results back into range: from tab 0 of 3, step
            // -1 gives -1, then 2. With a single tab the loop does not run at all.
            ActivateTabAt(((i + step) % count + count) % count);
            return;
        }
}

// The bar is brought up to date before the host is called. A tab with a child shows that document
// and takes the home page away; one without a child hides the documents instead.
void CDocTabBar::ActivateTabAt(int index)
{
    CDocTabItem* tab = GetAt(index);
    if (!tab)
        return;
    for (auto& t : m_tabs)
        if (t->GetState() == CDocTabItem::kActive)
            t->SetState(CDocTabItem::kNormal);
    tab->SetState(CDocTabItem::kActive);
    EnsureVisible(index);
    Layout();
    Repaint();
    if (!m_host)
        return;
    if (CChildFrame* child = tab->GetChild()) {
        child->ShowWindow(SW_SHOW);
        m_host->MDIActivate(child);
        m_host->ShowHomePage(FALSE);
    } else {
        m_host->HideAllDocuments();
    }
}

// A press opens the menus or activates a tab, and a release closes one. A press on a close icon is
// therefore dropped, or it would activate the tab before the release closes it. Either kind of
// click forgets the tab noted by OnRightClick.
void CDocTabBar::OnClick(CPoint pt, BOOL up)
{
    m_target = -1;
    if (!up && m_addButton && m_addButton->GetRect().PtInRect(pt) && !m_tabs.empty()) {
        if (!m_addButton->IsEnabled())
            return;
        if (m_host)
            m_host->ShowNewFileMenu(m_addButton->GetRect());
        return;
    }
    if (!up && !m_moreRect.IsRectEmpty() && m_moreRect.PtInRect(pt)) {
        ShowOverflowMenu();
        return;
    }
    if (up) {
        for (int i = 0; i < GetCount(); ++i) {
            const CDocTabItem* t = m_tabs[size_t(i)].get();
            // A tab scrolled out of view keeps the close rectangle of its last paint, so its own
            // rectangle must be tested for being empty too.
            if (!t->GetCloseRect().IsRectEmpty() && !t->GetRect().IsRectEmpty() && t->GetCloseRect().PtInRect(pt)) {
                CloseTab(i, false);
                return;
            }
        }
        return;
    }
    if (IsOnCloseIcon(pt))
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const CDocTabItem* t = m_tabs[size_t(i)].get();
        if (t->GetRect().PtInRect(pt) && t->GetState() != CDocTabItem::kActive) {
            ActivateTabAt(i);
            return;
        }
    }
}

// Acts on the tab that OnRightClick noted in m_target before it had the tab menu shown; without
// such a tab nothing happens.
void CDocTabBar::CloseHoveredTab()
{
    if (m_target < 0 || m_target >= GetCount())
        return;
    if (m_host)
        m_host->SetToolPaneTarget(nullptr);
    CloseTab(m_target, true);
}

void CDocTabBar::CloseTab(int index, bool fromMenu)
{
    CDocTabItem* tab = GetAt(index);
    if (!tab)
        return;
    CChildFrame* child = tab->GetChild();
    // While this is set IsClosing answers true, so the host's OnChildDestroyed leaves the tab to
    // this method instead of removing it and choosing a successor itself.
    m_closing = child;
    tab->Close();
    m_closing = nullptr;
    // The child's close handler set the flag to 1 before refusing or closing; its destroy
    // handler set it back to 0. So 1 now means the user kept the document.
    index = -1;
    // The handlers run by the close may have changed the list, so the tab is looked up again by
    // address and not read until it is found.
    for (int i = 0; i < GetCount(); ++i)
        if (m_tabs[size_t(i)].get() == tab)
            index = i;
    if (index < 0)
        return;
    if (tab->GetCloseFlag() == 1) {
        tab->SetCloseFlag(0);
        if (!fromMenu && child && m_host)
            m_host->MDIActivate(child);
        return;
    }
    if (!fromMenu && m_host)
        m_host->SetToolPaneTarget(nullptr);
    // The left neighbour takes over, or the right one when the first tab closes. Its child is
    // fetched before the erase shifts the indexes: closing tab 0 of 3 picks tab 1, which is tab 0
    // afterwards.
    int neighbour = index > 0 ? index - 1 : (GetCount() > 1 ? 1 : -1);
    CChildFrame* next = neighbour >= 0 ? m_tabs[size_t(neighbour)]->GetChild() : nullptr;
    m_tabs.erase(m_tabs.begin() + index);
    if (neighbour > index)
        --neighbour;
    if (neighbour >= 0) {
        ActivateChild(next);
        EnsureVisible(neighbour);
        if (m_host) {
            if (next) {
                next->ShowWindow(SW_SHOW);
                m_host->MDIActivate(next);
                m_host->ShowHomePage(FALSE);
            } else {
                m_host->HideAllDocuments();
            }
        }
    }
    Layout();
    if (m_tabs.empty() && m_host)
        m_host->ShowHomePage(TRUE);
    Repaint();
}

// Chooses no successor; OnChildDestroyed does that for its own call.
void CDocTabBar::RemoveTab(CChildFrame* child)
{
    const int i = IndexOf(child);
    if (i >= 0) {
        m_tabs.erase(m_tabs.begin() + i);
        Layout();
    }
}

void CDocTabBar::OnMouseMove(CPoint pt)
{
    if (m_addButton) {
        const bool in = m_addButton->GetRect().PtInRect(pt);
        if (in != bool(m_addButton->IsHovered())) {
            if (in)
                m_addButton->OnMouseEnter();
            else
                m_addButton->OnMouseLeave();
            Repaint();
        }
        if (in)
            return;
    }
    const bool more = !m_moreRect.IsRectEmpty() && m_moreRect.PtInRect(pt);
    bool changed = more != m_moreHover;
    m_moreHover = more;
    for (auto& t : m_tabs) {
        if (!t->GetRect().PtInRect(pt)) {
            if (t->GetCloseHover()) {
                t->SetCloseHover(0);
                changed = true;
            }
            continue;
        }
        const int hover = t->GetCloseRect().PtInRect(pt) ? 1 : 0;
        if (hover != t->GetCloseHover()) {
            t->SetCloseHover(hover);
            changed = true;
        }
        // Hot and active share one state field, so the active tab must not turn hot or it would
        // stop being active. The previous hot tab is reset first, which leaves one hot tab at a
        // time.
        if (t->GetState() == CDocTabItem::kNormal) {
            for (auto& o : m_tabs)
                if (o->GetState() == CDocTabItem::kHot)
                    o->SetState(CDocTabItem::kNormal);
            t->SetState(CDocTabItem::kHot);
            changed = true;
        } else if (t->GetState() == CDocTabItem::kActive) {
            for (auto& o : m_tabs)
                if (o->GetState() == CDocTabItem::kHot) {
                    o->SetState(CDocTabItem::kNormal);
                    changed = true;
                }
        }
    }
    if (changed)
        Repaint();
}

void CDocTabBar::ClearHover()
{
    bool changed = m_moreHover;
    m_moreHover = false;
    for (auto& t : m_tabs) {
        if (t->GetState() == CDocTabItem::kHot) {
            t->SetState(CDocTabItem::kNormal);
            changed = true;
        }
        if (t->GetCloseHover()) {
            t->SetCloseHover(0);
            changed = true;
        }
    }
    if (m_addButton && m_addButton->IsHovered()) {
        m_addButton->OnMouseLeave();
        changed = true;
    }
    if (changed)
        Repaint();
}

void CDocTabBar::OnRightClick(CMainFrame* frame, CPoint pt)
{
    m_target = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_tabs[size_t(i)]->GetRect().PtInRect(pt)) {
            m_target = i;
            break;
        }
    if (m_target < 0 || !frame)
        return;
    frame->ShowTabMenu(pt);
}

BOOL CDocTabBar::IsOnCloseIcon(CPoint pt) const
{
    for (auto& t : m_tabs)
        if (t->GetRect().PtInRect(pt) && t->GetCloseRect().PtInRect(pt))
            return TRUE;
    return FALSE;
}

void CDocTabBar::ShowOverflowMenu()
{
    if (!m_host)
        return;
    QMenu menu;
    // Each entry carries its tab's real index, because its place in the menu differs: with tabs 3
    // to 16 of 20 shown, the fourth entry is tab 17.
    for (int i = 0; i < GetCount(); ++i) {
        if (i >= m_first && i < m_first + m_visible)
            continue;
        QAction* a = menu.addAction(m_tabs[size_t(i)]->GetTitle());
        a->setData(i);
    }
    CRect rc = m_moreRect;
    m_host->ClientToScreen(&rc);
    QAction* chosen = menu.exec(QPoint(rc.left, rc.bottom));
    if (chosen)
        ActivateTabAt(chosen->data().toInt());
}

void CDocTabBar::Draw(CDC* dc)
{
    for (auto& t : m_tabs)
        t->Draw(dc);
    QPainter* p = dc->GetPainter();
    if (!m_moreRect.IsRectEmpty() && p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        if (m_moreHover) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(60, 63, 70));
            p->drawRoundedRect(m_moreRect.ToQtF(), 4, 4);
        }
        p->setPen(QPen(QColor(201, 205, 212), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(m_moreRect.left + m_moreRect.Width() / 2.0, m_moreRect.top + m_moreRect.Height() / 2.0);
        // Draws two arrowheads pointing right, with their tips 2 left and 4 right of the centre,
        // each 4 wide and 8 high.
        for (int k : {-3, 3}) {
            p->drawLine(QPointF(c.x() + k - 3, c.y() - 4), QPointF(c.x() + k + 1, c.y()));
            p->drawLine(QPointF(c.x() + k + 1, c.y()), QPointF(c.x() + k - 3, c.y() + 4));
        }
        p->restore();
    }
    if (m_addButton && !m_tabs.empty())
        m_addButton->Draw(dc);
}
