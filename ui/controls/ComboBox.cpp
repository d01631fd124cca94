/*
 * Keeps the owned entries and a selected index, and paints the closed field. A click or an opening
 * key runs ShowDropList, which lends raw entry pointers to a list on the stack and waits in
 * DoModal. On a choice the list calls back SetText and SelectItem, so the selection is updated
 * before DoModal returns. The arrow keys reach SelectItem directly. Entries must stay alive while
 * the list is open.
 */
#include "ui/controls/ComboBox.h"

#include "platform/VirtualKeys.h"
#include "ui/controls/DropList.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QGuiApplication>
#include <QPainter>

CBrxEdtComboBox::CBrxEdtComboBox(QWidget* parent) : CSkinControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_arrow = RenderSkinIcon(SkinPath(QStringLiteral("DropArrow.pdf")), 0, 12, 12);
}

CBrxEdtComboBox::~CBrxEdtComboBox() = default;

// The returned pointer stays valid as more entries are added, since the vector moves the
// unique_ptrs and not the entries. DeleteItem or ResetContent ends its life.
CBrxEdtComboItem* CBrxEdtComboBox::AddString(const QString& text)
{
    auto item = std::make_unique<CBrxEdtComboItem>(text);
    item->m_crNormal = RGB(240, 240, 240);
    item->m_crHot = RGB(224, 224, 224);
    item->m_crChosen = RGB(240, 240, 240);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void CBrxEdtComboBox::SetItemData(CBrxEdtComboItem* item, int itemData)
{
    if (item)
        item->m_nData = itemData;
}

int CBrxEdtComboBox::GetItemData(const CBrxEdtComboItem* item) const { return item ? item->m_nData : 0; }

CBrxEdtComboItem* CBrxEdtComboBox::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

void CBrxEdtComboBox::GetItemText(int index, QString& text) const
{
    const CBrxEdtComboItem* item = GetItem(index);
    text = item ? item->m_strText : QString();
}

int CBrxEdtComboBox::FindString(const QString& text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)]->m_strText == text)
            return i;
    return -1;
}

// An index out of range clears the selection but leaves the shown text as it was. Nothing is
// posted to the parent here; SelectItem does that.
void CBrxEdtComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        m_nCurSel = -1;
        return;
    }
    m_nCurSel = index;
    SetText(m_items[size_t(index)]->m_strText);
}

CBrxEdtComboItem* CBrxEdtComboBox::GetSelectedItem() const { return GetItem(m_nCurSel); }

void CBrxEdtComboBox::SelectItem(CBrxEdtComboItem* item)
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)].get() == item) {
            SetCurSel(i);
            break;
        }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMBO_SELCHANGED, WPARAM(GetDlgCtrlID()), 0);
}

void CBrxEdtComboBox::SetText(const QString& text)
{
    if (m_pEdit) {
        m_pEdit->SetWindowText(text);
        m_pEdit->Invalidate();
    } else {
        SetWindowText(text);
        Invalidate();
    }
}

// Frees the entry, so other pointers to it must be dropped. The index follows the entries that
// move up: with entry 3 selected, deleting entry 1 makes it 2, and deleting entry 3 makes it -1.
void CBrxEdtComboBox::DeleteItem(CBrxEdtComboItem* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == item) {
            const int index = int(it - m_items.begin());
            m_items.erase(it);
            if (m_nCurSel == index)
                m_nCurSel = -1;
            else if (m_nCurSel > index)
                --m_nCurSel;
            return;
        }
}

void CBrxEdtComboBox::ResetContent()
{
    m_items.clear();
    m_nCurSel = -1;
}

