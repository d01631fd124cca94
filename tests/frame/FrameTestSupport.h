#pragma once
// Shared set-up of the main-window tests: the engine for icon rendering, the built skin folder,
// and an application object whose main window is the frame under test.

#include "engine/PdfEngine.h"
#include "platform/WinApp.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace ftest {

inline QString SkinFolder() { return vtest::BuildDir() + QStringLiteral("/bin/Skins/"); }

// Points the skin cache at the built skin; FALSE (with a test failure) when it was not built.
inline bool UseBuiltSkin()
{
    PDF_LoadSDK();
    CSkinImageManager::Release();
    CSkinImageManager::Instance()->SetSkinFolder(SkinFolder());
    const bool present = QDir(SkinFolder()).exists("MainToolPane");
    EXPECT_TRUE(present) << "the skin folder is made by the build (target vorel_skins)";
    return present;
}

// The application object of one test (commands without a notify window reach its main window).
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(QStringLiteral("VorelPDF")) {}
};

} // namespace ftest
