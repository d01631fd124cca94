#!/usr/bin/env bash
# Instructions from the start to the first drawn page of a generated 1,000-page file (callgrind,
# the whole process, every thread), beside `mutool draw` of page 1 at 96 dpi. Instruction counts
# do not follow the machine's load. The program runs once unmeasured first, so the measured run
# starts as a user's second start does (settings and caches there).
#
#   bench/startup/first-page-instructions.sh     (VOREL_BUILD_DIR for another build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
for tool in valgrind callgrind_annotate mutool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
cmake --build "$build" --target vorelpdf-drive bench_MakeInputs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/inputs/bench_MakeInputs" "$work/text.pdf" 1000
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
  XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'start\nopen %s\nwait-rendered\nquit\n' "$work/text.pdf" >"$work/first.vdrive"
drive="$build/bin/vorelpdf-drive --keep-env --out $work/o $work/first.vdrive"
$drive >/dev/null
count() { # command... -> its instructions
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >"$work/run.log" 2>&1 ||
    { tail -5 "$work/run.log" >&2; exit 1; }
  callgrind_annotate "$work/cg.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
ours=$(count $drive)
theirs=$(count mutool draw -q -r 96 -F pnm -o /dev/null "$work/text.pdf" 1)
awk -v o="$ours" -v t="$theirs" 'BEGIN {
  printf "| start to first drawn page, 1,000 pages (instructions) | %.1f M | %.1f M (mutool draw) | %.1f |\n",
         o / 1e6, t / 1e6, o / t }'
