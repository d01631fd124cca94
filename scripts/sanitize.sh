#!/usr/bin/env bash
# Builds the engine and document-view test programs with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own and runs them, with the search tests
# of the navigation panes (threads that hand results to windows, windows closed mid-search) and the
# translation tests of the online library (replies of every size from loopback servers, long
# texts); then runs the search tests again under ThreadSanitizer in a second folder
# (VOREL_SANITIZE_THREADS=1). Exits non-zero when a test fails or a sanitizer reports an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_SANITIZE_BUILD_DIR:-$top/build-sanitize}
tsan_build=${VOREL_TSAN_BUILD_DIR:-$top/build-tsan}
# The tests where search workers meet the windows that show their results (and a Stop while
# pages are on their way), and the row texts cut from page text.
search_tests='FindResultViewTest.*:FindResultCorpusTest.TheFormsButton*:FindRowText.*:AdvancedSearch*'
# The translation requests and replies over the loopback servers, and the pane that shows them.
translation_tests='Translation*:TranslatePane*'
jobs=${VOREL_JOBS:-$(nproc)}
if [ "${VOREL_SANITIZE:-1}" = 0 ]; then
  echo "sanitize: skipped (VOREL_SANITIZE=0)"
  exit 0
fi

# Configures (once) and builds targets in a folder with the given sanitizer flags.
build_with() { # folder, configure arguments..., --, targets...
  local folder=$1 configure=()
  shift
  while [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  shift
  if [ ! -f "$folder/build.ninja" ]; then
    # Warnings do not fail the instrumented copies: instrumentation changes what GCC's flow
    # analysis sees. The plain build holds the project to no warnings.
    cmake -S "$top" -B "$folder" -G Ninja -C "$top/cmake/InstrumentedBuild.cmake" -DVOREL_WERROR=OFF \
      "${configure[@]}" >/dev/null
  fi
  local buildlog
  buildlog=$(mktemp)
  if ! cmake --build "$folder" --target "$@" --parallel "$jobs" >"$buildlog" 2>&1; then
    grep -E "error|Error" "$buildlog" | head -n 20
    rm -f "$buildlog"
    echo "sanitize: the instrumented tests in $folder did not build"
    exit 1
  fi
  rm -f "$buildlog"
}

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_tests() { # name, program, arguments...
  local name=$1 program=$2 rc=0
  shift 2
  echo "sanitize: $name"
  "$program" --gtest_brief=1 "$@" >"$log" 2>&1 || rc=$?
  grep -E "^\[  (PASSED|FAILED|SKIPPED) |ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error|SUMMARY" "$log" || true
  if [ "$rc" != 0 ]; then
    tail -n 60 "$log"
    status=1
  fi
}
export QT_QPA_PLATFORM=offscreen VOREL_TEST_MODE=1

asan="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
build_with "$build" -DCMAKE_C_FLAGS="$asan" -DCMAKE_CXX_FLAGS="$asan" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -- vorel_skins test_engine test_docview test_navpanes test_online
# Leaks are left to the leak tests: the toolkit and the font library keep caches until exit.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for program in test_engine test_docview; do
  run_tests "$program" "$build/tests/$program"
done
run_tests "test_navpanes (search)" "$build/tests/test_navpanes" --gtest_filter="$search_tests"
run_tests "test_online (translation)" "$build/tests/test_online" --gtest_filter="$translation_tests"

# ThreadSanitizer: the toolkit's own event queue is not instrumented, so a value posted from a
# worker to a window looks unsynchronised to it; reports inside the toolkit are suppressed
# (tests/tsan.supp), everything between the program's own threads is checked.
if [ "${VOREL_SANITIZE_THREADS:-0}" != 1 ]; then
  exit $status
fi
# Only what the search tests run is built; of that, only the libraries where threads meet are
# instrumented (scripts/sanitize-threads.cmake); the rest is compiled as in the ordinary build.
build_with "$tsan_build" -DCMAKE_PROJECT_INCLUDE="$top/scripts/sanitize-threads.cmake" -- vorel_skins test_navpanes
# Some tests make their fixtures with command-line tools: the child execs at once, so a fork
# after threads started is safe here.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$top/tests/tsan.supp"
run_tests "test_navpanes (search, threads)" "$tsan_build/tests/test_navpanes" --gtest_filter="$search_tests"
exit $status
