#pragma once
// The build's language files in reach for a scope (a test then loads one with LoadLanguage); the
// built-in texts and the program's own language folder are back when the scope ends.

#include "app/Language.h"
#include "tests/common/TestSupport.h"

namespace vtest {

class BuiltLanguageFiles {
public:
    BuiltLanguageFiles() { SetLanguageBaseDir(BuildDir() + "/bin"); }
    ~BuiltLanguageFiles()
    {
        FreeLanguageXml();
        SetLanguageBaseDir(QString());
    }
    BuiltLanguageFiles(const BuiltLanguageFiles&) = delete;
    BuiltLanguageFiles& operator=(const BuiltLanguageFiles&) = delete;
};

} // namespace vtest
