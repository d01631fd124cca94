// The one source of the platform library that names the build folder: it compiles alone, so that
// the library's unity batch compiles the same in every build folder and the compiler cache serves
// the instrumented copies what the main build compiled.
#include "platform/ProgramModule.h"

#include "VorelModules.h"

QString CProgramModule::BuildFolder() { return QStringLiteral(VOREL_MODULE_BUILD_DIR); }
