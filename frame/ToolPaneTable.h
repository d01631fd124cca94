#pragma once
// The tool pane's buttons: one record per button, read in slices (left group, category tabs and
// one page per category, search group).

#include "resources/ResourceIds.h"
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

constexpr int kToolSeparatorId = ID_TOOL_SEPARATOR;

// Category tab command ids.
constexpr int kCategoryEdit = IDS_CATEGORY_EDIT, kCategoryComment = IDS_CATEGORY_COMMENT,
              kCategoryOrganize = IDS_CATEGORY_ORGANIZE, kCategoryProtect = IDS_CATEGORY_PROTECT,
              kCategoryConvert = IDS_CATEGORY_CONVERT, kCategoryTool = IDS_CATEGORY_TOOL;

struct ToolPaneCategory {
    int tabId;
    std::span<const ToolPaneButtonRecord> page;
};

std::span<const ToolPaneButtonRecord> ToolPaneLeftGroup();
std::span<const ToolPaneCategory> ToolPaneCategories();
std::span<const ToolPaneButtonRecord> ToolPaneSearchGroup();
