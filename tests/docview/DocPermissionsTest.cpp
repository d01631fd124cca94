#include "engine/PdfPermissions.h"

#include <gtest/gtest.h>

namespace {

struct PermCase {
    int word;
    bool owner;
    PdfPermissionFlags expected; // as booleans
};

bool Same(const PdfPermissionFlags& a, const PdfPermissionFlags& b)
{
    return !!a.modify == !!b.modify && !!a.assemble == !!b.assemble && !!a.annotate == !!b.annotate &&
           !!a.fillForms == !!b.fillForms && !!a.copy == !!b.copy && !!a.accessibility == !!b.accessibility &&
           !!a.modifyAndAnnotate == !!b.modifyAndAnnotate;
}

// The seven flags the document offers its commands.
TEST(DocPermissions, FlagsFollowTheWordUnlessOwner)
{
    const PermCase cases[] = {
        // owner access lifts a word that forbids everything
        {0, true, {1, 1, 1, 1, 1, 1, 1}},
        {0, false, {0, 0, 0, 0, 0, 0, 0}},
        // annotate needs 0x20 and 0x100; 0x20 alone gives neither annotate nor fill forms
        {0x20, false, {0, 0, 0, 0, 0, 0, 0}},
        {0x20 | 0x100, false, {0, 0, 1, 1, 0, 0, 0}},
        // copy needs 0x10 and 0x200; extract is 0x200 alone
        {0x10, false, {0, 0, 0, 0, 0, 0, 0}},
        {0x200, false, {0, 0, 0, 0, 0, 1, 0}},
        {0x10 | 0x200, false, {0, 0, 0, 0, 1, 1, 0}},
        // modify-and-annotate needs 0x8 and 0x20
        {0x8, false, {1, 0, 0, 0, 0, 0, 0}},
        {0x8 | 0x20, false, {1, 0, 0, 0, 0, 0, 1}},
        {0x400, false, {0, 1, 0, 0, 0, 0, 0}},
        // the usual "all allowed" word of an unencrypted file (-4 = every bit but the two lowest)
        {-4, false, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << c.word << " owner " << c.owner);
        EXPECT_TRUE(Same(PdfComputePermissionFlags(c.word, c.owner), c.expected));
    }
}

} // namespace
