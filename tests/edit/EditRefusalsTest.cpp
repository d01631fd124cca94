// A refused press on a paragraph tells the engine's reason in the interface language, in the
// message's frame.
#include "edit/EditRefusals.h"
#include "app/Language.h"
#include "tests/app/LanguageFilesTest.h"

#include <gtest/gtest.h>

namespace {

class EditRefusals : public LanguageFilesTest {};

TEST_F(EditRefusals, TheMessageTellsTheEnginesReasonInTheInterfaceLanguage)
{
    EXPECT_EQ(EditRefusalMessage("The text uses a Type 3 font."),
              "This text cannot be edited. The text uses a Type 3 font.");
    ASSERT_TRUE(LoadLanguage(15)); // German
    EXPECT_EQ(EditRefusalMessage("The page content has 12 damaged operators.").toStdString(),
              "Dieser Text kann nicht bearbeitet werden. Der Seiteninhalt hat 12 beschädigte Operatoren.");
}

} // namespace
