/*
 * Gives up the mouse capture before hiding; a null window or another key returns FALSE.
 */
#include "ui/controls/EscapeKey.h"

#include "platform/VirtualKeys.h"

BOOL HideOnEscapeKey(CWnd* wnd, UINT vk)
{
    if (!wnd || vk != VK_ESCAPE)
        return FALSE;
    if (CWnd::GetCapture() == wnd)
        CWnd::ReleaseCapture();
    wnd->ShowWindow(SW_HIDE);
    return TRUE;
}
