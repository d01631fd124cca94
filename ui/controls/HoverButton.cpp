/*
 * Paints a rounded button whose colours follow its state, disabled before hover before normal,
 * with a centred caption and an optional icon to its left. The setters store values and ask for a
 * repaint. While a timer runs on the button, OnTimer advances the angle that DrawControl passes to
 * the icon.
 */
#include "ui/controls/HoverButton.h"

#include "platform/Dialog.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QFontMetrics>
#include <QPainter>

CBrxEdtHoverButton::CBrxEdtHoverButton(QWidget* parent) : CSkinButton(parent) {}

void CBrxEdtHoverButton::SetBkColors(COLORREF normal, COLORREF hover, COLORREF disabled)
{
    m_bkNormal = normal;
    m_bkHover = hover;
    m_bkDisabled = disabled;
    Invalidate();
}

void CBrxEdtHoverButton::SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled)
{
    m_textNormal = normal;
    m_textHover = hover;
    m_textDisabled = disabled;
    Invalidate();
}

void CBrxEdtHoverButton::ShowIcon(int flag)
{
    m_bShowIcon = flag;
    Invalidate();
}

void CBrxEdtHoverButton::OnTimer(UINT_PTR)
{
    // Nine ticks make a full turn: 320 + 40 wraps to 0.
    m_nIconAngle = (m_nIconAngle + 40) % 360;
    Invalidate(TRUE);
}

void CBrxEdtHoverButton::DrawControl(QPainter& g, const CRect& rc)
{
    const bool enabled = IsWindowEnabled();
    const bool hover = enabled && IsHovered();
    // The frame keeps the normal colour under the pointer, so it stands out as a 1-pixel border
    // only on hover; otherwise frame and fill match.
    const COLORREF frame = enabled ? m_bkNormal : m_bkDisabled;
    const COLORREF fill = !enabled ? m_bkDisabled : hover ? m_bkHover : m_bkNormal;
    FillRoundRegion(g, rc, 4, frame);
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    FillRoundRegion(g, inner, 4, fill);

    // The font behind m_pFont must outlive its use here. TextFits makes the same choice, so it
    // measures what is drawn.
    const QFont font = m_pFont ? *m_pFont : this->font();
    g.setFont(font);
    g.setPen(ToQColor(!enabled ? m_textDisabled : hover ? m_textHover : m_textNormal));
    const QString text = GetWindowText();
    g.drawText(rc.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, text);

    if (m_bShowIcon && !m_strIconPath.isEmpty()) {
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // In a 200-pixel button with 60-pixel text, left is 70 - 32 = 38, so the icon ends at 62,
        // 8 pixels before the text.
        const int left = (rc.Width() - textWidth) / 2 - 32;
        const int top = (rc.Height() - 24) / 2;
        DrawSkinIcon(g, CRect(left, top, left + 24, top + 24), m_strIconPath, 0, -m_nIconAngle);
    }
}

bool CBrxEdtHoverButton::TextFits() const
{
    const QFont font = m_pFont ? *m_pFont : this->font();
    const int textWidth = QFontMetrics(font).horizontalAdvance(GetWindowText());
    // The spinning icon stands 32 pixels left of the centred text.
    const int needed = m_bShowIcon && !m_strIconPath.isEmpty() ? textWidth + 2 * 32 : textWidth;
    return needed <= width() - 2;
}

CBrxEdtHoverButton* MakeOkCancelHoverButton(QWidget* parent, bool isOk, const CancelButtonBacks& cancelBacks)
{
    // A non-null parent owns the button; cancelBacks is read only for Cancel.
    auto* button = new CBrxEdtHoverButton(parent);
    if (isOk) {
        button->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        button->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
    } else {
        button->SetBkColors(cancelBacks.normal, cancelBacks.hover, cancelBacks.disabled);
        button->SetTextColors(RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0));
    }
    return button;
}

#include "moc_HoverButton.cpp"
