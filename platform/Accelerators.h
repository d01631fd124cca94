#pragma once
// The accelerator table (resources/accelerators.xml) as shortcuts of a window: each key sends
// its command to the window as WM_COMMAND, while the window or one of its children is active.

#include "platform/WinTypes.h"

#include <vector>

class CWnd;

// Installs the table's shortcuts on wnd; returns how many were installed. Installing twice
// replaces the earlier set.
int LoadAccelerators(CWnd* wnd);
// The same for a given table.
struct AcceleratorEntry;
int InstallAccelerators(CWnd* wnd, const std::vector<AcceleratorEntry>& table);
