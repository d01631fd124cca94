#!/usr/bin/env bash
# Instructions of the first opening of the header and footer dialog in a run (callgrind, the whole
# process, every thread), beside `fc-list` listing the installed families and styles the dialog's
# font box offers. Instruction counts do not follow the machine's load. The program runs once
# unmeasured first, so the measured run starts as a user's second start does. The driver's
# `profile-mark` steps cut the profile: the row is the part from the first drawn page of a
# three-page file to the dialog shown with its controls (the look for marks on the pages, the
# dialog's controls and font list, the preview's first stamp).
#
# The build is the one `scripts/run.sh` makes (RelWithDebInfo: -O2 -g), in build-release/ beside
# the test build (made here when missing), or VOREL_BUILD_DIR for another build folder.
#
#   bench/startup/design-dialog-instructions.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build-release}
for tool in valgrind callgrind_annotate fc-list; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ -z "${VOREL_BUILD_DIR:-}" ]; then
  VOREL_BUILD_DIR=$build VOREL_BUILD_TARGETS="vorelpdf-drive vorel_skins vorel_language_files" \
    "$top/scripts/build.sh" -DCMAKE_UNITY_BUILD=ON >/dev/null
fi
. "$top/bench/scratch-home.sh"
scratch_folder
cp "$top/tests/fixtures/docview/three-pages.pdf" "$work/text.pdf"
scratch_home
# 1507: Header & Footer > Add; 1595 is the dialog's content box, 2 its Cancel.
printf 'start %s\nwait-rendered page\nprofile-mark first drawn page\ncommand 1507\nwait-control 1595\nprofile-mark dialog shown\nclick-control 2\nquit\n' \
  "$work/text.pdf" >"$work/dialog.vdrive"
drive="$build/bin/vorelpdf-drive --keep-env --out $work/o $work/dialog.vdrive"
$drive >/dev/null
total() { # callgrind file -> its instructions
  callgrind_annotate "$1" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
count() { # command... -> callgrind's files in $work (cg.out, cg.out.1, cg.out.2 for a marked run)
  rm -f "$work"/cg.out*
  valgrind --tool=callgrind --fair-sched=yes --callgrind-out-file="$work/cg.out" "$@" >"$work/run.log" 2>&1 ||
    { tail -5 "$work/run.log" >&2; exit 1; }
}
count $drive
[ -f "$work/cg.out.2" ] || { echo "the driver wrote no part at its second profile-mark" >&2; exit 1; }
ours=$(total "$work/cg.out.2")
# inclusive instructions of a function in the dialog's part
part() { callgrind_annotate --inclusive=yes "$work/cg.out.2" | awk -v f="$1" '!n && index($0, f) { gsub(",", "", $1); print $1; n = 1 }'; }
fonts=$(part 'FillFontList(')
faces=$(part 'EnumerateInstalledFaces(')
[ -z "${VOREL_KEEP_PROFILE:-}" ] || cp "$work"/cg.out* "$VOREL_KEEP_PROFILE"/
count fc-list : family style
theirs=$(total "$work/cg.out")
awk -v o="$ours" -v t="$theirs" 'BEGIN {
  printf "| header/footer dialog, first opening in a run (instructions) | %.1f M | %.1f M (fc-list : family style) | %.1f |\n",
         o / 1e6, t / 1e6, o / t }'
awk -v f="${fonts:-0}" -v e="${faces:-0}" 'BEGIN {
  printf "(of the row: the font box %.1f M; every installed face opened %.1f M)\n", f / 1e6, e / 1e6 }'
