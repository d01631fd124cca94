#pragma once
// Command ids of the page view and host view that the tool pane, the page bar, the menus and the
// keyboard send.

#include "platform/WinTypes.h"
#include "resources/ResourceIds.h"

namespace cmd {
constexpr UINT kFileSave = ID_FILE_SAVE, kFileSaveAs = ID_FILE_SAVE_AS, kFilePrint = ID_FILE_PRINT,
               kMail = ID_FILE_SEND_MAIL;
constexpr UINT kEditCopy = ID_EDIT_COPY, kEditCut = ID_EDIT_CUT, kEditFind = ID_EDIT_FIND, kEditPaste = ID_EDIT_PASTE;
constexpr UINT kEditSelectAll = ID_EDIT_SELECT_ALL, kEditUndo = ID_EDIT_UNDO, kEditRedo = ID_EDIT_REDO;
constexpr UINT kProperties = ID_DOC_PROPERTIES;
constexpr UINT kZoomIn = ID_ZOOM_IN, kZoomOut = ID_ZOOM_OUT, kPrevPage = ID_PREV_PAGE, kNextPage = ID_NEXT_PAGE;
constexpr UINT kFitPage = ID_FIT_PAGE, kActualSize = ID_ACTUAL_SIZE, kFitWidth = ID_FIT_WIDTH,
               kFitVisible = ID_FIT_VISIBLE;
constexpr UINT kHandAlways = ID_HAND_ALWAYS;
// Context menu 441.
constexpr UINT kCtxZoomIn = ID_CONTEXT_ZOOM_IN, kCtxZoomOut = ID_CONTEXT_ZOOM_OUT, kCtxRotate = ID_CONTEXT_ROTATE,
               kCtxNextView = ID_CONTEXT_NEXT_VIEW, kCtxPrevView = ID_CONTEXT_PREV_VIEW, kCtxPrint = ID_CONTEXT_PRINT;
// Keyboard-only commands of the accelerator table.
constexpr UINT kFirstPage = ID_FIRST_PAGE, kLastPage = ID_LAST_PAGE, kFullScreen = ID_FULL_SCREEN,
               kFindNext = ID_FIND_NEXT;
// Host view.
constexpr UINT kHandTool = ID_HAND_TOOL, kSelectTextTool = ID_SELECT_TEXT_TOOL, kTranslateMode = ID_TRANSLATE_MODE;
constexpr UINT kSearchBox = ID_SEARCH_BOX, kSearchClear = ID_SEARCH_CLEAR, kNavPanel = ID_NAV_PANEL;
constexpr UINT kMenuActualSize = ID_MENU_ACTUAL_SIZE, kMenuFitPage = ID_MENU_FIT_PAGE,
               kMenuFitWidth = ID_MENU_FIT_WIDTH, kMenuFitVisible = ID_MENU_FIT_VISIBLE;
} // namespace cmd
