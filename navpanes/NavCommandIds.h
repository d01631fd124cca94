#pragma once
// Command ids of the navigation panel, its strip and the thumbnails view, by what they do here.

#include "resources/ResourceIds.h"

namespace navcmd {
// Strip buttons (NavPanelButtonTable order: thumbnails, bookmarks, comments, attachments, search, layers).
constexpr unsigned kThumbnails = ID_NAV_THUMBNAILS, kBookmarks = ID_NAV_BOOKMARKS, kComments = ID_NAV_COMMENTS,
                   kAttachments = ID_NAV_ATTACHMENTS, kSearch = ID_NAV_SEARCH, kLayers = ID_NAV_LAYERS;
constexpr unsigned kNothing = ID_NAV_NOTHING, kToggleExpand = ID_NAV_EXPAND, kShowHide = ID_NAV_PANEL;
// Thumbnails caption and menu 343.
constexpr unsigned kThumbMenu = IDR_THUMBNAILS, kOptions = ID_NAV_OPTIONS;
constexpr unsigned kInsertBlank = ID_THUMB_INSERT_BLANK, kInsertFromFile = ID_THUMB_INSERT_FROM_FILE,
                   kInsertNothing = ID_THUMB_INSERT_NOTHING, kReplacePage = ID_THUMB_REPLACE,
                   kExtractPage = ID_THUMB_EXTRACT, kDeletePage = ID_THUMB_DELETE, kRotatePage = ID_THUMB_ROTATE,
                   kZoomIn = ID_THUMB_ZOOM_IN, kZoomOut = ID_THUMB_ZOOM_OUT, kRotateLeft = ID_THUMB_ROTATE_LEFT,
                   kRotateRight = ID_THUMB_ROTATE_RIGHT;
constexpr unsigned kEditUndo = ID_EDIT_UNDO, kEditRedo = ID_EDIT_REDO, kFilePrint = ID_FILE_PRINT;
// The host view's Organize commands, carried out by the organiser.
constexpr unsigned kHostInsertBlank = ID_PAGES_INSERT_BLANK, kHostInsertFromFile = ID_PAGES_INSERT_FROM_FILE,
                   kHostReplace = ID_PAGES_REPLACE, kHostExtract = ID_PAGES_EXTRACT, kHostDelete = ID_PAGES_DELETE,
                   kHostRotateLeft = ID_PAGES_ROTATE_LEFT, kHostRotateRight = ID_PAGES_ROTATE_RIGHT;
} // namespace navcmd
