#pragma once
// The six buttons of the navigation panel's strip, top to bottom; the pane slots follow this order.

#include "platform/WinTypes.h"

struct NavPanelButtonRow {
    UINT command;
    UINT titleId;
    UINT tooltipId;
    const char* icon; // relative to the skin folder
};

extern const NavPanelButtonRow NavPanelButtonTable[6];

// The row of a strip command, -1 for none.
int NavPanelRowOf(UINT command);
