#!/usr/bin/env bash
# Builds the open-and-render fuzzer with clang (instrumented engine only) and runs it briefly on
# a seed corpus of the test fixtures. Exits non-zero when the fuzzer finds a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${VOREL_FUZZ_SECONDS:-20}
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz smoke: clang with libFuzzer is not installed; skipped"
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -C "$top/cmake/InstrumentedBuild.cmake" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVOREL_BUILD_FUZZ=ON >/dev/null
fi
buildlog=$(mktemp)
if ! cmake --build "$build" --target fuzz_open_render --parallel "$(nproc)" >"$buildlog" 2>&1; then
  grep -E "error|Error" "$buildlog" | head -n 20
  rm -f "$buildlog"
  echo "fuzz smoke: the fuzzer did not build"
  exit 1
fi
rm -f "$buildlog"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
echo "fuzz smoke: open and render, ${seconds}s on the fixture corpus"
ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/fuzz_open_render" -max_total_time="$seconds" \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus" "$top/tests/fixtures/engine" 2>&1 | tail -n 12
