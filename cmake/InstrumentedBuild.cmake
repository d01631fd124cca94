# Initial cache (cmake -C) of the instrumented copies that scripts/sanitize.sh and
# scripts/fuzz-smoke.sh build beside the main build: the test build's flags, without benchmarks.
include(${CMAKE_CURRENT_LIST_DIR}/TestBuild.cmake)
set(VOREL_BUILD_BENCH OFF CACHE BOOL "")
