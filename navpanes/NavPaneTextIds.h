#pragma once
// Texts of the navigation panes, by what they say here (resources/strings/navpanes.xml).

#include "resources/ResourceIds.h"

namespace navtext {
constexpr unsigned kThumbnails = IDS_NAV_THUMBNAILS, kBookmark = IDS_NAV_BOOKMARK, kComments = IDS_NAV_COMMENTS,
                   kLayer = IDS_NAV_LAYER, kAttachment = IDS_NAV_ATTACHMENT, kSearch = IDS_NAV_SEARCH;
constexpr unsigned kThumbnailsTip = IDS_NAV_THUMBNAILS_TIP, kBookmarkTip = IDS_NAV_BOOKMARK_TIP,
                   kCommentsTip = IDS_NAV_COMMENTS_TIP, kLayerTip = IDS_NAV_LAYER_TIP;
constexpr unsigned kOptions = IDS_NAV_OPTIONS, kEnlarge = IDS_THUMB_ENLARGE, kReduce = IDS_THUMB_REDUCE,
                   kDeletePage = IDS_THUMB_DELETE, kRotateLeft = IDS_THUMB_ROTATE_LEFT,
                   kRotateRight = IDS_THUMB_ROTATE_RIGHT;
// Messages of the page-range check, and a delete that would leave no page.
constexpr unsigned kRangeEmpty = IDS_RANGE_EMPTY, kRangeOutside = IDS_RANGE_OUTSIDE,
                   kRangeReversed = IDS_RANGE_REVERSED, kKeepOnePage = IDS_RANGE_KEEP_ONE_PAGE,
                   kRangeNotPages = IDS_RANGE_NOT_PAGES;
} // namespace navtext
