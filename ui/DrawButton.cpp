/*
 * Draws toolbar-style buttons that are not windows: each is a rectangle on a host window, with
 * state pictures, a label and an optional arrow, menu or popup. A group owns its buttons, measures
 * them with CalcSize and places them in Layout; drawing and hit tests then work from those
 * rectangles. The tracker passes the host's mouse events to the button under the point. A
 * completed click sends WM_COMMAND to the notify window or, without one, to the main window, and
 * UpdateCmdUI asks that target for the button's state. State changes invalidate the host, whose
 * next paint calls Draw.
 */
#include "ui/DrawButton.h"

#include "platform/Menu.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainterPath>

#include <algorithm>

// The base call records the answer before the button takes it over.
void CDrawButtonCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    m_owner->Enable(on);
}

// Any non-zero state, including the undetermined 2, shows as checked.
void CDrawButtonCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    m_owner->SetCheck(check != 0);
}

CDrawButton::CDrawButton() = default;
CDrawButton::~CDrawButton() = default;

// A null text or tooltip keeps the present one. The result is TRUE even if the icon file gives no
// pages. m_iconW and m_iconH must be set beforehand, because the pictures are rendered at that
// size.
BOOL CDrawButton::Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                         const QString& iconPath, int commandId)
{
    if (text)
        m_text = *text;
    if (tooltip)
        m_tooltip = *tooltip;
    m_host = host;
    m_notify = notify;
    m_rect = rect;
    m_id = commandId;
    if (!iconPath.isEmpty())
        LoadStateImages(iconPath, m_iconW, m_iconH);
    return TRUE;
}

// Opens the icon but renders nothing yet; StateImage draws each page when it is first needed. A
// file without pages leaves the present pictures in place.
void CDrawButton::LoadStateImages(const QString& path, int width, int height)
{
    auto icon = std::make_unique<CIconPages>(path);
    if (icon->PageCount() <= 0)
        return;
    // Drawn buttons have no two-page rule: page 1 is always the hover picture.
    for (QImage& image : m_images)
        image = QImage();
    m_icon = std::move(icon);
    // One bit for each of the four states still to be rendered: 0 normal, 1 hover, 2 checked, 3
    // disabled. The size is kept with them, since rendering happens later.
    m_pending = 0xF;
    m_pendingW = width;
    m_pendingH = height;
}

// Fills the cache even from const callers. For state 2 the bit is 4, so m_pending goes from 0xF to
// 0xB; when the last bit is cleared the icon file is released. The state must be 0 to 3.
const QImage& CDrawButton::StateImage(int state) const
{
    const unsigned bit = 1u << state;
    if (m_pending & bit) {
        m_images[state] = m_icon->Render(state, m_pendingW, m_pendingH);
        m_pending &= ~bit;
        if (!m_pending)
            m_icon.reset();
    }
    return m_images[state];
}

void CDrawButton::SetStateImage(int state, const QImage& image)
{
    m_images[state] = image;
    // Clearing the bit keeps a later StateImage call from replacing this picture with the file's
    // page.
    m_pending &= ~(1u << state);
    if (!m_pending)
        m_icon.reset();
}

void CDrawButton::GetIconSize(int* w, int* h) const
{
    // The normal picture sets the size for all states, so hovering or checking does not change the
    // layout.
    const CSize s = LogicalSize(StateImage(0));
    *w = s.cx;
    *h = s.cy;
}

