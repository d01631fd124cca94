#!/usr/bin/env bash
# Builds the engine, document, document-view, editing and start-page test programs with
# AddressSanitizer and UndefinedBehaviorSanitizer (the engine, the document view, the start page's
# file lists and the online readers instrumented) in a build folder of their own and runs them,
# with the search tests of the navigation panes (threads that hand results to windows, windows
# closed mid-search) and the translation tests of the online library (replies of every size from
# loopback servers, long texts); then runs the tests where the program's threads meet (the render
# queue and page recording, the document stores, page operations, undo and saves, annotation lists,
# the page view, thumbnails, search, the print and export workers) under ThreadSanitizer in a second
# folder (VOREL_SANITIZE_THREADS=0 skips that run), after checking that it reports a race of each
# kind the toolkit could hide. Exits non-zero when a test fails or a sanitizer reports an error, in
# any process's log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_SANITIZE_BUILD_DIR:-$top/build-sanitize}
tsan_build=${VOREL_TSAN_BUILD_DIR:-$top/build-tsan}
# The tests where search workers meet the windows that show their results (and a Stop while
# pages are on their way), and the row texts cut from page text.
search_tests='FindResultViewTest.*:FindResultCorpusTest.TheFormsButton*:FindRowText.*:AdvancedSearch*'
# The translation requests and replies over the loopback servers, and the pane that shows them.
translation_tests='Translation*:TranslatePane*'
# One file of each producer of the real-world corpus (as its tests name them), and the damaged and
# incrementally updated ones.
real_sample='libtasn1_doc_libtasn1_manual_pdf own_sources_columns_luatex_pdf own_sources_columns_xetex_pdf
  own_sources_columns_dvips_pdf own_sources_columns_wkhtmltopdf_pdf own_sources_columns_chromium_pdf
  own_sources_columns_weasyprint_pdf own_sources_columns_abiword_pdf libreoffice_common_letter_writer_pdf
  libreoffice_common_debian_impress_pdf python_reportlab_doc_userguide_tables_pdf bash_bash_man_gropdf_pdf
  cups_filters_form_english_pdf derived_damaged_xref_pdf derived_incremental_update_pdf licence_prose_fop_pdf
  licence_prose_htmldoc_pdf licence_prose_tcpdf_pdf licence_prose_context_pdf licence_prose_matplotlib_type3_pdf
  licence_prose_qt_textdocument_pdf licence_prose_scribus_pdf'
