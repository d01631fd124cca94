/*
 * Translates between the PDF permission bits and the choices the permission page offers. Reading
 * is not an exact inverse of building: a word with assembly and form filling but no annotating
 * reads as Assembly, and building that drops form filling. Callers that must preserve a word have
 * to keep the original.
 */
#include "protect/PermissionWord.h"

namespace {

// PDF permission bits.
constexpr std::uint32_t kPrint = 0x4, kModify = 0x8, kCopy = 0x10, kAnnotate = 0x20, kFillForms = 0x100,
                        kAccess = 0x200, kAssemble = 0x400, kPrintHigh = 0x800;

// True only when all the given bits are set, not just some.
bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

} // namespace

std::int32_t BuildPermissionWord(const PermissionChoices& c)
{
    std::uint32_t word = kNoRightsWord;
    if (c.print == PrintRight::LowResolution)
        word |= kPrint;
    else if (c.print == PrintRight::HighResolution)
        word |= kPrint | kPrintHigh;
    switch (c.changes) {
    case ChangeRight::None:
        break;
    case ChangeRight::Assembly:
        word |= kAssemble;
        break;
    case ChangeRight::FillAndSign:
        word |= kFillForms;
        break;
    case ChangeRight::CommentFillAndSign:
        word |= kAnnotate | kFillForms;
        break;
    case ChangeRight::AnyExceptExtracting:
        word |= kAssemble | kFillForms | kAnnotate | kModify;
        break;
    }
    // Copy sets both bits, 0x210, because reading requires both.
    if (c.copy)
        word |= kCopy | kAccess;
    if (c.access)
        word |= kAccess;
    return std::int32_t(word);
}

PermissionChoices ReadPermissionWord(std::int32_t signedWord)
{
    // Unsigned, so the bit tests don't depend on the sign: -4 becomes 0xFFFFFFFC.
    const std::uint32_t word = std::uint32_t(signedWord);
    PermissionChoices c;
    // The widest right is tested first, since its bits include the narrower one's. The
    // high-resolution bit alone counts as no printing.
    c.print = Has(word, kPrintHigh | kPrint) ? PrintRight::HighResolution
              : Has(word, kPrint)            ? PrintRight::LowResolution
                                             : PrintRight::None;
    if (Has(word, kAssemble | kFillForms | kAnnotate | kModify))
        c.changes = ChangeRight::AnyExceptExtracting;
    else if (Has(word, kAssemble))
        c.changes = ChangeRight::Assembly;
    else if (Has(word, kAnnotate | kFillForms))
        c.changes = ChangeRight::CommentFillAndSign;
    else if (Has(word, kFillForms))
        c.changes = ChangeRight::FillAndSign;
    c.copy = Has(word, kCopy | kAccess);
    c.access = Has(word, kAccess);
    return c;
}

// Looks at these eight rights only; -4 passes.
bool AllowsEverything(std::int32_t word)
{
    return Has(std::uint32_t(word),
               kPrint | kPrintHigh | kModify | kCopy | kAnnotate | kFillForms | kAccess | kAssemble);
}