// Without a host there is no fallback font, so the size is 0 x 0, as for an empty label.
void CDrawButton::CalcTextSize(int* w, int* h) const
{
    *w = *h = 0;
    if (m_text.isEmpty() || !m_host)
        return;
    const QFont font = m_font.value_or(m_host->font());
    // The wrap width belongs to the cache key, with 0 for the single-line layout, so switching
    // layouts measures again.
    const int lineWidth = IsTextBelow() ? m_textBelowWidth : 0;
    // A layout tries its styles, then lays out and paints with the one chosen: each asks again.
    if (!m_textSize || m_textSize->lineWidth != lineWidth || m_textSize->text != m_text || m_textSize->font != font) {
        QFontMetrics fm(font);
        const int flags = IsTextBelow() ? Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap
                                        : Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        // The huge box leaves a single line unbounded. Its height is the font's, so labels line up
        // whatever letters they hold.
        const QRect r = fm.boundingRect(QRect(0, 0, IsTextBelow() ? lineWidth : 100000, 100000), flags, m_text);
        m_textSize = MeasuredLabel{m_text, font, lineWidth, r.width(), IsTextBelow() ? r.height() : fm.height()};
    }
    *w = m_textSize->w;
    *h = m_textSize->h;
}

// With a 24 x 24 icon, a 50 x 16 label, gap 4, paddings of 3 and no arrow, the label beside the
// icon gives 84 x 30. Below it, the result is 56 x 50.
void CDrawButton::CalcSize(int* width, int* height, BOOL withText)
{
    int iw = 0, ih = 0;
    GetIconSize(&iw, &ih);
    // Without text the button is the icon plus one pixel on each side; padding and arrow are not
    // counted.
    if (!withText) {
        *width = iw + 2;
        *height = ih + 2;
        return;
    }
    int tw = 0, th = 0;
    CalcTextSize(&tw, &th);
    // The gap separates icon and label, so it goes when either is missing.
    const int gap = (tw == 0 || iw == 0) ? 0 : m_gap;
    const int arrow = m_arrow ? GetArrowWidth() : 0;
    if (IsTextBelow()) {
        *width = std::max(iw + arrow, tw) + 2 * m_paddingX;
        *height = ih + gap + th + 2 * m_paddingY;
        return;
    }
    *height = std::max(ih, th) + 2 * m_paddingY;
    *width = iw + 2 * m_paddingX + tw + gap + arrow;
}

const QImage& CDrawButton::CurrentImage() const
{
    // Checked wins over disabled, and disabled over hover. Draw picks the label's colour in the
    // same order.
    const int state = m_checked ? 2 : m_disabled ? 3 : m_hover ? 1 : 0;
    const QImage& image = StateImage(state);
    // A state without a picture of its own shows the normal one.
    return image.isNull() ? StateImage(0) : image;
}

