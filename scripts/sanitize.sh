#!/usr/bin/env bash
# Builds the engine and document-view test programs with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own and runs them. Exits non-zero when a
# test fails or a sanitizer reports an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_SANITIZE_BUILD_DIR:-$top/build-sanitize}
if [ "${VOREL_SANITIZE:-1}" = 0 ]; then
  echo "sanitize: skipped (VOREL_SANITIZE=0)"
  exit 0
fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVOREL_BUILD_BENCH=OFF >/dev/null
fi
buildlog=$(mktemp)
if ! cmake --build "$build" --target vorel_skins test_engine test_docview --parallel "$(nproc)" >"$buildlog" 2>&1; then
  grep -E "error|Error" "$buildlog" | head -n 20
  rm -f "$buildlog"
  echo "sanitize: the instrumented tests did not build"
  exit 1
fi
rm -f "$buildlog"
# Leaks are left to the leak tests: the toolkit and the font library keep caches until exit.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen VOREL_TEST_MODE=1
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for program in test_engine test_docview; do
  echo "sanitize: $program"
  rc=0
  "$build/tests/$program" --gtest_brief=1 >"$log" 2>&1 || rc=$?
  grep -E "^\[  (PASSED|FAILED|SKIPPED) |ERROR: AddressSanitizer|runtime error|SUMMARY" "$log" || true
  if [ "$rc" != 0 ]; then
    tail -n 60 "$log"
    status=1
  fi
done
exit $status
