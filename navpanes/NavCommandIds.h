#pragma once
// Command ids of the navigation panel, its strip and the thumbnails view.

#include "platform/WinTypes.h"

namespace navcmd {
// Strip buttons (NavPanelButtonTable order: thumbnails, bookmarks, comments, attachments, search, layers).
constexpr UINT kThumbnails = 33094, kBookmarks = 33095, kComments = 33097, kAttachments = 33101, kSearch = 33102,
               kLayers = 33098;
constexpr UINT kNothing = 33096, kToggleExpand = 33954, kShowHide = 33099;
// Thumbnails caption and menu 343.
constexpr UINT kThumbMenu = 343, kOptions = 34324;
constexpr UINT kInsertBlank = 32782, kInsertFromFile = 32783, kInsertNothing = 32784, kReplacePage = 32785,
               kExtractPage = 32786, kDeletePage = 32787, kRotatePage = 32788, kZoomIn = 32789, kZoomOut = 32790,
               kRotateLeft = 34328, kRotateRight = 34329;
constexpr UINT kEditUndo = 57643, kEditRedo = 57644, kFilePrint = 57607;
// The host view's Organize commands, carried out by the organiser.
constexpr UINT kHostInsertBlank = 33047, kHostInsertFromFile = 12804, kHostReplace = 12806, kHostExtract = 12805,
               kHostDelete = 12809, kHostRotateLeft = 33057, kHostRotateRight = 12807;
} // namespace navcmd
