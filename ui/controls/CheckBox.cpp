/*
 * Implements three check controls on one click path. A press sets m_bPressed, and a release inside
 * the control or the space key calls the virtual ApplyClick, where each class decides what happens
 * to the check state. SetCheck stores the state, repaints and, for a check, clears the group. The
 * classes differ otherwise in how they draw themselves; the two with a mark share its geometry and
 * the label drawing.
 */
#include "ui/controls/CheckBox.h"

#include "platform/VirtualKeys.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/ToggleGroup.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

CBrxEdtCheckBox::CBrxEdtCheckBox(QWidget* parent) : CSkinButton(parent) {}

void CBrxEdtCheckBox::SetCheck(int check)
{
    if (m_nCheck == check)
        return;
    m_nCheck = check;
    // The new state is stored before the group is cleared. Setting 0 leaves the group alone, so a
    // group can end up with nothing checked.
    if (check == 1)
        UncheckToggleGroup(m_group);
    Invalidate();
}

void CBrxEdtCheckBox::AddToGroup(CBrxEdtCheckBox* other) { AddToggleGroupMember(m_group, this, other); }

void CBrxEdtCheckBox::OnLButtonDown(UINT flags, CPoint pt)
{
    m_bPressed = 1;
    CSkinButton::OnLButtonDown(flags, pt);
}

void CBrxEdtCheckBox::OnLButtonUp(UINT flags, CPoint pt)
{
    CRect rc;
    GetClientRect(&rc);
    // A release counts only if the press began here and the pointer never left. The state changes
    // before the base class handles the release, so whatever that sets off finds the new value.
    if (m_bPressed && rc.PtInRect(pt)) {
        m_bPressed = 0;
        ApplyClick();
    }
    m_bPressed = 0;
    CSkinButton::OnLButtonUp(flags, pt);
}

void CBrxEdtCheckBox::OnMouseLeave()
{
    // Leaving the control cancels a press.
    m_bPressed = 0;
    CSkinButton::OnMouseLeave();
}

void CBrxEdtCheckBox::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Space toggles; Enter goes on to the dialog, whose default button it presses.
    if (vk == VK_SPACE && IsWindowEnabled()) {
        // As with the mouse, the state changes first, so it is already new when Click runs.
        ApplyClick();
        Click();
        return;
    }
    CSkinButton::OnKeyDown(vk, repeat, flags);
}

CRect CBrxEdtCheckBox::MarkRect(const CRect& item) const
{
    // The mark is at most 16 pixels and shrinks with a smaller control. In a 100 x 24 item, size
    // is 16 and top is 4, giving the square (0, 4) to (16, 20).
    const int size = std::min({item.Width(), item.Height(), 16});
    const int top = item.top + (item.Height() - size) / 2;
    return CRect(item.left, top, item.left + size, top + size);
}

QRect CBrxEdtCheckBox::LabelRect(const CRect& item, const CRect& mark)
{
    // The label starts 8 pixels right of the mark: in a 100 pixel wide item with a 16 pixel mark
    // it starts at 24 and is 76 wide.
    return QRect(mark.right + 8, item.top, item.right - mark.right - 8, item.Height());
}

bool CBrxEdtCheckBox::LabelFits() const
{
    // Uses the same rectangles and text flags as the drawing, so the answer matches what DrawLabel
    // shows. Keep them in step.
    const CRect item(0, 0, width(), height());
    const QRect box = LabelRect(item, MarkRect(item));
    const QRect needed = QFontMetrics(ParentFont())
                             .boundingRect(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetWindowText());
    return needed.width() <= box.width() && needed.height() <= box.height();
}

void CBrxEdtCheckBox::DrawLabel(QPainter& g, const CRect& item, const CRect& mark)
{
    g.setFont(ParentFont());
    g.setPen(IsWindowEnabled() ? Qt::black : QColor(152, 152, 152));
    g.drawText(LabelRect(item, mark), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetWindowText());
}

void CBrxEdtCheckBox::DrawControl(QPainter& g, const CRect& item)
{
    g.fillRect(item.ToQt(), ToQColor(m_crBack));
    const CRect mark = MarkRect(item);
    const QRectF m = mark.ToQtF();
    g.setPen(Qt::NoPen);
    g.setBrush(ToQColor(m_nCheck == 1 ? kAccent : RGB(128, 128, 128)));
    g.drawEllipse(m);
    g.setBrush(Qt::white);
    // The white disc, 1 pixel smaller on each side, leaves a one-pixel ring of the first one. The
    // dot below is inset by 4, so a 16 pixel mark gets an 8 pixel dot.
    g.drawEllipse(m.adjusted(1, 1, -1, -1));
    if (m_nCheck == 1) {
        g.setBrush(ToQColor(kAccent));
        g.drawEllipse(m.adjusted(4, 4, -4, -4));
    }
    DrawLabel(g, item, mark);
}

