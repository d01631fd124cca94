#pragma once
// The tool pane's buttons: one record per button, read in slices (left group, category tabs and
// one page per category, search group).

#include "resources/ResourceIds.h"
#include <span>

struct ToolPaneButtonRecord {
    int commandId;    // ID_TOOL_SEPARATOR marks a separator
    int labelId;      // text under or beside the icon; 0 = none
    int tooltipId;    // 0 = none
    const char* icon; // relative to the skin folder; "Sep" for separators; null for tabs and boxes
    int menuId = 0;   // drop-down menu shown on press
    bool arrow = false;
    int popupFlags = 0; // 0 = the button's default
};

struct ToolPaneCategory {
    int tabId;
    std::span<const ToolPaneButtonRecord> page;
};

std::span<const ToolPaneButtonRecord> ToolPaneLeftGroup();
std::span<const ToolPaneCategory> ToolPaneCategories();
std::span<const ToolPaneButtonRecord> ToolPaneSearchGroup();
