/*
 * Runs a frameless pop-up list at m_ptAnchor whose entries can open a cascading child list. The
 * caller adds entries and sets anchor and width before DoModal; OnInitDialog then prepares the
 * window and Place sizes it. Entry rectangles are in content coordinates: m_nScroll, zero or
 * negative, is added for drawing and subtracted for hit-testing. Mouse handlers pass events over
 * an open child down to it. With m_pOwnerCombo set, a choice goes straight to that combo;
 * otherwise it is marked by m_bChosen, and CloseChild copies a child's choice into m_nResultData.
 */
#include "ui/controls/DropList.h"

#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/SkinFonts.h"
#include "ui/controls/SkinPaint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CBrxEdtDropList::CBrxEdtDropList(CWnd* owner) : CDialogEx(IDD_DROP_LIST, owner), m_owner(owner)
{
    m_font = SkinFont(QStringLiteral("Segoe UI"), 24, 400);
}

CBrxEdtDropList::~CBrxEdtDropList()
{
    if (GetCapture() == this)
        ReleaseCapture();
    CloseChild();
}

// The list owns this entry through m_owned, while m_items holds plain pointers to owned and
// borrowed entries alike, in display order.
CBrxEdtComboItem* CBrxEdtDropList::AddString(const QString& text)
{
    auto item = std::make_unique<CBrxEdtComboItem>(text);
    item->m_pFont = &m_font;
    item->m_crNormal = RGB(255, 255, 255);
    item->m_crHot = RGB(224, 224, 224);
    item->m_crChosen = RGB(240, 240, 240);
    item->m_bOwned = 1;
    CBrxEdtComboItem* raw = item.get();
    m_owned.push_back(std::move(item));
    m_items.push_back(raw);
    return raw;
}

void CBrxEdtDropList::AddBorrowedItem(CBrxEdtComboItem* item)
{
    if (!item)
        return;
    item->m_pFont = &m_font;
    item->m_bHot = 0;
    m_items.push_back(item);
}

CBrxEdtComboItem* CBrxEdtDropList::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

CBrxEdtComboItem* CBrxEdtDropList::GetSelectedItem() const
{
    for (CBrxEdtComboItem* item : m_items)
        if (item->m_bChosen)
            return item;
    return nullptr;
}

// Copies no screen pixels: it makes the window translucent, so whatever lies behind shows through
// where OnPaint draws nothing.
void CBrxEdtDropList::CaptureScreenBehind(QWidget* popup)
{
    popup->setAttribute(Qt::WA_TranslucentBackground, true);
    popup->setAttribute(Qt::WA_NoSystemBackground, true);
}

BOOL CBrxEdtDropList::OnInitDialog()
{
    // A child list is a tool window that takes no focus, so the root, a Qt::Popup, stays open and
    // keeps receiving mouse and keys while the child is shown.
    if (m_modeless)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    else
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating, m_modeless);
    CaptureScreenBehind(this);
    setMouseTracking(true);
    Place();
    return TRUE;
}

// Stacks the entries from y = 8 with one pixel between them and 8 below the last. Three entries 30
// high get the tops 8, 39 and 70, and the content ends at 108. The widest text is measured on the
// way, with its 12-pixel inset and 24 more for a chevron.
void CBrxEdtDropList::LayoutItems()
{
    const int width = this->width();
    int y = 8;
    m_nWidest = 0;
    for (CBrxEdtComboItem* item : m_items) {
        const QFontMetrics fm(item->m_pFont ? *item->m_pFont : m_font);
        const int h = std::max(fm.height(), m_nItemHeight);
        item->m_rect = CRect(6, y, width - 6, y + h);
        m_nWidest = std::max(m_nWidest, fm.horizontalAdvance(item->m_strText) + 12 + (item->HasSubItems() ? 24 : 0));
        y += h + 1;
    }
    m_rcContent = CRect(0, 0, width, (m_items.empty() ? 8 : y - 1) + 8);
}

