/*
 * Points language loading at the build's bin folder before each test and clears it afterwards.
 */
#include "tests/app/LanguageFilesTest.h"
#include "app/Language.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QUuid>

void LanguageFilesTest::SetUp()
{
    QCoreApplication::setOrganizationName("VorelPDFTest");
    // A random name per test keeps a language id saved by one from reaching the next.
    QCoreApplication::setApplicationName(QUuid::createUuid().toString(QUuid::WithoutBraces));
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
}

void LanguageFilesTest::TearDown()
{
    FreeLanguageXml();
    SetLanguageBaseDir(QString());
    QCoreApplication::setOrganizationName(QString());
}