void CDrawButton::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (!p)
        return;
    if (m_separator) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(QColor(168, 168, 168), 1.0));
        const int x = m_rect.left + m_rect.Width() / 2;
        // The half pixel puts the line on the centre of a pixel column.
        p->drawLine(QPointF(x + 0.5, m_rect.top), QPointF(x + 0.5, m_rect.bottom));
        p->restore();
        return;
    }
    if (!m_visible)
        return;
    const QImage& image = CurrentImage();
    const CSize is = LogicalSize(image);
    // A pressed button shifts its contents right and down by two pixels.
    const int offset = m_pressed ? 2 : 0;
    const bool below = IsTextBelow() && IsTextShown();
    int tw = 0, th = 0;
    if (IsTextShown())
        CalcTextSize(&tw, &th);
    // Below-text layout centres icon and arrow as one block: width 60, icon 24 and arrow 10 start
    // 13 pixels in. An icon without a label is centred alone; otherwise the contents start at the
    // left edge.
    int x = m_rect.left + offset;
    if (below)
        x += (m_rect.Width() - is.cx - (m_arrow ? GetArrowWidth() : 0)) / 2;
    else if (m_text.isEmpty() && !image.isNull())
        x += (m_rect.Width() - is.cx) / 2;
    // The icon, and the arrow beside it, sit above the label in the text-below layout.
    const int iconTop = below ? m_rect.top + m_paddingY + offset : m_rect.top + (m_rect.Height() - is.cy) / 2 + offset;
    int textX = x;
    int arrowX = m_rect.left;
    if (!image.isNull()) {
        // Filled before the picture, which would otherwise be covered.
        if (m_hover && m_hoverBkColor != kNoColor)
            dc->FillSolidRect(m_rect, m_hoverBkColor);
        dc->DrawImage(x, iconTop, image);
        textX = x + is.cx + m_gap;
        arrowX = m_rect.left + is.cx + m_gap;
    }
    if (below)
        arrowX = x + is.cx;
    if (m_font && IsTextShown()) {
        // With no picture the label is centred, moved 6 pixels left when an arrow follows it.
        if (image.isNull())
            textX = m_rect.left + (m_rect.Width() - tw) / 2 + offset - (m_arrow ? 6 : 0);
        int y = m_rect.top + (m_rect.Height() - th) / 2 + offset;
        QRect textBox(textX, y, tw + 1, th);
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        if (below) {
            y = iconTop + is.cy + (image.isNull() ? 0 : m_gap);
            textBox = QRect(m_rect.left + (m_rect.Width() - tw) / 2 + offset, y, tw + 1, th);
            flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        }
        COLORREF color = m_textColor;
        if (m_hover)
            color = m_hoverTextColor;
        if (m_checked)
            color = m_checkedTextColor;
        else if (m_disabled)
            color = m_disabledTextColor;
        p->save();
        p->setFont(*m_font);
        // The mask keeps the three colour bytes and drops the top one.
        p->setPen(ToQColor(color & 0xFFFFFF));
        p->drawText(textBox, flags, m_text);
        p->restore();
        if (!below)
            arrowX = textX + tw + m_paddingX;
    }
    if (m_arrow) {
        // Below-text layout centres the arrow on the icon, not on the whole button; iconTop
        // already includes the pressed offset.
        const int arrowMid = below ? iconTop + is.cy / 2 : m_rect.top + m_rect.Height() / 2 + offset;
        if (!m_arrowImage.isNull()) {
            const CSize as = LogicalSize(m_arrowImage);
            dc->DrawImage(arrowX, arrowMid - as.cy / 2, m_arrowImage);
        } else {
            // The fallback triangle sits in a square as wide as the arrow. For a 12-pixel square
            // at 100, 0 its corners are 102, 4 and 110, 4, with the tip at 106, 8.
            const int boxL = below ? arrowX : m_rect.right - GetArrowWidth();
            const int boxT = arrowMid - GetArrowWidth() / 2;
            const int boxR = boxL + GetArrowWidth(), boxB = boxT + GetArrowWidth();
            QPainterPath tri;
            tri.moveTo(boxL + 2, boxT + 4);
            tri.lineTo(boxR - 2, boxT + 4);
            tri.lineTo((boxL + boxR) / 2.0, boxB - 4);
            tri.closeSubpath();
            p->save();
            p->setRenderHint(QPainter::Antialiasing, true);
            p->fillPath(tri, QColor(54, 54, 54));
            p->restore();
        }
    }
}

// Marks the area for the host's next paint and draws nothing itself. inflate widens it to cover
// what is painted just outside the rectangle.
void CDrawButton::Repaint(int inflate) const
{
    if (!m_host)
        return;
    CRect rc = m_rect;
    rc.InflateRect(inflate, inflate);
    m_host->InvalidateRect(&rc, FALSE);
}

CWnd* CDrawButton::CommandTarget() const
{
    if (m_notify)
        return m_notify;
    return AfxGetMainWnd();
}

void CDrawButton::OnMouseEnter()
{
    if (m_disabled || m_hover)
        return;
    m_hover = TRUE;
    Repaint(18);
    // Bit 2 opens the popup on hover, but only for a checked button and only while bit 1 is clear.
    // Bit 4 opens it after a click.
    if (m_popup && (m_popupFlags & 2) && !(m_popupFlags & 1) && m_checked)
        ShowPopupBelow();
}

