#pragma once
// Ids of the navigation panes' texts (resources/strings/navpanes.xml).

namespace navtext {
constexpr unsigned kThumbnails = 33908, kBookmark = 33909, kComments = 33911, kLayer = 34457;
constexpr unsigned kAttachment = 33101, kSearch = 33102;
// Messages of the page-range check.
constexpr unsigned kRangeEmpty = 36100, kRangeOutside = 36101, kRangeReversed = 36102;
// A delete that would leave no page.
constexpr unsigned kKeepOnePage = 36103;
} // namespace navtext
