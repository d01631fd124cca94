#!/usr/bin/env bash
# Instructions (callgrind, the whole process, every thread) of three things a reader does in one
# run of the program, beside `mutool` doing the same work in the same run, for each build folder
# given (for example the program before and after a change): the start to the first drawn page of
# a generated 1,000-page text file, paging through its next PAGES pages at 100 % (each page drawn)
# and a find of a word that is only on page 1,000, from page 1 (and the same find on a file whose
# page tree is flat, 1,000 kids under its root). The driver's `profile-mark` after
# each part splits the profile; each row is one part. Then the wall time of the same three parts
# without callgrind (the driver's own clock per part), with the load average. Instruction counts
# do not follow the machine's load; the wall times do.
#
#   bench/startup/paging-find-instructions.sh [build-folder ...]   (default: build)
#   PAGES=100 (pages paged through), RUNS=3 (wall runs, medians)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
pages=${PAGES:-100}
runs=${RUNS:-3}
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")
for tool in valgrind callgrind_annotate mutool python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh --test)" >&2; exit 1; }
done
make_inputs=""
for b in "${builds[@]}"; do
  [ -x "$b/bin/vorelpdf-drive" ] || { echo "no $b/bin/vorelpdf-drive" >&2; exit 1; }
  [ -x "$b/bench/inputs/bench_MakeInputs" ] && make_inputs="$b/bench/inputs/bench_MakeInputs"
done
[ -n "$make_inputs" ] || { echo "build bench_MakeInputs in one of the folders" >&2; exit 1; }
. "$top/bench/scratch-home.sh"
scratch_folder
"$make_inputs" "$work/text.pdf" 1000
scratch_home
{
  printf 'start %s\nwait-rendered page\nprofile-mark first drawn page\nzoom 100\nwait-rendered page\n' "$work/text.pdf"
  printf 'profile-mark at 100 %%\n'
  for ((p = 2; p <= pages + 1; p++)); do printf 'goto %d\nwait-rendered page\n' $p; done
  printf 'expect-view %d\nprofile-mark paged\ngoto 1\nwait-rendered page\nkey Ctrl+F\nidle\n' $((pages + 1))
  # 1645: the find pane's text box
  printf 'set-control-text 1645 Page 1000\nprofile-mark ready to find\nkey Return\nwait-find\nexpect-view 1000\n'
  printf 'profile-mark found\nquit\n'
} >"$work/run.vdrive"
# The find again on a file whose page tree is flat (1,000 kids under the root, as `mutool create`
# and many producers write it), 30 short lines a page, the word only on page 1,000.
mkdir -p "$work/flat"
for ((p = 1; p <= 1000; p++)); do
  { printf '%%%%MediaBox 0 0 612 792\n%%%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 40 760 Td\n'
    for ((l = 1; l <= 30; l++)); do printf '(Line %d of page %d: plain words without the one we look for) Tj T*\n' $l $p; done
    [ $p -lt 1000 ] || printf '(at last the zanzibar shows up) Tj T*\n'
    printf 'ET\n'; } >"$work/flat/p$(printf %04d $p).txt"
done
mutool create -o "$work/flat.pdf" "$work"/flat/p*.txt
printf 'start %s\nwait-rendered page\nkey Ctrl+F\nidle\nprofile-mark ready\nset-control-text 1645 zanzibar\nkey Return\nwait-find\nexpect-view 1000\nprofile-mark found\nquit\n' \
  "$work/flat.pdf" >"$work/flat.vdrive"