void CBrxEdtDropList::Place()
{
    LayoutItems();
    int w = width();
    int limit = 0;
    // The 12 covers a 6-pixel margin on both sides. With m_nWidth 194 the popup starts at 206 with
    // a limit of 182, so a widest entry of 200 adds 18 and gives 224.
    if (w - 12 != m_nWidth && m_nWidth > 0) {
        w = m_nWidth + 12;
        limit = m_nWidth - 12;
    } else {
        limit = w - 12;
    }
    if (m_nWidest > limit)
        w += m_nWidest - limit;
    int h = m_rcContent.bottom;

    QScreen* screen = QGuiApplication::screenAt(m_ptAnchor.ToQt());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    int left = m_ptAnchor.x;
    int top = m_bDropUp ? m_ptAnchor.y - h : m_ptAnchor.y;
    // Opening upwards, the list loses height at the top and its bottom stays on the anchor: with
    // the anchor at 300, height 400 and desktop top 0, it becomes 300 high at 0.
    if (top < desktop.top() && m_bDropUp) {
        h -= desktop.top() - top;
        top = desktop.top();
    }
    if (top + h > desktop.bottom() + 1)
        h = desktop.bottom() + 1 - top; // the content scrolls
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(std::max(w, 24), std::max(h, 24));
    move(left, top);
    // The first layout supplied the measurements; this one stretches the entry rectangles to the
    // final width.
    LayoutItems();
}

void CBrxEdtDropList::OnPaint()
{
    QPainter g(this);
    const QRect client = rect();
    PaintPopupFace(g, client, m_crBack);
    CRect face(client);
    face.DeflateRect(4, 4);
    g.save();
    // Keeps partly scrolled entries off the border. The clip is lifted again before the shadow is
    // drawn over the edge.
    g.setClipRect(face.ToQt().adjusted(1, 1, -1, -1));
    for (const CBrxEdtComboItem* item : m_items)
        item->Draw(g, m_nScroll);
    g.restore();
    CRect inner(client);
    inner.DeflateRect(6, 6);
    DrawPopupShadow(g, CRect(client), inner);
}

CBrxEdtComboItem* CBrxEdtDropList::ItemAt(CPoint pt) const
{
    const CPoint content(pt.x, pt.y - m_nScroll);
    for (CBrxEdtComboItem* item : m_items)
        if (item->m_rect.PtInRect(content))
            return item;
    return nullptr;
}

CBrxEdtDropList* CBrxEdtDropList::ChildAt(CPoint screenPt) const
{
    if (m_child && m_child->isVisible() && m_child->geometry().contains(screenPt.ToQt()))
        return m_child.get();
    return nullptr;
}

CBrxEdtDropList* CBrxEdtDropList::ChildUnder(CPoint clientPt, CPoint* childPt) const
{
    CPoint screen = clientPt;
    ClientToScreen(&screen);
    CBrxEdtDropList* child = ChildAt(screen);
    if (child) {
        *childPt = screen;
        child->ScreenToClient(childPt);
    }
    return child;
}

void CBrxEdtDropList::HandleMouseMove(CPoint pt)
{
    if (!(m_nState & 8)) {
        TrackMouseHover(1);
        m_nState |= 8;
    }
    m_bEntered = rect().contains(pt.ToQt()) ? 1 : m_bEntered;
    CPoint local;
    if (CBrxEdtDropList* child = ChildUnder(pt, &local)) {
        child->HandleMouseMove(local);
        return;
    }
    CBrxEdtComboItem* under = ItemAt(pt);
    if (under && !under->m_bEnabled)
        under = nullptr;
    CRect dirty;
    // A move over the child has already returned above, so the parent entry stays highlighted
    // while its sub-list is in use.
    for (CBrxEdtComboItem* item : m_items)
        if (item->m_bHot && item != under) {
            item->m_bHot = 0;
            dirty.UnionRect(dirty, item->m_rect);
        }
    if (under && !under->m_bHot) {
        under->m_bHot = 1;
        dirty.UnionRect(dirty, under->m_rect);
        if (under->HasSubItems())
            OpenChildFor(under);
        else
            CloseChild();
    } else if (under && m_child && !m_child->isVisible()) {
        m_child->show();
    }
    if (!dirty.IsRectEmpty()) {
        dirty.OffsetRect(0, m_nScroll);
        InvalidateRect(&dirty);
    }
}

