// Keyboard use of the tool pane's drawn buttons. Tab and Shift+Tab walk the buttons a user sees,
// in reading order, and leave the pane after the last (before the first); the arrow keys move
// within the pane; Space and Enter press the button with focus, which is drawn with a ring.
// A click does not take focus from the page a user reads.

#include "frame/ToolPane.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

CDrawButton* CBrxEdt_ToolPane::FocusedButton() const
{
    if (!m_focused)
        return nullptr;
    const std::vector<CDrawButton*> shown = ShownButtons();
    return std::find(shown.begin(), shown.end(), m_focused) != shown.end() && m_focused->IsEnabled() ? m_focused
                                                                                                     : nullptr;
}

bool CBrxEdt_ToolPane::MoveFocus(bool next)
{
    std::vector<CDrawButton*> usable = ShownButtons();
    std::erase_if(usable, [](const CDrawButton* b) { return !b->IsEnabled(); });
    if (usable.empty())
        return false;
    auto at = std::find(usable.begin(), usable.end(), FocusedButton());
    if (at == usable.end())
        at = next ? usable.begin() : usable.end() - 1;
    else if (next ? at + 1 == usable.end() : at == usable.begin())
        return false;
    else
        at += next ? 1 : -1;
    m_focused = *at;
    update();
    return true;
}

bool CBrxEdt_ToolPane::focusNextPrevChild(bool next)
{
    if (hasFocus() && MoveFocus(next))
        return true;
    m_focused = nullptr;
    update();
    const bool moved = CWnd::focusNextPrevChild(next);
    if (hasFocus()) // nothing else takes focus: start again at the other end
        MoveFocus(next);
    return moved;
}

// Focus the pane did not ask for (the window activated, the focused page closed) belongs to what
// comes after the pane, the page a user reads: only Tab, Shift+Tab and a shortcut bring it here.
bool CBrxEdt_ToolPane::PassOnUnaskedFocus(Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        return false;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == window() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(reason);
            return true;
        }
    }
    return false;
}

void CBrxEdt_ToolPane::PassOnFocusOfHiddenWindows()
{
    // The toolkit moves focus out of a window being hidden as a Tab would: told apart here by the
    // window it came from, which is no longer shown.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this && old && !old->isVisible())
            PassOnUnaskedFocus(Qt::OtherFocusReason);
    });
}

void CBrxEdt_ToolPane::focusInEvent(QFocusEvent* e)
{
    if (PassOnUnaskedFocus(e->reason()))
        return;
    // Tab enters at the first button, Shift+Tab at the last; other ways in keep the last one.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason || !FocusedButton()) {
        m_focused = nullptr;
        MoveFocus(e->reason() != Qt::BacktabFocusReason);
    }
    CWnd::focusInEvent(e);
    update();
}

void CBrxEdt_ToolPane::focusOutEvent(QFocusEvent* e)
{
    CWnd::focusOutEvent(e);
    update();
}

void CBrxEdt_ToolPane::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    switch (vk) {
    case VK_SPACE:
    case VK_RETURN:
        if (CDrawButton* b = FocusedButton()) {
            PressButton(b);
            update();
            return;
        }
        break;
    case VK_RIGHT:
    case VK_LEFT:
        MoveFocus(vk == VK_RIGHT);
        return;
    default:
        break;
    }
    CWnd::OnKeyDown(vk, repeat, flags);
}

void CBrxEdt_ToolPane::DrawFocusRing(QPainter* p) const
{
    const CDrawButton* b = hasFocus() ? FocusedButton() : nullptr;
    if (!b)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(QColor(0, 84, 196), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(b->GetRect().ToQt()).adjusted(1, 1, -1, -1), 5, 5);
    p->restore();
}
