#!/usr/bin/env bash
# Configures and builds VorelPDF into build/ (or $VOREL_BUILD_DIR): every target, or those named
# in $VOREL_BUILD_TARGETS, with $VOREL_JOBS jobs (all cores by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
jobs=${VOREL_JOBS:-$(nproc)}
read -ra targets <<<"${VOREL_BUILD_TARGETS:-all}"
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
