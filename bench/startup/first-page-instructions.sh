#!/usr/bin/env bash
# Instructions from the start to the first drawn page of a generated 1,000-page file (callgrind,
# the whole process, every thread), beside `mutool draw` of page 1 at 96 dpi and the least window of
# the toolkit that shows that page (bench_PageWindow, without and with one line of text). Instruction counts
# do not follow the machine's load. The program runs once unmeasured first, so the measured run
# starts as a user's second start does (settings and caches there, the weekly update check not
# due: the settings say it ran today). The driver's `profile-mark` right after `wait-rendered page`
# ends the first part of the profile: the row is that part; the work after the first page (the
# thumbnails, the shut-down) is the second part, printed apart. A large file's digest is read on a
# worker thread from the open on: whatever of it runs before the mark counts in the row.
#
# Callgrind runs one thread at a time; `--fair-sched=yes` gives the window thread its turn when it
# wakes (without it a busy worker can hold it off to the worker's end). Each wake still waits for
# a time slice of every busy worker. The work that follows the first page (a
# long document's later page sizes, the neighbours and the thumbnails) begins only once the page
# view has rested with its pages drawn; should any of it land before the mark, its part is
# printed below the row.
#
# The build is the one `scripts/run.sh` makes (RelWithDebInfo: -O2 -g), in build-release/ beside
# the test build (made here when missing; unity batches, which change no flag), or
# VOREL_BUILD_DIR for another build folder.
#
#   bench/startup/first-page-instructions.sh      (PAGES=100 for files of 100 pages)
#   VOREL_KEEP_PROFILE=folder                       keeps each file's callgrind parts in folder/<file>/
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build-release}
for tool in valgrind callgrind_annotate mutool python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
VOREL_BUILD_DIR=$build VOREL_BUILD_TARGETS="vorelpdf-drive vorel_skins bench_MakeInputs bench_PageWindow" \
  "$top/scripts/build.sh" -DCMAKE_UNITY_BUILD=ON >/dev/null
. "$top/bench/scratch-home.sh"
scratch_folder
pages=${PAGES:-1000}
# Two files of the same page count: the generated text file (46 lines and 40 coloured bars a page,
# about 5.9 MB at 1,000 pages: its digest is read on a worker) and a light one as `mutool create`
# writes it (one line a page, a flat page tree, 0.34 MB: its digest is read at the open).
"$build/bench/inputs/bench_MakeInputs" "$work/text.pdf" "$pages"
mkdir -p "$work/light"
for ((p = 1; p <= pages; p++)); do
  printf '%%%%MediaBox 0 0 612 792\n%%%%Font F1 Helvetica\nBT /F1 12 Tf 72 720 Td (Page %d) Tj ET\n' $p \
    >"$work/light/p$(printf %05d $p).txt"
done
mutool create -o "$work/light.pdf" "$work"/light/p*.txt
scratch_home
total() { # callgrind file -> its instructions
  callgrind_annotate "$1" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
count() { # command... -> callgrind's files in $work (cg.out, and cg.out.1 for a marked run)
  rm -f "$work"/cg.out*
  valgrind --tool=callgrind --fair-sched=yes --callgrind-out-file="$work/cg.out" "$@" >"$work/run.log" 2>&1 ||
    { tail -5 "$work/run.log" >&2; exit 1; }
}
# inclusive instructions of a function in the first part
part() { callgrind_annotate --inclusive=yes "$work/cg.out.1" | awk -v f="$1" '!n && index($0, f) { gsub(",", "", $1); print $1; n = 1 }'; }
settings=$XDG_CONFIG_HOME/VorelPDF/Kestrionex.json
for name in text light; do
  file=$work/$name.pdf
  # The file is given on the command line, as a desktop's "open with" starts the program.
  printf 'start %s\nwait-rendered page\nprofile-mark first drawn page\nquit\n' "$file" >"$work/first.vdrive"
  drive="$build/bin/vorelpdf-drive --keep-env --out $work/o $work/first.vdrive"
  $drive >/dev/null
  python3 - "$settings" <<'PY'
import datetime, json, sys
with open(sys.argv[1]) as f:
    settings = json.load(f)
settings["Updater/Date/last_updater"] = datetime.date.today().isoformat()
with open(sys.argv[1], "w") as f:
    json.dump(settings, f)
PY
  count $drive
  [ -f "$work/cg.out.1" ] || { echo "the driver wrote no part at its profile-mark" >&2; exit 1; }
  ours=$(total "$work/cg.out.1")
  # On a worker the reading is its own function; at the open it is inlined into the start.
  digest=$(part 'DigestOfFile(')
  [ -n "$digest" ] || digest=$(part 'CFileDigest::Start(')
  sizes=$(part 'MuDocument::GetPageSizeRange(')
  after=$(total "$work/cg.out")
  [ -z "${VOREL_KEEP_PROFILE:-}" ] || { mkdir -p "$VOREL_KEEP_PROFILE/$name" && cp "$work"/cg.out* "$VOREL_KEEP_PROFILE/$name"/; }
  count mutool draw -q -r 96 -F pnm -o /dev/null "$file" 1
  theirs=$(total "$work/cg.out")
  # The least window of the toolkit that shows the same page, without and with one line of text.
  count "$build/bench/inputs/bench_PageWindow" "$file"
  bare=$(total "$work/cg.out")
  count "$build/bench/inputs/bench_PageWindow" --text "$file"
  texted=$(total "$work/cg.out")
  awk -v p="$pages" -v n="$name" -v b="$(stat -c %s "$file")" -v o="$ours" -v a="$after" -v t="$theirs" 'BEGIN {
    printf "| start to first drawn page, %d pages, %s file, %.2f MB (instructions) | %.1f M | %.1f M (mutool draw) | %.1f |\n",
           p, n, b / 1048576, o / 1e6, t / 1e6, o / t
    printf "(after the first page, to the end of the process: %.1f M)\n", a / 1e6 }'
  awk -v b="$bare" -v x="$texted" -v t="$theirs" 'BEGIN {
    printf "(the least toolkit window showing the page: %.1f M, %.1fx; with one line of text: %.1f M, %.1fx)\n",
           b / 1e6, b / t, x / 1e6, x / t }'
  awk -v d="${digest:-0}" -v s="${sizes:-0}" 'BEGIN {
    printf "(of the row: the digest %.1f M; the page sizes after the first 64 %.1f M)\n", d / 1e6, s / 1e6 }'
done
