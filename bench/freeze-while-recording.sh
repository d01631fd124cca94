#!/usr/bin/env bash
# The window while workers record heavy pages, and the quit after it: interleaved pairs of two
# driver builds (an older one and this one) on
#   start / open FILE / zoom 15 / watch-turns 8 / quit / expect-exit 0
# beside `mutool draw` of page 1 of the same file, with the machine's load before each pair.
#
#   bench/freeze-while-recording.sh OLD/bin/vorelpdf-drive NEW/bin/vorelpdf-drive [pairs] [FILE.pdf]
#
# FILE defaults to ten A4 pages of 500,000 small squares over an indexed picture, made by
# bench/inputs/heavy-pages.py (the file of the quit bench's recording row). At 15 % every page is
# in view, so the page view and the thumbnails pane record all ten at once. Per run: the longest
# turn of the window's event loop in the eight seconds after the zoom (the driver's `watch-turns`:
# the longest any input waited), the quit to the program's shut-down (the driver's `quit` report to
# its `expect-exit` report), and what the page view's teardown waited (`vorel.view`).
set -euo pipefail
[ $# -ge 2 ] || { sed -n 7p "$0" >&2; exit 2; }
old=$1 new=$2 pairs=${3:-5}
for tool in mutool python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${4:-}" ]; then
  file=$(realpath "$4")
else
  file=$work/heavy.pdf
  python3 "$(dirname "$0")/inputs/heavy-pages.py" "$file"
fi
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="vorel.view.info=true"
printf 'start\nopen %s\nzoom 15\nwatch-turns 8\nquit\nexpect-exit 0\n' "$file" >"$work/freeze.vdrive"

timed() { # driver
  python3 "$(dirname "$0")/inputs/drive-timings.py" "$1" "$work/out" "$work/freeze.vdrive"
}

for i in $(seq "$pairs"); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "load $load  new $(timed "$new")  old $(timed "$old")  $(/usr/bin/time -f 'mutool page 1: %e s wall %U s user' \
    mutool draw -q -r 96 -o /dev/null -F pnm "$file" 1 2>&1 | tail -1)"
done