void CDrawButton::OnMouseLeave()
{
    // A disabled button has nothing to reset: Enable cleared both flags when it was switched off.
    if (m_disabled)
        return;
    m_hover = FALSE;
    m_pressed = FALSE;
    Repaint(18);
}

void CDrawButton::OnLButtonDown(CPoint pt)
{
    if (!m_visible || m_disabled)
        return;
    m_pressed = TRUE;
    Repaint(2);
    // Does nothing without a menu. With one, it clears m_pressed after the menu closes, so the
    // second repaint shows the button released and a later button-up is ignored.
    ShowDropDownMenu(pt);
    Repaint(2);
}

void CDrawButton::OnLButtonUp(CPoint)
{
    // Leaving the button clears m_pressed, so a press that is dragged off and released elsewhere
    // runs nothing.
    if (!m_visible || m_disabled || !m_pressed)
        return;
    m_pressed = FALSE;
    Repaint(0);
    if (m_menuId > 0)
        return;
    // The host or the target may destroy this button while the command runs: keep what is
    // needed afterwards first.
    QPointer<CWnd> popup = m_popup;
    const bool showPopup = popup && (m_popupFlags & 4);
    // SendMessage returns after the command has run, so the popup appears only afterwards.
    if (CWnd* target = CommandTarget())
        target->SendMessage(WM_COMMAND, WPARAM(UINT(m_id)), 0);
    if (showPopup && popup)
        ShowPopupBelow();
}

void CDrawButton::ShowPopupBelow()
{
    if (!m_popup || !m_host)
        return;
    CRect rc = m_rect;
    m_host->ClientToScreen(&rc);
    const int w = m_popup->width(), h = m_popup->height();
    QWidget* parent = m_popup->parentWidget();
    // Centres the popup one pixel below the button: for a button at 100, 40 wide, and a popup 80
    // wide, the left edge is 100 + 20 - 40 = 80.
    QPoint topLeft(rc.left + rc.Width() / 2 - w / 2, rc.bottom + 1);
    // A child popup is placed in its parent's coordinates, a top-level one in screen coordinates.
    if (parent && !m_popup->isWindow())
        topLeft = parent->mapFromGlobal(topLeft);
    m_popup->MoveWindow(topLeft.x(), topLeft.y(), w, h, TRUE);
    m_popup->ShowWindow(SW_SHOW);
}

// Fits the menu to at most ten files: surplus items go, present ones are rewritten in place and
// the rest are appended. Three items and five files make three changes and two additions; no files
// empties the menu.
void FillRecentFileMenu(CMenu* recent, const QStringList& files)
{
    const int count = std::min<int>(int(files.size()), 10);
    while (recent->GetMenuItemCount() > count)
        recent->DeleteMenu(UINT(recent->GetMenuItemCount() - 1), MF_BYPOSITION);
    const int existing = recent->GetMenuItemCount();
    for (int k = 0; k < count; ++k) {
        // The path is joined on rather than formatted, so a percent sign in a file name stays as
        // it is.
        const QString text = QString::asprintf("%d ", k + 1) + files[k];
        // The ids come in two blocks of five: k = 4 is the last of the first block and k = 5
        // starts the second.
        const UINT id = k < 5 ? ID_RECENT_FILE_FIRST + UINT(k) : ID_RECENT_FILE_MORE_FIRST + UINT(k - 5);
        if (k < existing)
            recent->ModifyMenu(UINT(k), MF_BYPOSITION | MF_STRING, id, text);
        else
            recent->AppendMenu(MF_STRING, id, text);
    }
}

