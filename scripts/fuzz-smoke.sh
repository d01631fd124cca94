#!/usr/bin/env bash
# Builds the fuzzers with clang (instrumented engine, and the online reply and update-description
# readers only) and runs each briefly on its seed corpus: open and render of the test fixtures,
# the translation services' replies, the update description. VOREL_FUZZ_SECONDS (20) is shared
# among them, the engine taking the larger part. Exits non-zero when a fuzzer finds a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${VOREL_FUZZ_SECONDS:-20}
jobs=${VOREL_JOBS:-$(nproc)}
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz smoke: clang with libFuzzer is not installed; skipped"
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -C "$top/cmake/InstrumentedBuild.cmake" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVOREL_BUILD_FUZZ=ON >/dev/null
fi
buildlog=$(mktemp)
if ! cmake --build "$build" --target fuzz_open_render fuzz_translation_reply fuzz_update_manifest \
  --parallel "$jobs" >"$buildlog" 2>&1; then
  grep -E "error|Error" "$buildlog" | head -n 20
  rm -f "$buildlog"
  echo "fuzz smoke: the fuzzers did not build"
  exit 1
fi
rm -f "$buildlog"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
export ASAN_OPTIONS=detect_leaks=0
# The readers are small: a fifth of the time each finds their paths; the engine gets the rest.
reader_seconds=$(((seconds + 4) / 5))
engine_seconds=$((seconds - 2 * reader_seconds))
[ "$engine_seconds" -ge 1 ] || engine_seconds=1
status=0
# Runs one fuzzer into its own log and keeps its exit code beside it.
fuzz() { # name, program, seconds, seed folder
  local name=$1 program=$2 time=$3 seeds=$4 rc=0
  mkdir -p "$corpus/$name"
  "$build/tests/fuzz/$program" -max_total_time="$time" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$corpus/$name-" "$corpus/$name" "$seeds" >"$corpus/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$corpus/$name.rc"
}
report() { # name, seconds
  local name=$1
  echo "fuzz smoke: $name, ${2}s"
  if [ "$(cat "$corpus/$name.rc")" != 0 ]; then
    tail -n 40 "$corpus/$name.log"
    for found in "$corpus/$name"-*; do
      [ -e "$found" ] && cp "$found" "$build/" && echo "fuzz smoke: input kept as $build/$(basename "$found")"
    done
    status=1
  else
    grep -E "^Done" "$corpus/$name.log" || true
  fi
}
# The engine's fuzzer runs beside the two readers' (one after the other, in less time than the
# engine's): each is one process, so on two cores the smoke lasts the engine's time, not the sum.
fuzz open-render fuzz_open_render "$engine_seconds" "$top/tests/fixtures/engine" &
engine=$!
fuzz translation-replies fuzz_translation_reply "$reader_seconds" "$top/tests/fuzz/seeds/translation"
fuzz update-description fuzz_update_manifest "$reader_seconds" "$top/tests/fuzz/seeds/manifest"
wait "$engine"
report open-render "$engine_seconds"
report translation-replies "$reader_seconds"
report update-description "$reader_seconds"
exit $status
