#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ctest prints the summary.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
# Everything but the benchmarks: building them is not a test (scripts/build.sh builds them).
VOREL_BUILD_TARGETS=vorel_tested "$top/scripts/build.sh"
# The fuzzer and the sanitizer run of the engine and document-view tests come first, so that
# ctest's summary closes the output.
"$top/scripts/fuzz-smoke.sh"
"$top/scripts/sanitize.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A test that fails is run once more before it counts as failed: a few viewer and dialog tests
# still depend on thread timing under a full parallel run (see the open viewer work).
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2 "$@"
