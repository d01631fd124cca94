#pragma once
// The tool pane's buttons: one record per button, read in slices (left group, category tabs and
// one page per category, search group).

#include <span>

struct ToolPaneButtonRecord {
    int commandId;    // kToolSeparatorId marks a separator
    int labelId;      // text under or beside the icon; 0 = none
    int tooltipId;    // 0 = none
    const char* icon; // relative to the skin folder; "Sep" for separators; null for tabs and boxes
    int menuId = 0;   // drop-down menu shown on press
    bool arrow = false;
    int popupFlags = 0; // 0 = the button's default
};

constexpr int kToolSeparatorId = 33078;

// Category tab command ids.
constexpr int kCategoryEdit = 33038, kCategoryComment = 33039, kCategoryOrganize = 33040, kCategoryProtect = 33041,
              kCategoryConvert = 33042, kCategoryTool = 33044;

struct ToolPaneCategory {
    int tabId;
    std::span<const ToolPaneButtonRecord> page;
};

std::span<const ToolPaneButtonRecord> ToolPaneLeftGroup();
std::span<const ToolPaneCategory> ToolPaneCategories();
std::span<const ToolPaneButtonRecord> ToolPaneSearchGroup();
