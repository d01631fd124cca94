/*
 * Paints the tool pane's buttons in layers: a highlight or capsule goes down first and the base
 * class draws the button over it, except for a checked category tab, which normally draws its own
 * text. The hover, pressed and checked states choose the look at each Draw. The groups correct
 * rectangles after the base layout has placed the buttons, so they depend on its results.
 */
#include "frame/ToolButton.h"
#include "resources/ResourceIds.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

CToolButton::~CToolButton() = default;

// The order decides when several states hold: a checked button that has a page is blue even under
// the mouse. Without a page and with both modes on, hover wins over checked.
COLORREF CToolButton::HighlightColor() const
{
    if (m_page && m_checked)
        return RGB(41, 165, 255);
    if (m_hoverHighlight && m_hover)
        return RGB(195, 213, 227);
    if (m_pressedHighlight && m_checked)
        return RGB(214, 202, 238);
    return kNoColor;
}

void DrawToolHighlight(QPainter* p, const QRectF& rc, const QColor& color)
{
    // A 43 by 43 px box gets radii of 5. A 172 by 43 one would get 20 and 5; they differ by more
    // than 10, so both become 5.
    qreal rx = rc.width() / 4.3 / 2, ry = rc.height() / 4.3 / 2;
    if (std::abs(rx - ry) > 10)
        rx = ry = std::min(rx, ry);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(color, 2.0));
    p->setBrush(color);
    p->drawRoundedRect(rc, rx, ry);
    p->restore();
}

void CToolButton::Draw(CDC* dc)
{
    if (!m_separator && m_visible) {
        QPainter* p = dc->GetPainter();
        // A highlight image rules out the colours below, even while no hover or check makes it
        // show.
        if (!m_highlightImage.isNull()) {
            if (m_hover || m_checked)
                dc->DrawImage(0, m_rect.top, m_highlightImage);
        } else if (m_pressed && m_hoverHighlight) {
            // The pressed look keeps the button's size but moves the highlight 2 px right and
            // down.
            DrawToolHighlight(p, QRectF(m_rect.left + 2, m_rect.top + 2, m_rect.Width(), m_rect.Height()),
                              ToQColor(RGB(195, 213, 227)));
        } else if (COLORREF c = HighlightColor(); c != kNoColor) {
            CRect rc = m_rect;
            rc.InflateRect(4, 2);
            DrawToolHighlight(p, rc.ToQtF(), ToQColor(c));
        }
    }
    CDrawButton::Draw(dc);
}

void CToolButton::OnLButtonDown(CPoint pt)
{
    if (m_visible)
        CDrawButton::OnLButtonDown(pt);
}

void CToolButton::OnLButtonUp(CPoint pt)
{
    if (!m_visible)
        return;
    // Done first, so that the base class handles the release with the button already unchecked.
    if (m_checked && m_uncheckOnClick)
        SetCheck(FALSE);
    CDrawButton::OnLButtonUp(pt);
}

QPainterPath CategoryCapsule(const QRectF& box)
{
    const qreal h = box.height();
    // The arcs reach beyond the box, so callers need room at the sides: a box from 0 to 100, 20 px
    // high, gives a capsule from -5 to 110.
    const qreal cx = box.left() + h / 4;
    QPainterPath path;
    path.moveTo(cx, box.bottom());
    path.arcTo(QRectF(cx - h / 2, box.top(), h, h), 270, -180);
    path.lineTo(box.right(), box.top());
    path.arcTo(QRectF(box.right() - h / 2, box.top(), h, h), 90, -180);
    path.closeSubpath();
    return path;
}

void CToolCategoryButton::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    // Without texts (a narrow pane) the checked tab still shows its name in its own look.
    if (!m_visible || !p || !m_font || m_text.isEmpty() || (!m_showText && !m_checked)) {
        // This goes past CToolButton::Draw, so no tool highlight appears behind a category tab.
        CDrawButton::Draw(dc);
        return;
    }
    int tw = 0, th = 0;
    CalcTextSize(&tw, &th);
    QRectF box(m_rect.left + (m_rect.Width() - tw) / 2, m_rect.top + (m_rect.Height() - th) / 2, tw, th);
    box.adjust(-2, -4, 2, 4);
    if (m_hover && !m_checked) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->fillPath(CategoryCapsule(box.adjusted(0, -2, 0, 2)), QColor(174, 218, 251));
        p->restore();
        CDrawButton::Draw(dc);
    } else if (m_checked) {
        // The gradient spans the box, so outline and text share the same colour at the same x.
        QLinearGradient grad(box.left(), 0, box.right(), 0);
        grad.setColorAt(0, QColor(88, 139, 246));
        grad.setColorAt(1, QColor(235, 146, 219));
        const QPainterPath capsule = CategoryCapsule(box);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->fillPath(capsule, Qt::white);
        p->strokePath(capsule, QPen(QBrush(grad), 2.0));
        p->setFont(*m_font);
        p->setPen(QPen(QBrush(grad), 1.0));
        p->drawText(
            QRectF(m_rect.left + (m_rect.Width() - tw) / 2.0, m_rect.top + (m_rect.Height() - th) / 2.0, tw + 1, th),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
        p->restore();
    } else {
        CDrawButton::Draw(dc);
    }
}

CToolButtonGroup::~CToolButtonGroup() = default;

void CToolButtonGroup::Layout()
{
    CDrawButtonGroup::Layout();
    if (!m_stretch)
        return;
    // Only the right edge moves, which suits one button per row; buttons side by side would
    // overlap.
    for (auto& b : m_items) {
        CRect rc = b->GetRect();
        rc.right = m_rect.right;
        b->SetRect(rc);
    }
}

void CSearchButtonGroup::Layout()
{
    CToolButtonGroup::Layout();
    // Widened after the buttons are placed, so the background grows to the left while they stay
    // where they are.
    m_rect.left -= m_rect.Height() / 4;
    if (CDrawButton* box = FindById(ID_SEARCH_BOX)) {
        CRect rc = box->GetRect();
        // Moves the box down by half the space below it: a 20 px box at the top of a 30 px group
        // moves 5 px and ends up centred.
        rc.OffsetRect(0, (m_rect.bottom - rc.bottom) / 2);
        box->SetRect(rc);
    }
}

void CSearchButtonGroup::Draw(CDC* dc)
{
    if (!m_visible)
        return;
    // The background has to come before the buttons, or it would cover them.
    if (QPainter* p = dc->GetPainter()) {
        CRect rc = m_rect;
        rc.InflateRect(1, 1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QColor(237, 237, 237));
        p->setBrush(QColor(237, 237, 237));
        p->drawRoundedRect(rc.ToQtF(), 2, 2);
        p->restore();
    }
    CToolButtonGroup::Draw(dc);
}
