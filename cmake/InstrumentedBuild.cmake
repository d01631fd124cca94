# Initial cache (cmake -C) of the instrumented copies that scripts/sanitize.sh and
# scripts/fuzz-smoke.sh build beside the main build. They are built from scratch on every CI run
# and never stepped through in a debugger, so they trade edit-compile speed and full debug
# information for a cheaper build:
# - unity batches: eight sources compile as one, so the toolkit headers are parsed once per batch;
# - line tables only (-g1): enough for the sanitizers' and the fuzzer's stack traces.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_UNITY_BUILD ON CACHE BOOL "")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
set(VOREL_BUILD_BENCH OFF CACHE BOOL "")
