#pragma once
// The PDF permission word (/P) and the permission page's choices, both ways. Pure functions, so
// the mapping can be checked for every combination of choices.

#include <cstdint>

// Print combo: what printing is allowed.
enum class PrintRight { None = 0, LowResolution = 1, HighResolution = 2 };
// Changes combo, by the items' data.
enum class ChangeRight {
    None = 0,
    Assembly = 4,            // inserting, deleting and rotating pages
    FillAndSign = 16,        // filling in form fields and signing
    CommentFillAndSign = 32, // commenting, filling in form fields and signing
    AnyExceptExtracting = 52
};

struct PermissionChoices {
    PrintRight print = PrintRight::None;
    ChangeRight changes = ChangeRight::None;
    bool copy = false;   // copying text, images and other content (also gives screen-reader access)
    bool access = false; // text access for screen readers

    bool operator==(const PermissionChoices&) const = default;
};

// Every reserved bit set and nothing allowed (-3904).
constexpr std::uint32_t kNoRightsWord = 0xFFFFF0C0u;

// The word for the choices. "Any except extracting pages" allows general modification (0x8) too.
std::int32_t BuildPermissionWord(const PermissionChoices& choices);
// The choices that show a word; every word BuildPermissionWord makes reads back into the same choices,
// except that copying also shows screen-reader access.
PermissionChoices ReadPermissionWord(std::int32_t word);
// True when the word allows everything the permission page can grant.
bool AllowsEverything(std::int32_t word);