void CDrawButton::ShowDropDownMenu(CPoint)
{
    if (m_menuId <= 0)
        return;
    // The menu is loaded afresh for each press, so the changes below do not pile up.
    CMenu menu;
    if (!menu.LoadMenu(UINT(m_menuId)))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CWnd* mainWnd = AfxGetMainWnd();
    if (m_menuId == IDR_FILE_MENU) {
        QStringList files;
        if (auto* list = dynamic_cast<IRecentFileList*>(mainWnd))
            files = list->GetRecentFiles();
        // The recent list is found by position, so it is filled before hidden items are deleted,
        // which could shift positions.
        if (CMenu* recent = popup->GetSubMenu(1))
            FillRecentFileMenu(recent, files);
    }
    for (int id : m_hiddenMenuIds)
        popup->DeleteMenu(UINT(id), MF_BYCOMMAND);
    // AnyMenuItemEnabled chooses its window by the same rule; keep the two alike, so that items
    // are judged by the window that will receive them.
    CWnd* anchor = (m_titleBar || m_menuFromMain) && mainWnd ? mainWnd : CommandTarget();
    if (!anchor || !m_host)
        return;
    CRect rc = m_rect;
    m_host->ClientToScreen(&rc);
    // The chosen command reaches the anchor as WM_COMMAND; dismissing sends nothing.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, rc.left, rc.bottom, anchor);
    m_pressed = FALSE;
}

void CDrawButton::Enable(BOOL on)
{
    const BOOL disabled = on ? FALSE : TRUE;
    if (disabled == m_disabled)
        return; // update-UI asks at every idle turn: an unchanged button is not painted again
    m_disabled = disabled;
    // A disabled button ignores mouse enter and leave, so a hover or press left set here would
    // stay.
    if (m_disabled) {
        m_hover = FALSE;
        m_pressed = FALSE;
    }
    if (m_host)
        Repaint(2);
}

void CDrawButton::SetCheck(BOOL on)
{
    // Reduced to TRUE or FALSE first, since the comparison below would take another non-zero value
    // for a change.
    on = on ? TRUE : FALSE;
    if (m_noCheck || m_checked == on)
        return;
    m_checked = on;
    if (m_host)
        Repaint(4);
}

void CDrawButton::UpdateCmdUI()
{
    if (m_separator || m_id <= 0)
        return;
    CWnd* target = CommandTarget();
    if (!target)
        return;
    if (m_menuId <= 0) {
        m_cmdUI.m_nID = UINT(m_id);
        // The answer reaches the button through the overrides of CDrawButtonCmdUI.
        m_cmdUI.DoUpdate(target, FALSE);
        return;
    }
    // A press on a button with a menu opens the menu and never runs the button's own command:
    // the button is usable while its own command or any item of its menu is.
    CCmdUI own{UINT(m_id)};
    own.DoUpdate(target, FALSE);
    const bool any = own.IsEnabled() || AnyMenuItemEnabled();
    // The button keeps its state when its own command got no enable answer and no menu item is
    // enabled. Otherwise it changes only if the result differs: any equal to m_disabled means the
    // two disagree.
    if ((own.m_bEnableChanged || any) && any == bool(m_disabled))
        Enable(any);
    if (own.CheckChanged())
        SetCheck(own.GetCheck() != 0);
}

// Reads the menu's command ids once and keeps them, then asks for their state on each call,
// stopping at the first enabled one.
bool CDrawButton::AnyMenuItemEnabled()
{
    if (!m_menuCommandsRead) {
        m_menuCommandsRead = true;
        CMenu menu;
        if (menu.LoadMenu(UINT(m_menuId)) && menu.GetQMenu()) {
            // A std::function lets the lambda call itself for submenus. Separators and items
            // without an id are left out.
            std::function<void(QMenu*)> walk = [&](QMenu* m) {
                for (QAction* a : m->actions()) {
                    if (a->menu())
                        walk(a->menu());
                    else if (!a->isSeparator() && a->data().toUInt() > 0)
                        m_menuCommands.push_back(a->data().toUInt());
                }
            };
            walk(menu.GetQMenu());
        }
    }
    CWnd* mainWnd = AfxGetMainWnd();
    CWnd* anchor = (m_titleBar || m_menuFromMain) && mainWnd ? mainWnd : CommandTarget();
    for (UINT id : m_menuCommands) {
        // Checked on every call, not while reading the menu, so items hidden later are respected.
        if (std::find(m_hiddenMenuIds.begin(), m_hiddenMenuIds.end(), int(id)) != m_hiddenMenuIds.end())
            continue;
        CCmdUI ui(id);
        ui.DoUpdate(anchor, TRUE);
        if (ui.IsEnabled())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

CDrawButtonGroup::CDrawButtonGroup(CWnd* host, BOOL vertical) : m_vertical(vertical), m_host(host) {}
CDrawButtonGroup::~CDrawButtonGroup() = default;

// The group takes ownership, so the button must come from new and must not be deleted elsewhere.
void CDrawButtonGroup::Add(CDrawButton* button) { m_items.emplace_back(button); }

void CDrawButtonGroup::Remove(CDrawButton* button)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == button; });
    if (it != m_items.end()) {
        // Ownership goes back to the caller; without the release, erase would delete the button.
        it->release();
        m_items.erase(it);
    }
}

