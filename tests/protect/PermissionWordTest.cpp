/*
 * Checks the conversion between permission choices and the 32-bit permission word of a PDF in both
 * directions. One test goes through the combinations of print, change, copy and access choices,
 * compares the built word with bits worked out separately by ExpectedBits, and reads it back. The
 * other pins fixed words, including some with no high bits set, and the check for a word that
 * allows everything.
 */
#include "protect/PermissionWord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr PrintRight kPrints[] = {PrintRight::None, PrintRight::LowResolution, PrintRight::HighResolution};
constexpr ChangeRight kChanges[] = {ChangeRight::None, ChangeRight::Assembly, ChangeRight::FillAndSign,
                                    ChangeRight::CommentFillAndSign, ChangeRight::AnyExceptExtracting};

// The bits each choice must add to the word that allows nothing, as PDF readers interpret them.
std::uint32_t ExpectedBits(const PermissionChoices& c)
{
    // High-resolution printing, commenting and copying, for example, give 0x804 | 0x120 | 0x210 =
    // 0xB34.
    std::uint32_t bits = 0;
    if (c.print != PrintRight::None)
        bits |= 0x4;
    // High resolution comes on top of the plain print bit: 0x804 together, since 0x800 alone
    // allows no printing.
    if (c.print == PrintRight::HighResolution)
        bits |= 0x800;
    switch (c.changes) {
    case ChangeRight::None:
        break;
    case ChangeRight::Assembly:
        bits |= 0x400;
        break;
    case ChangeRight::FillAndSign:
        bits |= 0x100;
        break;
    case ChangeRight::CommentFillAndSign:
        bits |= 0x120;
        break;
    case ChangeRight::AnyExceptExtracting:
        // The bits of the three narrower choices, 0x400, 0x100 and 0x20, plus 0x8 for general
        // modification.
        bits |= 0x528;
        break;
    }
    if (c.copy)
        bits |= 0x210;
    if (c.access)
        bits |= 0x200;
    return bits;
}

} // namespace

TEST(PermissionWord, EveryChoiceBuildsItsBitsAndReadsBack)
{
    // 3 print, 5 change, 2 copy and 2 access values make 60 words.
    for (PrintRight print : kPrints)
        for (ChangeRight changes : kChanges)
            for (bool copy : {false, true})
                for (bool access : {false, true}) {
                    const PermissionChoices chosen{print, changes, copy, access};
                    const std::int32_t word = BuildPermissionWord(chosen);
                    SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << std::uint32_t(word));
                    EXPECT_EQ(std::uint32_t(word), kNoRightsWord | ExpectedBits(chosen));
                    PermissionChoices expected = chosen;
                    expected.access = access || copy; // copying brings screen-reader access with it
                    EXPECT_EQ(ReadPermissionWord(word), expected);
                }
}

TEST(PermissionWord, DecidedWords)
{
    const PermissionChoices everything{PrintRight::HighResolution, ChangeRight::AnyExceptExtracting, true, true};
    struct Case {
        std::uint32_t word;
        PermissionChoices shown;
    } cases[] = {
        {0xFFFFFFFFu, everything}, // an unencrypted file as the engine reports it
        {0xFFFFFFFCu, everything},
        {0xFFFFF0C4u, {PrintRight::LowResolution, ChangeRight::None, false, false}},
        {0xFFFFF8C4u, {PrintRight::HighResolution, ChangeRight::None, false, false}},
        // High-quality printing without the print bit allows no printing at all.
        {0xFFFFF8C0u, {PrintRight::None, ChangeRight::None, false, false}},
        // Every change but general modification: the closest item that grants no more.
        {0xFFFFF5E0u, {PrintRight::None, ChangeRight::Assembly, false, false}},
        {0x00000000u, {}},
        {0x00000204u, {PrintRight::LowResolution, ChangeRight::None, false, true}},
    };
    // 0xFFFFF5E0 carries 0x400, 0x100 and 0x20 but not 0x8, so it falls short of
    // AnyExceptExtracting and is shown as Assembly.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << c.word);
        EXPECT_EQ(ReadPermissionWord(std::int32_t(c.word)), c.shown);
    }
    EXPECT_EQ(std::uint32_t(BuildPermissionWord({PrintRight::LowResolution})), 0xFFFFF0C4u);
    // -1 and -4 differ only in the two lowest bits, which grant nothing.
    EXPECT_TRUE(AllowsEverything(-1));
    EXPECT_TRUE(AllowsEverything(-4));
    EXPECT_TRUE(AllowsEverything(BuildPermissionWord(everything)));
    EXPECT_FALSE(AllowsEverything(std::int32_t(0xFFFFF0C4u)));
}
