#!/usr/bin/env bash
# Quitting while the view draws a file of large pictures: interleaved pairs of two driver builds
# (an older one and this one) on `start / open FILE / idle 3 / quit / expect-exit 0`, beside
# `mutool draw` of page 1 of the same file, with the machine's load before each pair.
#
#   bench/quit-while-drawing.sh FILE.pdf OLD/bin/vorelpdf-drive NEW/bin/vorelpdf-drive [pairs]
#
# ZOOM=<percent> shows the file at that zoom before the quit (ZOOM=15: ten A4 pages in view).
# AFTER=<seconds> quits that long after the open (the loop turning meanwhile) instead of three
# turns after it: a quit in the middle of a long picture's decoding (AFTER=1 on the JPEG 2000
# pages of bench/inputs/heavy-kinds.py).
# Two times a run: from the driver's report of `quit` to the report of `expect-exit` (the program's
# shut-down: its views, their workers, the settings it writes), and to the end of the driver
# process (which then also removes the private home it made for the run, the program's caches
# in it included). Then what the page view's teardown waited, as the program logs it
# (`vorel.view`): saving the view's place, which takes the document while a worker may still be
# recording a page, and ending its workers ("-" for a build that does not log it).
set -euo pipefail
[ $# -ge 3 ] || { sed -n 6p "$0" >&2; exit 2; }
file=$(realpath "$1") old=$2 new=$3 pairs=${4:-5}
for tool in mutool python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="vorel.view.info=true"
zoom=${ZOOM:+zoom $ZOOM}
pause=${AFTER:+watch-turns $AFTER}
printf 'start\nopen %s\n%s\n%s\nquit\nexpect-exit 0\n' "$file" "$zoom" "${pause:-idle 3}" >"$work/quit.vdrive"

timed() { # driver
  python3 "$(dirname "$0")/inputs/drive-timings.py" "$1" "$work/out" "$work/quit.vdrive"
}

for i in $(seq "$pairs"); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "load $load  new $(timed "$new")  old $(timed "$old")  $(/usr/bin/time -f 'mutool page 1: %e s wall %U s user' \
    mutool draw -q -r 96 -o /dev/null -F pnm "$file" 1 2>&1 | tail -1)"
done
