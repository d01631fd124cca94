#include "ui/controls/SkinButton.h"

#include "platform/VirtualKeys.h"

CSkinButton::CSkinButton(QWidget* parent) : CSkinControl(parent) { setFocusPolicy(Qt::StrongFocus); }

void CSkinButton::Click()
{
    if (!IsWindowEnabled())
        return;
    OnClicked();
    NotifyParent(BN_CLICKED);
    emit clicked();
}

void CSkinButton::OnLButtonDown(UINT, CPoint)
{
    if (focusPolicy() != Qt::NoFocus)
        SetFocus();
    m_down = m_pushed = true;
    Invalidate();
}

void CSkinButton::OnLButtonUp(UINT, CPoint pt)
{
    const bool wasDown = m_down;
    m_down = m_pushed = false;
    Invalidate();
    CRect rc;
    GetClientRect(&rc);
    if (wasDown && rc.PtInRect(pt))
        Click();
}

void CSkinButton::OnMouseMove(UINT flags, CPoint pt)
{
    CSkinControl::OnMouseMove(flags, pt);
    if (m_down) {
        CRect rc;
        GetClientRect(&rc);
        const bool inside = rc.PtInRect(pt);
        if (inside != m_pushed) {
            m_pushed = inside;
            Invalidate();
        }
    }
}

void CSkinButton::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk == VK_RETURN || vk == VK_SPACE) {
        Click();
        return;
    }
    CSkinControl::OnKeyDown(vk, repeat, flags);
}
