/*
 * Turns mouse and key input into one click path. A press arms the button, moves update the pressed
 * look, and a release inside the client area calls Click, as do Space and, on push buttons, Enter.
 * Click runs the subclass hook, then notifies the parent, then emits the signal. Painting asks
 * IsEnterButton whether to add the default-button mark.
 */
#include "ui/controls/SkinButton.h"

#include "platform/Dialog.h"
#include "platform/VirtualKeys.h"
#include "ui/controls/FocusMarks.h"

#include <QApplication>
#include <QPushButton>

CSkinButton::CSkinButton(QWidget* parent) : CSkinControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The Enter mark moves with the focus between the buttons of a window, so every button
    // repaints on a focus change, not only the two that gained and lost it.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible())
            update();
    });
}

bool CSkinButton::PressesOnEnter(const QWidget* w)
{
    if (!w || !w->isEnabled())
        return false;
    if (qobject_cast<const QPushButton*>(w))
        return true;
    const auto* drawn = qobject_cast<const CSkinButton*>(w);
    return drawn && drawn->IsPushButton() && drawn->focusPolicy() != Qt::NoFocus;
}

bool CSkinButton::IsEnterButton() const
{
    if (!IsPushButton() || !isEnabled() || focusPolicy() == Qt::NoFocus)
        return false;
    const QWidget* focus = window()->focusWidget();
    if (focus == this)
        return true;
    // Another focused push button takes Enter for itself, so the default button loses its mark
    // meanwhile.
    if (PressesOnEnter(focus))
        return false;
    // The nearest enclosing dialog decides: the walk stops at the first CDialog, even when that
    // dialog is itself nested in another.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (const auto* dialog = qobject_cast<const CDialog*>(w))
            return dialog->GetDlgItem(dialog->GetDefID()) == this;
    return false;
}

void CSkinButton::DrawKeyboardMarks(QPainter& g, const CRect& rc)
{
    if (IsEnterButton())
        DrawDefaultButtonMark(g, this, rc.ToQt(), MarkRadius());
    CSkinControl::DrawKeyboardMarks(g, rc);
}

void CSkinButton::Click()
{
    // Covers keys and direct calls as well: a disabled button neither runs the hook nor notifies.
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
    // The press is remembered and then cleared before Click, so click handlers already find the
    // button released.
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
        // Only m_pushed follows the pointer. m_down stays set, so dragging out releases the look,
        // dragging back restores it, and a release outside does not click.
        const bool inside = rc.PtInRect(pt);
        if (inside != m_pushed) {
            m_pushed = inside;
            Invalidate();
        }
    }
}

void CSkinButton::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk == VK_SPACE || (vk == VK_RETURN && IsPushButton())) {
        Click();
        return;
    }
    CSkinControl::OnKeyDown(vk, repeat, flags);
}

#include "moc_SkinButton.cpp"
