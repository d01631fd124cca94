/*
 * Lets two tool buttons open a popup menu when the mouse is released and pass the choice on as
 * WM_COMMAND. A press only marks the button, and a release without that mark is ignored. Both
 * share ChooseFromMenu, which answers 0 when there is no menu, no host or no choice, and then no
 * command goes out.
 */
#include "frame/ZoomButtons.h"

#include "platform/Menu.h"
#include "platform/WinApp.h"
#include "ui/PdfIcon.h"

#include <QFontMetrics>
#include <QMenu>

namespace {

// Shows menu resource menuId at a point of the host with checkedId checked; the chosen id or 0.
UINT ChooseFromMenu(int menuId, int checkedId, CWnd* host, CPoint pt)
{
    CMenu menu;
    if (menuId <= 0 || !host || !menu.LoadMenu(UINT(menuId)))
        return 0;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    if (checkedId > 0)
        popup->CheckMenuItem(UINT(checkedId), MF_BYCOMMAND | MF_CHECKED);
    CPoint screen = pt;
    host->ClientToScreen(&screen);
    // TPM_RETURNCMD makes the chosen id the return value, so the callers decide where the command
    // goes.
    return popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RETURNCMD, screen.x, screen.y, host);
}

} // namespace

void CZoomModeButton::AddMode(int commandId, const QString& iconPath)
{
    Mode mode{commandId, {}};
    LoadPdfStateIcons(iconPath, m_iconW, m_iconH, &mode.images[0], &mode.images[1], &mode.images[2], &mode.images[3]);
    m_modes.push_back(mode);
}

// Before each paint the pictures of the mode in m_current are copied in; without a match, or when
// its normal picture is null, the pictures set earlier stay.
void CZoomModeButton::Draw(CDC* dc)
{
    // The icon shows the current mode.
    for (const Mode& m : m_modes)
        if (m.id == m_current && !m.images[0].isNull())
            for (int i = 0; i < 4; ++i)
                SetStateImage(i, m.images[i]);
    CToolButton::Draw(dc);
}

void CZoomModeButton::OnLButtonDown(CPoint)
{
    if (!m_visible || m_disabled)
        return;
    m_pressed = TRUE;
    Repaint(2);
}

void CZoomModeButton::OnLButtonUp(CPoint pt)
{
    if (!m_visible || m_disabled || !m_pressed)
        return;
    m_pressed = FALSE;
    if (m_menuId > 0) {
        const UINT chosen = ChooseFromMenu(m_menuId, m_current, m_host, pt);
        m_current = int(chosen);
        CWnd* target = m_notify ? m_notify.data() : AfxGetMainWnd();
        if (chosen && target)
            target->PostMessage(WM_COMMAND, WPARAM(chosen), 0);
    }
    Repaint(2);
}

// With a text 40 wide and an arrow 10 wide the width is 40 + 8 + 4 + 10 = 62. An empty text is
// measured as 6400%, so the box does not collapse.
void CZoomPercentBox::CalcSize(int* width, int* height, BOOL)
{
    const QFont font = m_font.value_or(m_host ? m_host->font() : QFont());
    const QFontMetrics fm(font);
    const QString text = m_text.isEmpty() ? QStringLiteral("6400%") : m_text;
    *width = fm.horizontalAdvance(text) + 8 + (m_arrow ? 4 + GetArrowWidth() : 0);
    *height = fm.height() + 8;
}

void CZoomPercentBox::OnLButtonDown(CPoint)
{
    if (!m_visible || m_disabled)
        return;
    m_pressed = TRUE;
    Repaint(2);
}

void CZoomPercentBox::OnLButtonUp(CPoint pt)
{
    if (!m_visible || m_disabled || !m_pressed)
        return;
    m_pressed = FALSE;
    const UINT chosen = ChooseFromMenu(m_menuId, m_current, m_host, pt);
    // Sent, not posted: the host has handled the choice before the repaint below.
    if (chosen && m_host)
        m_host->SendMessage(WM_COMMAND, WPARAM(chosen), 0);
    Repaint(2);
}
