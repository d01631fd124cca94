#pragma once
// Private messages and command ids shared by the main window and the views.

#include "platform/Messages.h"

// Go to the page whose 1-based number is in LPARAM (also the page number box's command id).
constexpr UINT WM_GOTO_PAGE = WM_APP + 302;
// The page number box needs more room: the host lays its bar out again.
constexpr UINT WM_RELAYOUT_TOOLBAR = WM_APP + 319;
// The progress popup's parent is told that the user cancelled.
constexpr UINT WM_PROGRESS_CANCELLED = WM_USER + 1340;
constexpr UINT WM_RESTART_APP = WM_USER + 108;
constexpr UINT WM_RUN_INSTALLER = WM_USER + 109;
constexpr UINT WM_UPDATE_FOUND = WM_USER + 110;
// The tool pane's rebar changed its height: the frame places its client areas again.
constexpr UINT WM_SIZE_REBAR_CHANGED = WM_APP + 0x1F0;
