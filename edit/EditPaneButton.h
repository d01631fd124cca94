#pragma once
// One icon button of the text and image edit panes: its control, its skin icon and its tip.

#include "platform/WinTypes.h"

struct EditPaneButton {
    int id;
    const char* icon;
    UINT tip;
};
