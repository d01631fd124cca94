/*
 * Paints an edit field that shows a placeholder while it has no real text, and a frame with an
 * optional bottom line. The setters store the state and repaint the inner line; painting then asks
 * ShowsPlaceholder whether to take over or leave the field to the edit.
 */
#include "ui/controls/BrxEdtEdit.h"

#include <QPainter>

CBrxEdtEdit::CBrxEdtEdit(CWnd* parent) : CSkinEdit(parent) {}

void CBrxEdtEdit::SetPlaceholder(const QString& text)
{
    m_strPlaceholder = text;
    m_line->update();
}

void CBrxEdtEdit::SetCentered(bool horizontal, bool vertical)
{
    m_bCenterH = horizontal;
    m_bCenterV = vertical;
    m_line->setAlignment((horizontal ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    m_line->update();
}

bool CBrxEdtEdit::ShowsPlaceholder() const
{
    const QString t = m_line->text().trimmed();
    // An empty placeholder switches the feature off, so an empty field is then left to the edit.
    // Text equal to the placeholder counts as no text.
    return !m_strPlaceholder.isEmpty() && (t.isEmpty() || t == m_strPlaceholder);
}

bool CBrxEdtEdit::PaintClient(QPainter& g, const QRect& rc)
{
    const QString trimmed = m_line->text().trimmed();
    const bool placeholder = ShowsPlaceholder();
    // Real text without centring is the edit's own business (cursor, selection).
    if (!placeholder)
        return false;
    g.fillRect(rc, Qt::white);
    g.setPen(ToQColor(RGB(125, 125, 125)));
    Qt::Alignment align = m_bCenterH ? Qt::AlignHCenter : Qt::AlignLeft;
    align |= m_bCenterV ? Qt::AlignVCenter : Qt::AlignTop;
    QRect text = rc;
    // Top-aligned text is moved in by kEdge on the left and top; the right and bottom edges stay.
    if (!m_bCenterV)
        text.adjust(kEdge, kEdge, 0, 0);
    // Text that is not empty here equals the placeholder, so both branches show the same words.
    g.drawText(text, align | Qt::TextSingleLine, trimmed.isEmpty() ? m_strPlaceholder : trimmed);
    if (m_line->hasFocus()) {
        // Keep a caret visible where typing will start.
        const int x = m_bCenterH ? rc.center().x() : rc.left() + 1;
        g.fillRect(QRect(x, rc.top() + 3, 1, rc.height() - 6), Qt::black);
    }
    return true;
}

void CBrxEdtEdit::DrawFrame(QPainter& g, const CRect& w)
{
    g.fillRect(w.ToQt(), ToQColor(m_crFrame));
    if (!m_bBottomRule)
        return;
    const bool focus = HasEditFocus();
    // In focus-only mode the grey line is never drawn: without focus the method ends here.
    if (m_bFocusOnly && !focus)
        return;
    g.fillRect(QRect(w.left, w.bottom - 1, w.Width(), 1), ToQColor(focus ? RGB(148, 64, 255) : RGB(125, 125, 125)));
}

void CBrxEdtEdit::AfterChar(QChar ch)
{
    // Only a backspace that empties the field needs this repaint, which brings the placeholder
    // back.
    if (ch == QChar(8) && m_line->text().trimmed().isEmpty()) {
        m_line->update();
        update();
    }
}

void CBrxEdtEdit::OnHoverChanged(bool hover)
{
    m_bHover = hover;
    update();
}

#include "moc_BrxEdtEdit.cpp"
