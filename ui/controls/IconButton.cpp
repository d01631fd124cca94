/*
 * Paints a face, a state picture, a caption and an optional border, and lets a click check the
 * button when it belongs to a toggle group. The press is remembered in m_bPressed, and a release
 * inside the client area checks this button, then unchecks the group. DrawControl chooses colours
 * and picture from the enabled, hover and checked states. TextFits repeats its layout sums, so the
 * two must change together.
 */
#include "ui/controls/IconButton.h"

#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"
#include "ui/controls/ToggleGroup.h"

#include <QFontMetrics>
#include <QPainter>

CBrxEdtIconButton::CBrxEdtIconButton(QWidget* parent) : CSkinButton(parent) {}

// Uses the icon size in force at the call, so m_nIconWidth and m_nIconHeight must be set first.
void CBrxEdtIconButton::SetIcon(const QString& path) { LoadIcon(path, m_nIconWidth, m_nIconHeight); }

bool CBrxEdtIconButton::LoadIcon(const QString& path, int width, int height)
{
    // Loading into a local array leaves the current pictures intact when the load fails.
    QImage images[4];
    if (!LoadStateIcons(path, width, height, images))
        return false;
    for (int i = 0; i < 4; ++i)
        m_images[i] = images[i];
    Invalidate();
    return true;
}

void CBrxEdtIconButton::SetImage(Picture which, const QImage& image)
{
    m_images[which] = image;
    Invalidate();
}

void CBrxEdtIconButton::SetColors(COLORREF normal, COLORREF hover, COLORREF checked)
{
    m_crBack = normal;
    m_crBackHover = hover;
    m_crBackChecked = checked;
    Invalidate();
}

void CBrxEdtIconButton::SetCheck(int checked)
{
    if (m_bChecked == checked)
        return;
    m_bChecked = checked;
    Invalidate();
}

void CBrxEdtIconButton::AddToGroup(CBrxEdtIconButton* other) { AddToggleGroupMember(m_group, this, other); }

void CBrxEdtIconButton::OnLButtonDown(UINT flags, CPoint pt)
{
    m_bPressed = 1;
    CSkinButton::OnLButtonDown(flags, pt);
}

void CBrxEdtIconButton::OnLButtonUp(UINT flags, CPoint pt)
{
    const int wasPressed = m_bPressed;
    m_bPressed = 0;
    CRect rc;
    GetClientRect(&rc);
    // A click only ever checks: clicking a checked member leaves it checked. The check is set
    // before the base class handles the release, so code run from there already sees the new
    // state.
    if (wasPressed && m_bToggleGroup && rc.PtInRect(pt)) {
        SetCheck(1);
        UncheckToggleGroup(m_group);
    }
    CSkinButton::OnLButtonUp(flags, pt);
}

bool CBrxEdtIconButton::TextFits() const
{
    const QString text = GetWindowText();
    // Without a font DrawControl draws no caption, so nothing can be cut off.
    if (text.isEmpty() || !m_pTextFont)
        return true;
    // As drawn: centred alone, or after the icon (4 pixels in, 4 pixels after it).
    const int textWidth = QFontMetrics(*m_pTextFont).horizontalAdvance(text);
    const QImage& picture = m_images[kNormal];
    if (picture.isNull())
        return textWidth <= width();
    const int iconWidth = PictureSize(picture).width();
    // A centred 16-pixel icon in a 100-pixel button stands at 42, so the text starts at 62 and has
    // 38 pixels.
    const int left = m_bIconLeft ? 4 : (width() - iconWidth) / 2;
    return left + iconWidth + 4 + textWidth <= width();
}

void CBrxEdtIconButton::DrawControl(QPainter& g, const CRect& item)
{
    g.fillRect(item.ToQt(), ToQColor(m_crSurround));
    const bool enabled = IsWindowEnabled();
    const bool hover = enabled && IsHovered();
    CRect face = item;
    // Toggle group members do not shift when pushed.
    const bool pushed = IsPushed() && !m_bToggleGroup;
    if (pushed)
        face.OffsetRect(2, 2);
    // A disabled button gets no face and shows only the surround colour.
    if (enabled)
        FillRoundRegion(g, face, 8, hover ? m_crBackHover : m_bChecked ? m_crBackChecked : m_crBack);

    // A missing state picture falls through to the next test: a hovered, checked button without a
    // hover picture shows the checked one, and the normal picture is the last resort.
    const QImage* picture = &m_images[kNormal];
    if (hover && !m_images[kHover].isNull())
        picture = &m_images[kHover];
    else if (m_bChecked && !m_images[kChecked].isNull())
        picture = &m_images[kChecked];
    else if (!enabled && !m_images[kDisabled].isNull())
        picture = &m_images[kDisabled];

    const QString text = GetWindowText();
    int textLeft = face.left;
    if (!picture->isNull()) {
        const QSize size = PictureSize(*picture);
        // An icon without text is centred even when m_bIconLeft is set.
        const int x = (m_bIconLeft && !text.isEmpty()) ? face.left + 4 : (face.Width() - size.width()) / 2 + face.left;
        const int y = (face.Height() - size.height()) / 2 + face.top;
        g.drawImage(QRect(QPoint(x, y), size), *picture);
        textLeft = x + size.width() + 4;
    }
    if (!text.isEmpty() && m_pTextFont) {
        g.setFont(*m_pTextFont);
        g.setPen(enabled ? ToQColor(hover ? m_crTextHover : m_crText) : ToQColor(RGB(152, 152, 152)));
        if (picture->isNull())
            g.drawText(face.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, text);
        else
            g.drawText(QRect(textLeft, face.top, face.right - textLeft, face.Height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    if (m_bBorder) {
        const COLORREF color = hover ? m_crBorderHover : m_bChecked ? m_crBorderChecked : m_crBorderNormal;
        // A 1-pixel outline is inset by 0.5 and is Width - 1 wide, so a stroke centred on it stays
        // within the face. When pushed, 2 more come off because the face has moved 2 pixels right
        // and down, past the item's edge.
        const int less = m_nOutlineWidth + (pushed ? 2 : 0);
        const float half = m_nOutlineWidth / 2.0f;
        DrawRoundRect(g, face.left + half, face.top + half, float(face.Width() - less), float(face.Height() - less),
                      10.0f, ToQColor(color).rgba(), float(m_nOutlineWidth), 1, 0, 0, 0);
    }
}

#include "moc_IconButton.cpp"
