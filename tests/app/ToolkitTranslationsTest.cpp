// The toolkit's own texts follow the interface language: the standard buttons of a message box
// read in the language of the program's texts, and English again when the built-in texts return.

#include "tests/app/LanguageFilesTest.h"

#include "app/Language.h"
#include "app/ToolkitTranslations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

namespace {

class ToolkitTranslations : public LanguageFilesTest {
protected:
    void TearDown() override
    {
        LoadToolkitTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
        LanguageFilesTest::TearDown();
    }
    static QString Yes() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }
    static QString No() { return QCoreApplication::translate("QPlatformTheme", "&No"); }
};

TEST_F(ToolkitTranslations, StandardButtonsReadInEveryShippedLanguage)
{
    const int shipped[] = {13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : shipped) {
        ASSERT_TRUE(LoadLanguage(language)) << language;
        SCOPED_TRACE(GetInterfaceLocale().name().toStdString());
        EXPECT_TRUE(LoadToolkitTranslations(GetInterfaceLocale()));
        EXPECT_NE(Yes(), QStringLiteral("&Yes"));
        EXPECT_FALSE(No().isEmpty()); // "No" is "No" in Italian and Spanish too
        EXPECT_NE(Yes(), No());
    }
    FreeLanguageXml();
    EXPECT_TRUE(LoadToolkitTranslations(GetInterfaceLocale()));
    EXPECT_EQ(Yes(), QStringLiteral("&Yes"));
}

TEST_F(ToolkitTranslations, AGermanMessageBoxSaysJaAndNein)
{
    ASSERT_TRUE(LoadLanguage(15));
    ASSERT_EQ(GetInterfaceLocale().language(), QLocale::German);
    ASSERT_TRUE(LoadToolkitTranslations(GetInterfaceLocale()));
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nein"));
    // Loaded again (a language switch): one translator, not two stacked.
    ASSERT_TRUE(LoadToolkitTranslations(GetInterfaceLocale()));
    LoadToolkitTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Yes(), QStringLiteral("&Yes"));
}

} // namespace
