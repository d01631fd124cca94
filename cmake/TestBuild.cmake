# Initial cache (cmake -C) of the builds the test command makes from scratch: the main build of a
# fresh checkout and the instrumented copies beside it. They are rebuilt on every CI run and
# rarely stepped through in a debugger, so they trade edit-compile speed and full debug
# information for a cheaper build:
# - unity batches of 32 sources: the toolkit's and the libraries' headers take more than half of a
#   batch's compile, and are parsed once per batch (32 against 8: a cold build takes 28 % less
#   processor time; one edited source recompiles its whole batch);
# - line tables only (-g1): enough for stack traces of a failing test, a sanitizer or a fuzzer;
# - -O1: the optimiser's share of the compile time roughly halves, while the tests' time is spent
#   mostly in the PDF and toolkit libraries, which are built apart.
# The copies use the same flags for what they do not instrument, so the compiler cache (with
# CCACHE_BASEDIR at the checkout) serves those objects from the main build.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_UNITY_BUILD ON CACHE BOOL "")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32 CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "")
# The test programs' own sources (cases, fixtures' set-up; not the shared support in tests/common)
# spend their run in the libraries they call, and their many small functions are most of the
# optimiser's work: -Og compiles them in about two thirds of -O1's time.
set(VOREL_TEST_CASES_FLAGS "-Og" CACHE STRING "")
# The window thread asking for a document a recording holds, not called off, fails the test or
# driver run that did it (engine/LockCheck.h).
set(VOREL_LOCK_CHECK ON CACHE BOOL "")
# A keystroke that reads again only the paragraph it wrote is compared with the whole page read
# again; a difference is reported as the lock check's faults are (engine/mupdf/para/MuParaPageRead.h).
set(VOREL_READ_CHECK ON CACHE BOOL "")
# A page's content written again from the text kept of its last write (only the changed objects
# written anew) is compared with the content written whole; a difference is reported as above.
set(VOREL_WRITE_CHECK ON CACHE BOOL "")