void CBrxEdtDropList::OpenChildFor(CBrxEdtComboItem* item)
{
    CloseChild();
    auto child = std::make_unique<CBrxEdtDropList>(m_owner.data());
    child->m_modeless = true;
    child->m_bCaptureOnShow = 0;
    child->m_pParentList = this;
    child->SetWidth(m_nWidth);
    child->SetItemHeight(m_nItemHeight);
    for (int i = 0; i < item->m_subTexts.size(); ++i) {
        CBrxEdtComboItem* sub = child->AddString(item->m_subTexts.at(i));
        sub->m_nData = i < int(item->m_subData.size()) ? item->m_subData[size_t(i)] : 0;
        sub->m_crNormal = item->m_crNormal;
        sub->m_crHot = item->m_crHot;
        sub->m_crChosen = item->m_crChosen;
        sub->m_pCarried = item->m_pCarried;
        sub->m_crCarried = item->m_crCarried;
        sub->m_nCarried = item->m_nCarried;
        sub->m_crChosenText = item->m_crChosenText;
    }
    // A child's first entry starts 8 pixels down, so subtracting 8 lines it up with the parent
    // entry: top 39 and scroll -10 give 21, and 21 + 8 is 29, where the parent entry is drawn.
    CPoint anchor(width() - 8, item->m_rect.top + m_nScroll - 8);
    ClientToScreen(&anchor);
    child->m_ptAnchor = anchor;
    if (!child->Create(IDD_DROP_LIST, this))
        return;
    child->show();
    m_child = std::move(child);
}

void CBrxEdtDropList::CloseChild()
{
    if (!m_child)
        return;
    // The choice must be read before reset, which destroys the child together with its entries.
    if (CBrxEdtComboItem* chosen = m_child->GetSelectedItem())
        m_nResultData = chosen->m_nData;
    m_child->hide();
    m_child.reset();
}

void CBrxEdtDropList::Close(int result)
{
    if (GetCapture() == this)
        ReleaseCapture();
    // A child has no modal loop to end, so it just hides; HandleButtonUp in the parent takes the
    // hidden child as the sign to close as well.
    if (m_modeless) {
        hide();
        return;
    }
    EndDialog(result);
}

void CBrxEdtDropList::HandleButtonDown(CPoint pt)
{
    CPoint local;
    if (CBrxEdtDropList* child = ChildUnder(pt, &local)) {
        child->HandleButtonDown(local);
        return;
    }
    if (rect().contains(pt.ToQt())) {
        // Remembered so that HandleButtonUp accepts a release on the same entry and ignores a
        // press dragged to another.
        m_pPressed = ItemAt(pt);
        return;
    }
    Close(IDCANCEL);
    if (m_pParentList)
        m_pParentList->Close(IDCANCEL);
}

void CBrxEdtDropList::HandleButtonUp(CPoint pt)
{
    CPoint local;
    if (CBrxEdtDropList* child = ChildUnder(pt, &local)) {
        child->HandleButtonUp(local);
        if (!child->isVisible()) {
            CloseChild();
            Close(IDCANCEL);
        }
        return;
    }
    CBrxEdtComboItem* item = ItemAt(pt);
    CBrxEdtComboItem* pressed = m_pPressed;
    m_pPressed = nullptr;
    if (!item || item != pressed || !item->m_bEnabled)
        return;
    if (m_pOwnerCombo) {
        // The entry belongs to the combo and outlives this list, so it can still be used after
        // Close. The result is IDCANCEL even for a choice, and ShowDropList ignores it.
        QPointer<CBrxEdtComboBox> combo(m_pOwnerCombo);
        Close(IDCANCEL);
        if (combo) {
            combo->SetText(item->m_strText);
            combo->SelectItem(item);
        }
        return;
    }
    if (item->HasSubItems())
        return;
    item->m_bChosen = 1;
    Close(IDOK);
    if (m_pParentList)
        m_pParentList->Close(IDCANCEL);
}

