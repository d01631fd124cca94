/*
 * Draws only an underlined caption and, with focus, a dotted outline. It fills no background, so
 * the translucent attribute set in the constructor lets what lies behind show through.
 */
#include "ui/controls/FocusButton.h"

#include <QPainter>

CBrxEdtFocusButton::CBrxEdtFocusButton(QWidget* parent) : CSkinButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void CBrxEdtFocusButton::DrawControl(QPainter& g, const CRect& rc)
{
    QFont f = font();
    f.setUnderline(true);
    g.setFont(f);
    g.setPen(IsWindowEnabled() ? ToQColor(m_crText) : QColor(152, 152, 152));
    const int flags = Qt::AlignCenter | ((m_nStyle & kSingleLine) ? Qt::TextSingleLine : Qt::TextWordWrap);
    g.drawText(rc.ToQt(), flags, GetWindowText());
    if (hasFocus()) {
        g.setPen(QPen(ToQColor(m_crText), 1, Qt::DotLine));
        g.setBrush(Qt::NoBrush);
        // Shrunk by one because drawRect's right and bottom lines fall one pixel outside the
        // rectangle.
        g.drawRect(rc.ToQt().adjusted(0, 0, -1, -1));
    }
}

#include "moc_FocusButton.cpp"
