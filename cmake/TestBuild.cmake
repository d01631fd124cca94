# Initial cache (cmake -C) of the builds the test command makes from scratch: the main build of a
# fresh checkout and the instrumented copies beside it. They are rebuilt on every CI run and
# rarely stepped through in a debugger, so they trade edit-compile speed and full debug
# information for a cheaper build:
# - unity batches: eight sources compile as one, so the toolkit headers are parsed once per batch;
# - line tables only (-g1): enough for stack traces of a failing test, a sanitizer or a fuzzer;
# - -O1: the optimiser's share of the compile time roughly halves, while the tests' time is spent
#   mostly in the PDF and toolkit libraries, which are built apart.
# The copies use the same flags for what they do not instrument, so the compiler cache (with
# CCACHE_BASEDIR at the checkout) serves those objects from the main build.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_UNITY_BUILD ON CACHE BOOL "")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "")
# The window thread asking for a document a recording holds, not called off, fails the test or
# driver run that did it (engine/LockCheck.h).
set(VOREL_LOCK_CHECK ON CACHE BOOL "")