void CBrxEdtComboBox::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), ToQColor(RGB(225, 228, 231)));
    FillRoundRegion(g, rc, 6, RGB(250, 250, 250));
    const bool accent = (m_bHover || hasFocus()) && IsWindowEnabled();
    StrokeRoundRect(g, rc, 6, accent ? RGB(235, 146, 219) : RGB(204, 204, 204));
    // The text ends where the arrow begins: in a field 200 wide the arrow spans 168 to 192 and the
    // text 8 to 168.
    m_rcArrow = CRect(rc.right - 32, rc.top, rc.right - 8, rc.bottom);
    const QPoint c = m_rcArrow.ToQt().center();
    if (!m_arrow.isNull()) {
        const QSize s = PictureSize(m_arrow);
        g.drawImage(QRect(QPoint(c.x() - s.width() / 2, c.y() - s.height() / 2), s), m_arrow);
    } else {
        // Without the skin's arrow picture a drawn chevron keeps the field recognisable.
        g.setPen(QPen(ToQColor(IsWindowEnabled() ? RGB(96, 96, 96) : RGB(170, 170, 170)), 1.5));
        const QPointF pts[3] = {{c.x() - 4.0, c.y() - 2.0}, {c.x() + 0.5, c.y() + 2.5}, {c.x() + 5.0, c.y() - 2.0}};
        g.drawPolyline(pts, 3);
    }
    g.setFont(ParentFont());
    g.setPen(IsWindowEnabled() ? Qt::black : QColor(152, 152, 152));
    g.drawText(QRect(rc.left + 4 + 4, rc.top, rc.Width() - 8 - 32, rc.Height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetWindowText());
}

void CBrxEdtComboBox::ShowDropList()
{
    // With an edit over the text, clicks there go to the edit; the arrow still opens the list.
    if (!IsWindowEnabled())
        return;
    CBrxEdtDropList list(this);
    // Borrowing clears m_bHot and points the entry at the list's font, so the selection is marked
    // hot after this loop; marked earlier, it would be lost.
    for (const auto& item : m_items) {
        item->m_bOwned = 0;
        list.AddBorrowedItem(item.get());
    }
    list.m_pOwnerCombo = this;
    CRect rc;
    GetClientRect(&rc);
    // The list's Place adds 12 to this, so a field 200 wide passes 194 and gets a list of 206, or
    // more if a text needs it.
    list.SetWidth(rc.Width() - 6);
    CPoint anchor = m_bDropUp ? CPoint(rc.left - 1, rc.top + 2) : CPoint(rc.left - 1, rc.bottom - 2);
    ClientToScreen(&anchor);
    list.m_ptAnchor = anchor;
    list.m_bDropUp = m_bDropUp;
    // Show the selection as the hot item so the keyboard starts from it.
    if (CBrxEdtComboItem* sel = GetSelectedItem())
        sel->m_bHot = 1;
    list.DoModal();
    // The entries outlive the list whose font they borrowed, so the pointer is cleared before the
    // list goes out of scope.
    for (const auto& item : m_items) {
        item->m_bHot = 0;
        item->m_pFont = nullptr;
    }
}

void CBrxEdtComboBox::OnLButtonDown(UINT, CPoint)
{
    SetFocus();
    ShowDropList();
}

void CBrxEdtComboBox::OnMouseMove(UINT flags, CPoint pt)
{
    CSkinControl::OnMouseMove(flags, pt);
    if (!m_bHover) {
        m_bHover = 1;
        Invalidate();
    }
}

void CBrxEdtComboBox::OnMouseHover(UINT, CPoint) { m_nState |= kStateHover; }

void CBrxEdtComboBox::OnMouseLeave()
{
    m_nState &= ~(kStateHover | kStateTracking);
    m_bHover = 0;
    Invalidate();
}

void CBrxEdtComboBox::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Keys a user expects of a combo box: Up and Down step through the enabled items, Alt+Down,
    // F4, Space and Enter open the list.
    if (vk == VK_UP || vk == VK_DOWN) {
        if (vk == VK_DOWN && (QGuiApplication::keyboardModifiers() & Qt::AltModifier)) {
            ShowDropList();
            return;
        }
        const int step = vk == VK_UP ? -1 : 1;
        // With nothing selected the index is -1, so Down starts at entry 0 while Up starts at -2
        // and finds nothing. The search stops at either end without wrapping.
        for (int i = m_nCurSel + step; i >= 0 && i < GetCount(); i += step)
            if (m_items[size_t(i)]->m_bEnabled) {
                SelectItem(m_items[size_t(i)].get());
                return;
            }
        return;
    }
    if (vk == VK_SPACE || vk == VK_RETURN || vk == 0x73 /* F4 */) {
        ShowDropList();
        return;
    }
    CSkinControl::OnKeyDown(vk, repeat, flags);
}

#include "moc_ComboBox.cpp"
