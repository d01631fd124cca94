/*
 * Holds the paint sequence and hover state shared by the skinned controls. The first mouse move
 * arms hover tracking, the hover event sets the hover bit, and leaving clears both bits. Painting
 * calls DrawControl first and the keyboard marks second, so the marks lie on top.
 */
#include "ui/controls/SkinControl.h"

#include "ui/controls/FocusMarks.h"

#include <QPainter>

// Without mouse tracking, Qt reports moves only while a button is held, and hover would never be
// armed.
CSkinControl::CSkinControl(QWidget* parent) : CWnd(parent) { setMouseTracking(true); }

void CSkinControl::OnPaint()
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    g.setFont(font());
    CRect rc;
    GetClientRect(&rc);
    DrawControl(g, rc);
    DrawKeyboardMarks(g, rc);
}

void CSkinControl::DrawKeyboardMarks(QPainter& g, const CRect& rc)
{
    if (focusPolicy() != Qt::NoFocus)
        DrawKeyboardFocusMark(g, this, rc.ToQt());
}

void CSkinControl::OnMouseMove(UINT, CPoint)
{
    // Arms once per visit; OnMouseLeave clears the bit so that the next entry arms again.
    if (!(m_nState & kStateTracking)) {
        TrackMouseHover(1);
        m_nState |= kStateTracking;
    }
}

void CSkinControl::OnMouseHover(UINT, CPoint)
{
    m_nState |= kStateHover;
    if (ShowsHover())
        Invalidate(TRUE);
}

void CSkinControl::OnMouseLeave()
{
    m_nState &= ~(kStateHover | kStateTracking);
    if (ShowsHover())
        Invalidate(FALSE);
}

void CSkinControl::NotifyParent(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(static_cast<CWnd*>(this)));
}

QFont CSkinControl::ParentFont() const { return parentWidget() ? parentWidget()->font() : font(); }

#include "moc_SkinControl.cpp"
