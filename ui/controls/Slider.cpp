/*
 * Maps a position between m_min and m_max to a thumb on a channel and back again. GetChannelRect
 * sets the geometry, GetThumbRect turns the position into pixels and PosFromX does the reverse,
 * for painting and mouse input alike. User input ends in MoveTo, which stores the position and
 * sends WM_HSCROLL to the parent; SetPos and SetRange change it silently, so a parent may call
 * them from its scroll handler without a loop.
 */
#include "ui/controls/Slider.h"

#include "platform/Controls.h"
#include "platform/VirtualKeys.h"
#include "ui/controls/SkinPaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kThumbWidth = 10;
constexpr int kThumbHeight = 18;
constexpr int kChannelHeight = 4;
} // namespace

CBrxEdt_Slider::CBrxEdt_Slider(QWidget* parent) : CSkinControl(parent) { setFocusPolicy(Qt::StrongFocus); }

void CBrxEdt_Slider::SetRange(int minPos, int maxPos, BOOL redraw)
{
    m_min = minPos;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds:
    // SetRange(10, 5) gives 10 to 10.
    m_max = std::max(minPos, maxPos);
    m_pos = std::clamp(m_pos, m_min, m_max);
    if (redraw)
        Invalidate();
}

void CBrxEdt_Slider::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_min, m_max);
    Invalidate();
}

// The ends are inset by half a thumb plus 2 pixels, so the thumb stays inside the control at both
// extremes. A control 114 wide has a channel from 7 to 107; a very narrow one still gets a width
// of 1.
void CBrxEdt_Slider::GetChannelRect(CRect* rc) const
{
    const int top = (height() - kChannelHeight) / 2;
    *rc = CRect(kThumbWidth / 2 + 2, top, std::max(kThumbWidth / 2 + 3, width() - kThumbWidth / 2 - 2),
                top + kChannelHeight);
}

void CBrxEdt_Slider::GetThumbRect(CRect* rc) const
{
    CRect ch;
    GetChannelRect(&ch);
    const int span = ch.Width();
    const int range = m_max - m_min;
    // On that 100-pixel channel, position 25 of 0 to 100 puts the centre at 32. The 64-bit product
    // cannot overflow for large ranges, and an empty range rests at the left end.
    const int cx = ch.left + (range > 0 ? int(qint64(m_pos - m_min) * span / range) : 0);
    const int h = std::min(kThumbHeight, height());
    const int top = (height() - h) / 2;
    *rc = CRect(cx - kThumbWidth / 2, top, cx - kThumbWidth / 2 + kThumbWidth, top + h);
}

int CBrxEdt_Slider::PosFromX(int x) const
{
    CRect ch;
    GetChannelRect(&ch);
    if (ch.Width() <= 0)
        return m_min;
    const int clamped = std::clamp(x, ch.left, ch.right);
    // Adding half the width rounds to the nearest position. With range 0 to 10 on a 100-pixel
    // channel, x = 31 is 24 pixels in: (240 + 50) / 100 = 2, while x = 32 gives 3.
    return m_min + int((qint64(clamped - ch.left) * (m_max - m_min) + ch.Width() / 2) / ch.Width());
}

// Notifies even when the position is unchanged, since the end-of-track message must still go out.
// The position is stored first, so the parent's handler reads the new value from GetPos. The
// message carries only its low 16 bits.
void CBrxEdt_Slider::MoveTo(int pos, UINT code)
{
    pos = std::clamp(pos, m_min, m_max);
    if (pos != m_pos) {
        m_pos = pos;
        Invalidate();
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(int(code), m_pos), LPARAM(static_cast<CWnd*>(this)));
}