void CBrxEdtRadioButton::DrawControl(QPainter& g, const CRect& item)
{
    g.fillRect(item.ToQt(), ToQColor(m_crBack));
    const CRect mark = MarkRect(item);
    const bool checked = m_nCheck == 1;
    g.fillRect(mark.ToQt(), ToQColor(checked ? kAccent : RGB(158, 158, 158)));
    if (!checked) {
        CRect inner = mark;
        inner.DeflateRect(1, 1);
        g.fillRect(inner.ToQt(), Qt::white);
    } else {
        const double w = mark.Width(), h = mark.Height();
        // Tick points are rounded to whole pixels, halves upwards. For a 16 x 16 mark at the
        // origin they are (3, 6), (6, 13) and (13, 3).
        auto px = [](double v) { return std::floor(v + 0.5); };
        const QPointF points[3] = {{px(mark.left + w / 6), px(mark.top + 2 * h / 5)},
                                   {px(mark.left + 2 * w / 5), px(mark.bottom - h / 5)},
                                   {px(mark.right - w / 6), px(mark.top + h / 5)}};
        g.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(points, 3);
    }
    DrawLabel(g, item, mark);
}

bool CBrxEdtOptionButton::LoadIcon(const QString& path, int width, int height)
{
    // Loading goes into a local array first, so a failure leaves the present pictures as they
    // were.
    QImage images[4];
    if (!LoadStateIcons(path, width, height, images))
        return false;
    for (int i = 0; i < 4; ++i)
        m_images[i] = images[i];
    Invalidate();
    return true;
}

void CBrxEdtOptionButton::SetImage(Picture which, const QImage& image)
{
    m_images[which] = image;
    Invalidate();
}

void CBrxEdtOptionButton::ApplyClick()
{
    // Unlike the square check box, a click never unchecks this button. The loop clears the others
    // even when this one was already checked and SetCheck returned early. It runs after the check,
    // so m_group must not hold this button itself.
    SetCheck(1);
    for (const auto& m : m_group)
        if (m)
            m->SetCheck(0);
}

bool CBrxEdtOptionButton::LabelFits() const
{
    // The text stands alone, 2 pixels in from each edge, or under the picture across the width.
    const int room = m_images[kNormal].isNull() ? width() - 4 : width();
    return QFontMetrics(ParentFont()).horizontalAdvance(GetWindowText()) <= room;
}

void CBrxEdtOptionButton::DrawControl(QPainter& g, const CRect& item)
{
    g.fillRect(item.ToQt(), ToQColor(m_crBack));
    if (m_nCheck == 1) {
        CRect inner = item;
        inner.DeflateRect(4, 4);
        g.fillRect(inner.ToQt(), ToQColor(m_crCheckedBack));
    }
    // A state without its own picture falls through to the next test and finally to the normal
    // one: a pushed, hovered button with no pressed picture shows the hover picture.
    const QImage* picture = &m_images[kNormal];
    if (IsPushed() && !m_images[kPressed].isNull())
        picture = &m_images[kPressed];
    else if (!IsWindowEnabled() && !m_images[kDisabled].isNull())
        picture = &m_images[kDisabled];
    else if (IsHovered() && !m_images[kHover].isNull())
        picture = &m_images[kHover];

    const QString text = GetWindowText();
    g.setFont(ParentFont());
    g.setPen(IsWindowEnabled() ? Qt::black : QColor(152, 152, 152));
    if (picture->isNull()) {
        CRect r = item;
        r.DeflateRect(2, 2);
        g.drawText(r.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    const QSize size = PictureSize(*picture);
    const int textHeight = QFontMetrics(g.font()).height();
    // Picture, 4 pixel gap and text line are centred as one block. A 32 pixel picture with 16
    // pixel text makes 52; in an 80 pixel item the picture starts at 14 and the text at 50.
    const int block = size.height() + 4 + textHeight;
    const int top = item.top + (item.Height() - block) / 2;
    g.drawImage(QRect(QPoint(item.left + (item.Width() - size.width()) / 2, top), size), *picture);
    g.drawText(QRect(item.left, top + size.height() + 4, item.Width(), textHeight),
               Qt::AlignCenter | Qt::TextSingleLine, text);
}

#include "moc_CheckBox.cpp"