CDrawButton* CDrawButtonGroup::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

CDrawButton* CDrawButtonGroup::FindById(int id) const
{
    for (const auto& b : m_items)
        if (b->GetId() == id)
            return b.get();
    return nullptr;
}

// Finds hidden and disabled buttons too; their own handlers turn the clicks away.
CDrawButton* CDrawButtonGroup::HitTest(CPoint pt) const
{
    for (const auto& b : m_items)
        if (b->GetRect().PtInRect(pt))
            return b.get();
    return nullptr;
}

void CDrawButtonGroup::SetOrigin(CPoint pt, BOOL relayout)
{
    m_origin = pt;
    if (relayout)
        Layout();
}

void CDrawButtonGroup::SetShowText(BOOL on, BOOL relayout)
{
    m_showText = on;
    for (auto& b : m_items)
        b->SetShowText(on);
    if (relayout)
        Layout();
}

// These are lower limits: Layout still lets a button grow beyond them.
void CDrawButtonGroup::SetItemSize(int w, int h)
{
    m_fixedSize = TRUE;
    m_minW = w;
    m_minH = h;
}

void CDrawButtonGroup::SetWrapWidth(int width)
{
    m_wrap = TRUE;
    // Compared with a button's right edge, so it is a position in host coordinates, not a width
    // from the origin.
    m_wrapWidth = width;
}

void CDrawButtonGroup::SetVisible(BOOL on)
{
    m_visible = on;
    for (auto& b : m_items)
        b->SetVisible(on);
}

// Moves origin, buttons and bounds together, so a later Layout starts from the new place.
void CDrawButtonGroup::Offset(int dx, int dy)
{
    m_origin.Offset(dx, dy);
    for (auto& b : m_items) {
        CRect rc = b->GetRect();
        rc.OffsetRect(dx, dy);
        b->SetRect(rc);
    }
    m_rect.OffsetRect(dx, dy);
}

void CDrawButtonGroup::Inflate(int dx, int dy)
{
    m_origin.Offset(dx, dy);
    for (auto& b : m_items) {
        CRect rc = b->GetRect();
        rc.InflateRect(dx, dy);
        b->SetRect(rc);
    }
    m_rect.InflateRect(dx, dy);
}

