#!/usr/bin/env bash
# Quitting while the view draws a file of large pictures: interleaved pairs of two driver builds
# (an older one and this one) on `start / open FILE / idle 3 / quit / expect-exit 0`, beside
# `mutool draw` of page 1 of the same file, with the machine's load before each pair.
#
#   bench/quit-while-drawing.sh FILE.pdf OLD/bin/vorelpdf-drive NEW/bin/vorelpdf-drive [pairs]
#
# Two times a run: from the driver's report of `quit` to the report of `expect-exit` (the program's
# shut-down: its views, their workers, the settings it writes), and to the end of the driver
# process (which then also removes the private home it made for the run, the program's caches
# in it included).
set -euo pipefail
[ $# -ge 3 ] || { sed -n 4p "$0" >&2; exit 2; }
file=$(realpath "$1") old=$2 new=$3 pairs=${4:-5}
for tool in mutool python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
printf 'start\nopen %s\nidle 3\nquit\nexpect-exit 0\n' "$file" >"$work/quit.vdrive"

timed() { # driver: prints "<quit to shut-down> <quit to process end>" in seconds
  python3 - "$1" "$work/out" "$work/quit.vdrive" <<'EOF'
import subprocess, sys, time
p = subprocess.Popen([sys.argv[1], "--out", sys.argv[2], sys.argv[3]], stdout=subprocess.PIPE, text=True)
quit = down = None
for line in p.stdout:
    if ": quit ..." in line:
        quit = time.monotonic()
    elif ": expect-exit" in line and quit:
        down = time.monotonic()
p.wait()
end = time.monotonic()
if p.returncode or quit is None or down is None:
    sys.exit("the run failed")
print("%.3f %.3f" % (down - quit, end - quit))
EOF
}

for i in $(seq "$pairs"); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "load $load  new $(timed "$new")  old $(timed "$old")  $(/usr/bin/time -f 'mutool page 1: %e s wall %U s user' \
    mutool draw -q -r 96 -o /dev/null -F pnm "$file" 1 2>&1 | tail -1)"
done
