#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ctest prints the summary. Each stage
# prints its wall time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh" --test
# A build folder that scripts/run.sh configured before the test tools were there has no tests:
# configuring it again finds them.
if [ -f "$build/build.ninja" ] && [ ! -f "$build/tests/CTestTestfile.cmake" ]; then
  cmake "$build" >/dev/null
fi

stage() { # name, command...
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test: $name took $((SECONDS - start)) s"
}

# The instrumented copies compile what they do not instrument as the main build does; with the
# cache's paths taken relative to the checkout, those objects come from the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Everything but the benchmarks: building them is not a test (scripts/build.sh builds them). A
# fresh build folder gets the test build's flags (cmake/TestBuild.cmake); one already configured
# keeps its own.
stage build env VOREL_BUILD_TARGETS=vorel_tested "$top/scripts/build.sh" -C "$top/cmake/TestBuild.cmake"
# The fuzzer and the sanitizer run of the engine and document-view tests come first, so that
# ctest's summary closes the output.
stage "fuzz smoke" "$top/scripts/fuzz-smoke.sh"
stage sanitizers "$top/scripts/sanitize.sh"
export QT_QPA_PLATFORM=offscreen
# Every case runs once: those the sanitizers' run took are left out of ctest's selection, after a check
# that every other case of the test programs is in it.
select=()
if [ "${VOREL_SANITIZE:-1}" != 0 ]; then
  instrumented=${VOREL_SANITIZE_BUILD_DIR:-$top/build-sanitize}/instrumented-cases.txt
  "$top/scripts/every-case-once.sh" "$build" "$instrumented" "$build/ctest-selection.txt"
  select=(-I "$build/ctest-selection.txt")
fi
cd "$build"
# Every test runs once: a test that fails fails the command, however a second run would go.
# Many tests wait on loopback servers, child tools and timers: two at a time per core keep the
# cores busy (every test passes on a machine loaded to four times its cores).
# ctest prints its own total time; its summary stays the last lines of the output.
ctest --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 600 "${select[@]}" "$@"
