/*
 * Paints a round swatch centred in a cell that asks for 32 by 32 pixels. Draw stacks circles from
 * largest to smallest, so the outer one shows as a thin ring around the colour, and a checked or
 * hovered swatch also gets a white dot on top.
 */
#include "ui/controls/ColorSwatchItem.h"

#include <QPainter>

void CColorSwatchItem::CalcSize(int* width, int* height, BOOL)
{
    if (width)
        *width = 32;
    if (height)
        *height = 32;
}

void CColorSwatchItem::DrawCircle(QPainter& g, const CRect& rc, int d, const QColor& color, bool outlineOnly)
{
    const int left = rc.left + (rc.Width() - d) / 2;
    const int top = rc.top + (rc.Height() - d) / 2;
    const QRectF square(left, top, d, d);
    if (!outlineOnly) {
        g.setPen(Qt::NoPen);
        g.setBrush(color);
        g.drawEllipse(square);
        return;
    }
    g.setPen(QPen(Qt::black, 1.0));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(square);
    g.drawLine(square.bottomLeft(), square.topRight());
}

void CColorSwatchItem::Draw(CDC* dc)
{
    if (!dc || !dc->IsValid() || !IsVisible())
        return;
    QPainter& g = *dc->GetPainter();
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    CRect r = GetRect();
    // Shrinking the square keeps its centre, and the diameter comes from m_nSize: in a 32-pixel
    // cell the circle starts at 8 + (16 - 20) / 2 = 6 and ends at 26.
    r.DeflateRect(8, 8);
    const QColor color = ToQColor(m_crColor);
    if (IsChecked() || IsHovered()) {
        DrawCircle(g, r, m_nSize + 2, Qt::white, false);
        DrawCircle(g, r, m_nSize, color, m_bNoColor != 0);
        CRect dot = r;
        dot.DeflateRect(4, 4);
        DrawCircle(g, dot, m_nSize / 2, Qt::white, false);
    } else {
        if (m_bBorder)
            DrawCircle(g, r, m_nSize + 2, Qt::black, false);
        DrawCircle(g, r, m_nSize, color, m_bNoColor != 0);
    }
    g.restore();
}
