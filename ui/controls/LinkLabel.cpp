/*
 * Paints one line of text in the colours of the current state and, when a split word divides it,
 * records where the two links lie. The setters store values without repainting, so they take
 * effect at the next paint. The part rectangles come out of DrawControl, so a hit test needs a
 * paint first.
 */
#include "ui/controls/LinkLabel.h"

#include "ui/PdfIcon.h"
#include "ui/controls/SkinPaint.h"

#include <QFontMetrics>
#include <QPainter>

CLinkLabel::CLinkLabel(QWidget* parent) : CSkinButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CLinkLabel::SetBkColors(COLORREF normal, COLORREF hover, COLORREF disabled)
{
    m_bk[0] = normal;
    m_bk[1] = hover;
    m_bk[2] = disabled;
}

void CLinkLabel::SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled)
{
    m_text[0] = normal;
    m_text[1] = hover;
    m_text[2] = disabled;
}

CLinkLabel* CLinkLabel::SetAlignment(int flags)
{
    m_format = flags;
    return this;
}

void CLinkLabel::SetUnderline(int on) { m_underline = on; }

// The font is read through this pointer at every paint and in TextFits, so it must outlive the
// label or be set back to null.
void CLinkLabel::SetLinkFont(const QFont* font) { m_font = font; }

CLinkLabel* CLinkLabel::SetIcon(const QImage& icon)
{
    m_icon = icon;
    return this;
}

void CLinkLabel::SetSplitWord(const QString& word) { m_splitWord = word; }

bool CLinkLabel::TextFits() const
{
    // As drawn: on one line, after the icon when there is one.
    const QFont font = m_font ? *m_font : ParentFont();
    // Same left edge as in DrawControl, so change both together: an icon 16 wide puts the text at
    // 12 + 16 + 12 = 40.
    const int textLeft = m_icon.isNull() ? 0 : 12 + LogicalSize(m_icon).cx + 12;
    return QFontMetrics(font).horizontalAdvance(GetWindowText()) <= width() - textLeft;
}

void CLinkLabel::DrawControl(QPainter& g, const CRect& rc)
{
    const bool enabled = IsWindowEnabled();
    // Index into both colour arrays; disabled wins over hovered.
    const int state = !enabled ? 2 : IsHovered() ? 1 : 0;
    g.fillRect(rc.ToQt(), ToQColor(m_bk[state]));

    int textLeft = rc.left;
    if (!m_icon.isNull()) {
        const CSize s = LogicalSize(m_icon);
        const int x = rc.left + 12;
        g.drawImage(QRect(x, rc.top + (rc.Height() - s.cy) / 2, s.cx, s.cy), m_icon);
        textLeft = x + s.cx + 12;
    }
    const QFont font = m_font ? *m_font : ParentFont();
    const QFontMetrics metrics(font);
    g.setFont(font);
    g.setPen(ToQColor(m_text[state]));
    const QRect textRect(textLeft, rc.top, rc.right - textLeft, rc.Height());
    int align = Qt::TextSingleLine;
    align |= (m_format & kRight) ? Qt::AlignRight : (m_format & kCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    align |= (m_format & kVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    const QString text = GetWindowText();
    g.drawText(textRect, align, text);

    // The split word keeps the normal colour, so that only the two parts around it light up.
    const int at = m_splitWord.isEmpty() ? -1 : text.indexOf(m_splitWord);
    if (at > 0) {
        const int whole = metrics.horizontalAdvance(text);
        const int first = metrics.horizontalAdvance(text.left(at));
        const int word = metrics.horizontalAdvance(m_splitWord);
        // Repeats the centring of drawText, so it fits horizontally centred text: with 200 pixels
        // of room, 120 of text and 50 before the word, the word starts 40 + 50 = 90 from textLeft.
        const int x0 = textLeft + (textRect.width() - whole) / 2 + first;
        g.setPen(ToQColor(m_text[enabled ? 0 : 2]));
        g.drawText(QRect(x0, rc.top, word + 2, rc.Height()),
                   Qt::TextSingleLine | Qt::AlignLeft | (align & Qt::AlignVertical_Mask), m_splitWord);
        g.setPen(ToQColor(m_text[state]));
        m_rcFirstPart = CRect(x0 - first, rc.top, x0, rc.bottom);
        // The second part runs on to the label's right edge, blank space included.
        m_rcSecondPart = CRect(x0 + word, rc.top, rc.right, rc.bottom);
    }
    if (m_underline) {
        const int y = rc.top + metrics.height() + 1;
        const int width = metrics.horizontalAdvance(text);
        const int x = m_format == kRight ? rc.right - width - 4 : textLeft;
        g.drawLine(x, y, rc.right, y);
    }
}

#include "moc_LinkLabel.cpp"
