#pragma once
// The shared Esc handling of floating panes and popups.

#include "platform/Wnd.h"

// Esc hides the window (releasing the mouse when it holds it); TRUE when the key was Esc.
BOOL HideOnEscapeKey(CWnd* wnd, UINT vk);
