// The edit tests' own window answers a message box no test expected: the running test fails at
// once with the box's text instead of waiting for a click on a box nobody sees.

#include "EditTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

using namespace edittest;

namespace {

class EditFixtureBoxes : public EditFixture {};

TEST_F(EditFixtureBoxes, AnUnexpectedRefusalFailsTheTestWithItsText)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "mutool makes the page";
    // Recognised text laid invisibly over a page, as scanners write it: a press on it is refused.
    const QString file = dir.filePath(QStringLiteral("invisible.pdf"));
    ASSERT_TRUE(MakePdfFromPage(file, "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                      "BT 3 Tr /F1 12 Tf 20 300 Td (Recognised words) Tj ET\n"));
    StartFile(file);
    if (IsSkipped() || HasFatalFailure())
        return;

    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Click(At(40, 304));
        // The refusal is told once the press has ended; the limit only stops a hang.
        vtest::WaitUntil([&] {
            QCoreApplication::processEvents();
            return failures.size() > 0;
        });
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                ::testing::HasSubstr("unexpected message box: This text cannot be edited. The text is invisible"));
    EXPECT_FALSE(Session()->IsEntered());
}

} // namespace