// Places buttons one after another from the origin: with spacing 2, widths 30 and 40 give 0 to 30
// and 32 to 72. m_rect grows to cover them all.
void CDrawButtonGroup::Layout()
{
    m_rect.SetRectEmpty();
    int x = m_origin.x, y = m_origin.y;
    CRect prev;
    bool first = true;
    for (auto& item : m_items) {
        CRect rc;
        if (item->IsSeparator()) {
            // A separator is 24 high and centred on the item before it: after one 30 high it
            // starts 3 lower.
            int top = y;
            if (!first)
                top += (prev.Height() - 24) / 2;
            rc = CRect(x, top, x + m_separatorWidth, top + 24);
        } else {
            int w = 0, h = 0;
            item->CalcSize(&w, &h, m_showText);
            if (m_fixedSize) {
                w = std::max(w, m_minW);
                h = std::max(h, m_minH);
            }
            rc = CRect(x, y, x + w, y + h);
        }
        if (m_vertical)
            y = rc.bottom + m_spacing;
        else
            x = rc.right + m_spacing;
        if (!item->IsSeparator()) {
            // A button lower than its predecessor is centred on it, so 20 after 30 moves down 5.
            if (!first && rc.Height() < prev.Height())
                rc.OffsetRect(0, (prev.Height() - rc.Height()) / 2);
            // Past the wrap edge the button goes back to the origin's left and down a row. With
            // origin 0, spacing 2 and limit 100, one at 90 to 120, 20 high, moves to 0 to 30 and
            // 22 lower. x and y follow, so the next button continues on that row.
            if (m_wrap && rc.right > m_wrapWidth) {
                rc.OffsetRect(m_origin.x - rc.left, rc.Height() + m_spacing);
                x = rc.right + m_spacing;
                y = rc.top;
            }
        }
        item->SetRect(rc);
        prev = rc;
        if (first)
            m_rect = rc;
        else
            m_rect.UnionRect(m_rect, rc);
        first = false;
    }
}

void CDrawButtonGroup::SetRect(const CRect& rc, BOOL recentre)
{
    m_rect = rc;
    if (!recentre)
        return;
    // Buttons move only vertically: with the centre at 20, one spanning 5 to 25 moves down 5.
    const int centre = rc.top + rc.Height() / 2;
    for (auto& b : m_items) {
        CRect r = b->GetRect();
        r.OffsetRect(0, centre - (r.top + r.Height() / 2));
        b->SetRect(r);
    }
}

void CDrawButtonGroup::Draw(CDC* dc)
{
    if (!m_visible || !dc->GetPainter())
        return;
    QPainter* p = dc->GetPainter();
    // An empty clip means no clipping, and then nothing is skipped. The four-pixel margin below
    // keeps buttons whose contents reach slightly outside their rectangle.
    const QRect clip = p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : QRect();
    for (auto& b : m_items) {
        if (!b->IsVisible())
            continue;
        if (!clip.isEmpty() && !clip.intersects(b->GetRect().ToQt().adjusted(-4, -4, 4, 4)))
            continue;
        b->Draw(dc);
    }
}

void CDrawButtonGroup::LockUpdate()
{
    for (auto& b : m_items)
        b->LockUpdate();
}

void CDrawButtonGroup::UnlockUpdate()
{
    for (auto& b : m_items)
        b->UnlockUpdate();
}

void CDrawButtonGroup::UpdateCmdUI()
{
    for (auto& b : m_items)
        b->UpdateCmdUI();
}

// ---------------------------------------------------------------------------------------------

bool CDrawButtonTracker::OnMouseMove(CPoint pt)
{
    CDrawButton* item = m_hit(pt);
    // Also true while moving over empty space, where both are null. The result tells whether the
    // hovered button changed.
    if (item == m_hovered)
        return false;
    // The old button is left before the new one is entered, so the tracker has one hovered at a
    // time. The pointer is not owned: clear it with OnMouseLeave before deleting that button.
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = item;
    if (m_hovered)
        m_hovered->OnMouseEnter();
    return true;
}

void CDrawButtonTracker::OnMouseLeave()
{
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = nullptr;
}

CDrawButton* CDrawButtonTracker::OnLButtonDown(CPoint pt)
{
    CDrawButton* item = m_hit(pt);
    if (item)
        item->OnLButtonDown(pt);
    return item;
}

CDrawButton* CDrawButtonTracker::OnLButtonUp(CPoint pt)
{
    // Looks up the button again at the release point; one that was not pressed ignores the call.
    CDrawButton* item = m_hit(pt);
    if (item)
        item->OnLButtonUp(pt);
    return item;
}
