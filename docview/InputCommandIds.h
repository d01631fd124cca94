#pragma once
// Command ids of the page view and host view that the tool pane, the page bar, the menus and the
// keyboard send.

#include "platform/WinTypes.h"

namespace cmd {
constexpr UINT kFileSave = 57603, kFileSaveAs = 57604, kFilePrint = 57607, kMail = 134;
constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditFind = 57636, kEditPaste = 57637;
constexpr UINT kEditSelectAll = 57642, kEditUndo = 57643, kEditRedo = 57644;
constexpr UINT kProperties = 32962;
constexpr UINT kZoomIn = 33065, kZoomOut = 33066, kPrevPage = 33068, kNextPage = 33069;
constexpr UINT kFitPage = 33501, kActualSize = 33502, kFitWidth = 33503, kFitVisible = 33504;
constexpr UINT kHandAlways = 32898;
// Context menu 441.
constexpr UINT kCtxZoomIn = 32853, kCtxZoomOut = 32854, kCtxRotate = 32855, kCtxNextView = 32856, kCtxPrevView = 32857,
               kCtxPrint = 32859;
// Keyboard-only commands of the accelerator table.
constexpr UINT kFirstPage = 33112, kLastPage = 33113, kFullScreen = 33114, kFindNext = 33115;
// Host view.
constexpr UINT kHandTool = 33071, kSelectTextTool = 33072, kTranslateMode = 34238;
constexpr UINT kSearchBox = 33088, kSearchClear = 33089, kNavPanel = 33099;
constexpr UINT kMenuActualSize = 32791, kMenuFitPage = 32792, kMenuFitWidth = 32793, kMenuFitVisible = 32794;
} // namespace cmd