void CBrxEdtDropList::OnRButtonDown(UINT, CPoint pt)
{
    CPoint screen = pt;
    ClientToScreen(&screen);
    if (!rect().contains(pt.ToQt()) && !ChildAt(screen))
        Close(IDCANCEL);
}

void CBrxEdtDropList::HandleWheel(int delta)
{
    const int clientBottom = height();
    int offset = m_nScroll + delta;
    // The offset runs from client height minus content height up to 0: content 500 in a client of
    // 300 gives -200 to 0. The top test must come second, because content shorter than the client
    // makes the first one positive, and the second brings it back to 0.
    if (m_rcContent.bottom + offset < clientBottom)
        offset = clientBottom - m_rcContent.bottom;
    if (m_rcContent.top + offset > 0)
        offset = 0;
    if (offset != m_nScroll) {
        m_nScroll = offset;
        Invalidate();
    }
}

BOOL CBrxEdtDropList::OnMouseWheel(UINT, short delta, CPoint)
{
    HandleWheel(delta);
    return TRUE;
}

void CBrxEdtDropList::OnMouseLeave()
{
    m_nState &= ~(1 | 8);
    // An open child prevents closing here, since the pointer may just have moved onto it.
    if (m_bEntered && !m_child && !m_modeless) {
        // Moving off the popup closes it, unless a press is under way.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            Close(IDCANCEL);
    } else {
        m_bEntered = 0;
    }
}

void CBrxEdtDropList::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk != VK_UP && vk != VK_DOWN && vk != VK_RETURN && vk != VK_SPACE) {
        CDialogEx::OnKeyDown(vk, repeat, flags);
        return;
    }
    int hot = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_bHot)
            hot = int(i);
    if (vk == VK_RETURN || vk == VK_SPACE) {
        if (hot >= 0) {
            // Enter and Space act as a click: the entry is set as pressed and released one pixel
            // inside it. With top 39 and scroll -10 the point is y = 30, which ItemAt turns back
            // into 40.
            m_pPressed = m_items[size_t(hot)];
            const CRect rc = m_pPressed->m_rect;
            HandleButtonUp(CPoint(rc.left + 1, rc.top + 1 + m_nScroll));
        }
        return;
    }
    const int step = vk == VK_UP ? -1 : 1;
    int next = hot;
    // With no hot entry, Down searches from the first and Up from the last. Disabled entries are
    // skipped, and running off an end restores the old position, so there is no wrapping.
    for (int i = 0; i < int(m_items.size()); ++i) {
        next = hot < 0 ? (step > 0 ? i : int(m_items.size()) - 1 - i) : next + step;
        if (next < 0 || next >= int(m_items.size())) {
            next = hot;
            break;
        }
        if (m_items[size_t(next)]->m_bEnabled)
            break;
    }
    // The enabled test matters when the search ran through disabled entries alone and ended on the
    // last one tried.
    if (next < 0 || next == hot || !m_items[size_t(next)]->m_bEnabled)
        return;
    if (hot >= 0)
        m_items[size_t(hot)]->m_bHot = 0;
    CBrxEdtComboItem* item = m_items[size_t(next)];
    item->m_bHot = 1;
    // Keep the hot item in view.
    if (item->m_rect.top + m_nScroll < 4)
        HandleWheel(4 - (item->m_rect.top + m_nScroll));
    else if (item->m_rect.bottom + m_nScroll > height() - 4)
        HandleWheel(height() - 4 - (item->m_rect.bottom + m_nScroll));
    Invalidate();
}

void CBrxEdtDropList::OnCancel()
{
    // Closing the child first lets its choice reach m_nResultData before the dialog ends.
    CloseChild();
    Close(IDCANCEL);
}

#include "moc_DropList.cpp"
