// The one source of the shared test support that names the build folder: it compiles alone, so
// that the rest of the support compiles the same in every build folder and the compiler cache
// serves the instrumented copies what the main build compiled.
#include "tests/common/TestSupport.h"

namespace vtest {

QString BuildDir() { return QStringLiteral(VOREL_BUILD_DIR); }

} // namespace vtest