# The start page's thumbnails: files opened, drawn and closed on workers side by side.
thumbnail_tests='FileThumbnail.*:FileListViewTest.Thumbnails*'
# Where the program's threads meet, for the ThreadSanitizer run: the render queue, recordings and
# draws of pages on workers, a window that takes a page while a worker holds its document, each
# document's store beside the others', searches on workers, the thumbnails panes, the print
# preview's and the print run's workers, the page export's worker. (One case takes two documents'
# locks in both orders on one thread, to check which store each leaves it in: no other thread
# takes part, and the sanitizer would count it as a lock-order inversion.) Recordings called off by
# a change on another thread, and pages taken by number while others move, meet there too, as do the
# window's hold taken only when the document is free and the page facts read beside the lock.
threads_engine_tests='ViewerRenderQueue.*:ClosingDocumentTest.*:EngineRenderTest.DisplayListsRasteriseOnWorkerThreads:EngineRenderTest.ARecording*:EngineRenderTest.OneDocumentRendersFromSeveralThreads:ViewerRender.*:DocumentStoresTest.*:ThreadContextsTest.*:SearchCountsTest.*:TextPageTest.Workers*:EnginePageTest.*Wait*:MuOwnedTest.*:AnnotListTest.*:EngineSaveTest.*:RecordingCallOffTest.CalledOff*:RecordingCallOffTest.ARecordingAskedFor*:RecordingCallOffTest.AHoldIfFree*:RecordingCallOffTest.APageHanded*:PageLookupTest.AWorker*:PageDesignerTest.APreviewCopy*-DocumentStoresTest.EachLockLeavesTheThreadInTheStoreItFound'
# The document's page operations, undo and saves (written on a worker while the window thread
# pumps). The three save cases that start the test program again as another user (when run as
# root) stay out: the toolkit starts that child by a clone the sanitizer does not see, which
# leaves the parent's main thread ignoring its own locks from then on.
threads_document_tests='PageOperations.*:Saving.*-Saving.SaveAsANewNameIntoAFolderWithoutWriteAccessNamesTheFolder:Saving.ReadOnlyFileAsksForAnotherName:Saving.FolderWithoutWriteAccessOffersAnotherName'
# The find worker and the page view: render results handed to the view, its update pass run while
# the view records heavy pages, and a hover's read of a page's text while another thread holds the
# document.
threads_docview_tests='FindWorker.*:FindPane.*:PageView.*:SelectText.AHover*'
threads_navpanes_tests="$search_tests:Thumbnails.*"
threads_print_tests='PreviewRenderer.*:PrintRun.*:PrintProgress.*'
threads_export_tests='PageImageExportTest.*:ExportDialogsTest.*'
jobs=${VOREL_JOBS:-$(nproc)}
hang_limit=${VOREL_SANITIZE_HANG_LIMIT_S:-2400}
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
    cmake -S "$top" -B "$folder" -G Ninja -C "$top/cmake/InstrumentedBuild.cmake" "${configure[@]}" >/dev/null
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
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Every instrumented process, the test programs' children too, writes its sanitizer reports to
# files of its own here (reports.<pid>): a report fails the run even when the process ends with 0.
reports=$logs/reports
# Fails the run for every sanitizer report written since the last call, and shows them.
check_reports() { # what ran
  local file found=0
  for file in "$reports".*; do
    [ -e "$file" ] || continue
    if grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error" "$file"; then
      found=1
      head -n 80 "$file"
    fi
    rm -f "$file"
  done
  if [ "$found" = 1 ]; then
    echo "sanitize: $1 wrote sanitizer reports"
    status=1
  fi
}
# Runs test programs side by side, each into its own log, then reports them in the order given;
# a program given as "name@k/n" runs the k-th of n shards of its tests.
run_together() { # "name|program|arguments..."...
  local entry pids=() names=() programs=() i=0
  for entry in "$@"; do
    IFS='|' read -r -a parts <<<"$entry"
    local name=${parts[0]} program=${parts[1]} shard=""
    if [[ $name == *@* ]]; then
      shard=${name#*@}
    fi
    (
      if [ -n "$shard" ]; then
        export GTEST_SHARD_INDEX=$((${shard%/*} - 1)) GTEST_TOTAL_SHARDS=${shard#*/}
      fi
      # A program that hangs is stopped, so the command fails instead of waiting for ever; the
      # limit is far above what any of them takes on two loaded cores.
      exec timeout --kill-after=10 "$hang_limit" "$program" --gtest_brief=1 --gtest_output="xml:$logs/$i.xml" \
        "${parts[@]:2}"
    ) >"$logs/$i.log" 2>&1 &
    pids+=($!)
    names+=("$name")
    programs+=("$(basename "$program")")
    i=$((i + 1))
  done
  for i in "${!pids[@]}"; do
    local rc=0
    wait "${pids[$i]}" || rc=$?
    # The program's own wall time (its report's total), to see which of them ends the stage.
    local took=""
    if [ -f "$logs/$i.xml" ]; then
      took=$(sed -n 's/^<testsuites .* time="\([0-9.]*\)".*/, \1 s/p' "$logs/$i.xml" | head -n 1)
    fi
    echo "sanitize: ${names[$i]}$took"
    grep -E "^\[  (PASSED|FAILED|SKIPPED) |ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error|SUMMARY" "$logs/$i.log" || true
    # A report in the program's own output counts whatever its exit code said.
    if grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error" "$logs/$i.log"; then
      echo "sanitize: ${names[$i]} printed a sanitizer report"
      [ "$rc" != 0 ] || rc=1
    fi
    if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
      echo "sanitize: ${names[$i]} did not end within ${hang_limit} s and was stopped"
    fi
    if [ "$rc" != 0 ]; then
      tail -n 60 "$logs/$i.log"
      status=1
    fi
    # What ran, as "program case" lines (a disabled case is listed by every shard, as not run; a
    # case that skipped itself here, as one that measures the heap does under the sanitizer, is
    # left to ctest): ctest runs every other case (scripts/every-case-once.sh).
    if [ -n "${record:-}" ] && [ -f "$logs/$i.xml" ]; then
      grep -v 'result="skipped"' "$logs/$i.xml" |
        sed -n 's/^ *<testcase name="\([^"]*\)".* status="run".* classname="\([^"]*\)".*/\2.\1/p' |
        sed "s|^|${programs[$i]} |" >>"$record"
    fi
  done
}
export QT_QPA_PLATFORM=offscreen VOREL_TEST_MODE=1

# The AddressSanitizer run (VOREL_SANITIZE_ADDRESS=0 skips it, for a run of the thread sanitizer
# alone: the test command always takes both).
address_run() {
  # Only the engine, the document and its view and the online readers are instrumented
  # (scripts/sanitize-memory.cmake); the rest comes from the compiler cache of the main build.
  started=$SECONDS
  build_with "$build" -DCMAKE_PROJECT_INCLUDE="$top/scripts/sanitize-memory.cmake" \
    -- vorel_skins vorel_language_files test_engine test_document test_docview test_edit test_navpanes test_online \
    test_home
  # Leaks are left to the leak tests: the toolkit and the font library keep caches until exit.
  echo "sanitize: the instrumented tests built in $((SECONDS - started)) s"
  started=$SECONDS
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:log_path=$reports
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports
  # The engine's sweeps over every file of the real-world corpus (tests named Real/...) run here on one
  # file of each producer: under the sanitizer they cost more than all the other tests together, and
  # the ordinary run takes every file through them. The engine's tests are the longest: three shards
  # of the rest and two of the sample keep every core busy to the end.
  sample_filter=$(printf 'Real/*/%s:' $real_sample)
  listed=$("$build/tests/test_engine" --gtest_list_tests --gtest_filter="${sample_filter%:}")
  for name in $real_sample; do
    if ! grep -q "/$name " <<<"$listed"; then
      echo "sanitize: no corpus file is named $name (tests/fixtures/real/MANIFEST.tsv)"
      status=1
    fi
  done
  # The cases these runs take are not run again by ctest in the test command: the instrumented run is
  # the stronger check of them.
  record="$build/instrumented-cases.txt"
  rm -f "$record"
  run_together "test_engine@1/3|$build/tests/test_engine|--gtest_filter=-Real/*" \
    "test_engine@2/3|$build/tests/test_engine|--gtest_filter=-Real/*" \
    "test_engine@3/3|$build/tests/test_engine|--gtest_filter=-Real/*" \
    "test_engine real files@1/2|$build/tests/test_engine|--gtest_filter=${sample_filter%:}" \
    "test_engine real files@2/2|$build/tests/test_engine|--gtest_filter=${sample_filter%:}" \
    "test_document|$build/tests/test_document" "test_docview|$build/tests/test_docview" "test_edit|$build/tests/test_edit" \
    "test_navpanes (search)|$build/tests/test_navpanes|--gtest_filter=$search_tests" \
    "test_online (translation)|$build/tests/test_online|--gtest_filter=$translation_tests" \
    "test_home|$build/tests/test_home"
  check_reports "the address-sanitizer run"
  echo "sanitize: the instrumented tests ran in $((SECONDS - started)) s"
}
if [ "${VOREL_SANITIZE_ADDRESS:-1}" = 0 ]; then
  echo "sanitize: the address-sanitizer run skipped (VOREL_SANITIZE_ADDRESS=0)"
else
  address_run
fi

# ThreadSanitizer: the toolkit is not instrumented; what it hands between threads for the program
# (events, queued calls, pooled tasks) is told to the sanitizer by tests/sanitizers/ToolkitHandOffs.cpp,
# and only accesses made inside the toolkit are suppressed (tests/tsan.supp): every access of the
# program's code is checked, whichever thread or loop runs it.
record=""
if [ "${VOREL_SANITIZE_THREADS:-1}" = 0 ]; then
  echo "sanitize: the thread-sanitizer run skipped (VOREL_SANITIZE_THREADS=0)"
  exit $status
fi
# Only the test programs of those roads are built; of them, only the libraries where threads meet
# are instrumented (scripts/sanitize-threads.cmake); the rest is compiled as in the ordinary build
# and comes from the compiler cache.
started=$SECONDS
build_with "$tsan_build" -DCMAKE_PROJECT_INCLUDE="$top/scripts/sanitize-threads.cmake" -- vorel_skins \
  vorel_language_files tsan_racy_cases test_engine test_document test_docview test_navpanes test_home test_print \
  test_export
echo "sanitize: the thread-sanitizer tests built in $((SECONDS - started)) s"
started=$SECONDS
# Some tests make their fixtures with command-line tools: the child execs at once, so a fork
# after threads started is safe here.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$top/tests/tsan.supp:log_path=$reports"
# The stage's self-check: with these options and suppressions, a race of each kind that happens
# where the program meets the toolkit (a pooled task, a handler the event loop runs, a use after a
# shared pointer's last release) must be reported, and values handed over properly must not be.
self_check() { # case, "report" or "none"
  local out rc=0
  out=$(TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/tsan.supp" \
    timeout 300 "$tsan_build/tsan_racy_cases" "$1" 2>&1) || rc=$?
  if [ "$2" = report ] && ! grep -q "WARNING: ThreadSanitizer" <<<"$out"; then
    echo "sanitize: the thread sanitizer missed the race of the self-check's case $1 (exit $rc)"
    status=1
  elif [ "$2" = none ] && { [ "$rc" != 0 ] || grep -q "ThreadSanitizer" <<<"$out"; }; then
    echo "sanitize: the self-check's case $1 hands its values over properly, yet failed (exit $rc):"
    head -n 60 <<<"$out"
    status=1
  fi
}
self_check pool report
self_check event-loop report
self_check shared-release report
self_check handed-over none
echo "sanitize: the thread sanitizer's self-check ran"
run_together "test_engine (threads)|$tsan_build/tests/test_engine|--gtest_filter=$threads_engine_tests" \
  "test_document (page operations, undo and saves, threads)|$tsan_build/tests/test_document|--gtest_filter=$threads_document_tests" \
  "test_docview (find worker and page view, threads)|$tsan_build/tests/test_docview|--gtest_filter=$threads_docview_tests" \
  "test_navpanes (search and thumbnails, threads)|$tsan_build/tests/test_navpanes|--gtest_filter=$threads_navpanes_tests" \
  "test_home (thumbnails, threads)|$tsan_build/tests/test_home|--gtest_filter=$thumbnail_tests" \
  "test_print (preview and print run, threads)|$tsan_build/tests/test_print|--gtest_filter=$threads_print_tests" \
  "test_export (page export, threads)|$tsan_build/tests/test_export|--gtest_filter=$threads_export_tests"
check_reports "the thread-sanitizer run"
echo "sanitize: the thread-sanitizer tests ran in $((SECONDS - started)) s"
exit $status