total() { callgrind_annotate "$1" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
count() { # command... -> callgrind's files in $work
  rm -f "$work"/cg.out*
  valgrind --tool=callgrind --fair-sched=yes --callgrind-out-file="$work/cg.out" "$@" >"$work/run.log" 2>&1 ||
    { tail -5 "$work/run.log" >&2; exit 1; }
}
count mutool draw -q -r 96 -F pnm -o /dev/null "$work/text.pdf" 1
mu_first=$(total "$work/cg.out")
count mutool draw -q -r 96 -F pnm -o /dev/null "$work/text.pdf" "2-$((pages + 1))"
mu_paging=$(total "$work/cg.out")
count mutool draw -q -F txt -o /dev/null "$work/text.pdf"
mu_find=$(total "$work/cg.out")
count mutool draw -q -F txt -o /dev/null "$work/flat.pdf"
mu_flat=$(total "$work/cg.out")
echo "uptime: $(uptime)"
printf '| build | first page | paging %d pages | find on page 1,000 |\n|---|---|---|---|\n' "$pages"
printf '| mutool draw (page 1; pages 2-%d at 96 dpi; -F txt of all pages) | %.1f M | %.1f M | %.1f M |\n' \
  $((pages + 1)) "$(echo "$mu_first / 1000000" | bc -l)" "$(echo "$mu_paging / 1000000" | bc -l)" \
  "$(echo "$mu_find / 1000000" | bc -l)"
for b in "${builds[@]}"; do
  drive="$b/bin/vorelpdf-drive --keep-env --out $work/o $work/run.vdrive"
  $drive >"$work/run.log" 2>&1 || { tail -5 "$work/run.log" >&2; exit 1; } # the measured run is a second start
  count $drive
  for part in 1 3 5; do [ -f "$work/cg.out.$part" ] || { echo "no part $part from $b" >&2; exit 1; }; done
  first=$(total "$work/cg.out.1") paging=$(total "$work/cg.out.3") find=$(total "$work/cg.out.5")
  awk -v b="$b" -v f="$first" -v p="$paging" -v n="$find" -v mf="$mu_first" -v mp="$mu_paging" -v mn="$mu_find" \
    'BEGIN { printf "| %s | %.1f M (%.2fx) | %.1f M (%.2fx) | %.1f M (%.2fx) |\n", b, f / 1e6, f / mf, p / 1e6, p / mp, n / 1e6, n / mn }'
done
# A first start on the file, with settings and caches made afresh: after an earlier run on the same
# file the measured find read almost no page (41 M instructions), so that run is left out here.
for b in "${builds[@]}"; do
  rm -rf "$work/home"
  scratch_home
  count "$b/bin/vorelpdf-drive" --keep-env --out "$work/o" "$work/flat.vdrive"
  [ -f "$work/cg.out.2" ] || { echo "no find part from $b" >&2; exit 1; }
  awk -v b="$b" -v n="$(total "$work/cg.out.2")" -v m="$mu_flat" \
    'BEGIN { printf "find on page 1,000 of a flat tree, %s: %.1f M, mutool draw -F txt of all pages %.1f M (%.2fx)\n", b, n / 1e6, m / 1e6, n / m }'
done
# Wall and CPU of whole processes: ours (the same script) against mutool's three runs, interleaved.
. "$top/bench/whole-process.sh"
mutool_all() {
  mutool draw -q -r 96 -F pnm -o /dev/null "$work/text.pdf" "1-$((pages + 1))"
  mutool draw -q -F txt -o /dev/null "$work/text.pdf"
}
export -f mutool_all
export work pages
for ((i = 0; i < runs; i++)); do
  measure mutool bash -c mutool_all
  for k in "${!builds[@]}"; do measure "ours.$k" "${builds[$k]}/bin/vorelpdf-drive" --keep-env --out "$work/o" "$work/run.vdrive"; done
done
echo "uptime: $(uptime)"
printf 'whole process, median of %d: mutool (first page and pages 2-%d drawn, then -F txt) %s s wall, %s s CPU\n' \
  "$runs" $((pages + 1)) "$(median mutool 1)" "$(median mutool 2)"
for k in "${!builds[@]}"; do
  printf '  %s: %s s wall, %s s CPU\n' "${builds[$k]}" "$(median "ours.$k" 1)" "$(median "ours.$k" 2)"
done