void CBrxEdt_Slider::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), ToQColor(m_crBack));
    CRect ch, thumb;
    GetChannelRect(&ch);
    GetThumbRect(&thumb);
    auto capsule = [&](qreal left, qreal right, const QBrush& brush) {
        if (right <= left)
            return;
        g.fillPath(CapsulePath(QRectF(left, ch.top, right - left, ch.Height())), brush);
    };
    const qreal mid = (thumb.left + thumb.right) / 2.0;
    if (m_bSimple) {
        QLinearGradient grad(QPointF(ch.left, ch.top + ch.Height() / 2.0),
                             QPointF(ch.right, ch.top + ch.Height() / 2.0));
        grad.setColorAt(0, Qt::white);
        grad.setColorAt(1, ToQColor(m_crTrack));
        capsule(ch.left, ch.right, grad);
    } else {
        capsule(ch.left, ch.right, ToQColor(m_crTrack));
        capsule(ch.left, mid, IsWindowEnabled() ? QColor(Qt::black) : QColor(170, 170, 170));
        // The dark capsule's round end runs 2 pixels past mid; the light part is laid over it and
        // the thumb then hides the join.
        capsule(mid + 1, ch.right, ToQColor(m_crTrack));
    }
    FillRoundRegion(g, thumb, 6, RGB(205, 205, 205));
    // The smaller fill on top leaves a 1-pixel grey rim round the thumb.
    CRect inner = thumb;
    inner.DeflateRect(1, 1);
    FillRoundRegion(g, inner, 6, m_bHover ? RGB(215, 215, 215) : RGB(255, 255, 255));
}

void CBrxEdt_Slider::OnLButtonDown(UINT, CPoint pt)
{
    SetFocus();
    CRect thumb;
    GetThumbRect(&thumb);
    m_dragging = true;
    // Keeps the point where the thumb was gripped: with the centre at 32, a press at 35 stores 3,
    // and later moves subtract it so the thumb does not jump. A press elsewhere stores 0 and
    // brings the thumb's centre to the pointer.
    m_dragOffset = thumb.PtInRect(pt) ? pt.x - (thumb.left + thumb.right) / 2 : 0;
    MoveTo(PosFromX(pt.x - m_dragOffset), TB_THUMBTRACK);
}

void CBrxEdt_Slider::OnLButtonUp(UINT, CPoint pt)
{
    // A release without a press on the slider sends nothing.
    if (!m_dragging)
        return;
    m_dragging = false;
    MoveTo(PosFromX(pt.x - m_dragOffset), TB_THUMBPOSITION);
    MoveTo(m_pos, TB_ENDTRACK);
}

void CBrxEdt_Slider::OnMouseMove(UINT flags, CPoint pt)
{
    CSkinControl::OnMouseMove(flags, pt);
    CRect thumb;
    GetThumbRect(&thumb);
    m_bHover = thumb.PtInRect(pt) ? 1 : 0;
    if (m_dragging)
        MoveTo(PosFromX(pt.x - m_dragOffset), TB_THUMBTRACK);
}

void CBrxEdt_Slider::OnMouseLeave()
{
    CSkinControl::OnMouseLeave();
    m_bHover = 0;
}

void CBrxEdt_Slider::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // At least 1, so that paging still moves in ranges under 10, where the division gives 0.
    const int page = std::max(1, (m_max - m_min) / 10);
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        MoveTo(m_pos - 1, 0 /* TB_LINEUP */);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        MoveTo(m_pos + 1, 1 /* TB_LINEDOWN */);
        break;
    case VK_PRIOR:
        MoveTo(m_pos - page, 2);
        break;
    case VK_NEXT:
        MoveTo(m_pos + page, 3);
        break;
    case VK_HOME:
        MoveTo(m_min, 6);
        break;
    case VK_END:
        MoveTo(m_max, 7);
        break;
    default:
        CSkinControl::OnKeyDown(vk, repeat, flags);
        return;
    }
    // Each handled key ends with this second message; other keys have returned above without one.
    MoveTo(m_pos, TB_ENDTRACK);
}

#include "moc_Slider.cpp"
