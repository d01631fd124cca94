#!/usr/bin/env bash
# Whether closing documents gives their memory back: the program opens one document, pages
# through it and closes it (what one open-and-close leaves), then twice opens 20 documents in tabs,
# pages through each and closes them all. The driver's `memory` step reports the resident memory
# and the C library's heap (blocks in use, freed but kept) after each stage; the last lines say
# what the 20 documents leave over one open-and-close, and what the second cycle adds to the first.
#
#   bench/close-memory.sh [file.pdf ...]   (default: the 20 largest files of tests/fixtures/real)
#   PAGES=15 pages shown per document; VOREL_BUILD_DIR for another build folder
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
pages=${PAGES:-15}
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find "$top/tests/fixtures/real" -name '*.pdf' -printf '%s %p\n' | sort -rn | head -20 | cut -d' ' -f2-)
fi
cmake --build "$build" --target vorelpdf-drive >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# Opens a document, shows its first $pages pages one after another until each is drawn.
visit() {
  local n
  n=$(qpdf --show-npages "$1" 2>/dev/null || echo 1)
  ((n > pages)) && n=$pages
  printf 'open %s\nwait-rendered page\n' "$1"
  for ((p = 2; p <= n; p++)); do printf 'goto %d\nwait-rendered page\n' "$p"; done
}
# Closes every tab (the active one, as many times as there are documents), then lets the
# window's deferred deletions run.
close_all() {
  for ((i = 0; i < $1; i++)); do printf 'command 33116\nidle\n'; done
  printf 'idle 20\n'
}
{
  printf 'start\nidle 20\nmemory start\n'
  visit "${files[0]}"
  close_all 1
  printf 'memory one open-and-close\n'
  for cycle in 1 2; do
    for f in "${files[@]}"; do visit "$f"; done
    printf 'memory cycle %d: %d open\n' "$cycle" "${#files[@]}"
    close_all "${#files[@]}"
    printf 'memory cycle %d: all closed\n' "$cycle"
  done
  printf 'quit\n'
} >"$work/cycles.vdrive"
"$build/bin/vorelpdf-drive" --out "$work/o" "$work/cycles.vdrive" >"$work/log" 2>"$work/err" ||
  { tail -20 "$work/log" "$work/err" >&2; exit 1; }
grep -o '\.\.\. ok: .*rss.*' "$work/log" | sed 's/^\.\.\. ok: //'
rss() { grep -o "ok: $1: rss [0-9.]*" "$work/log" | awk '{ print $NF }'; }
awk -v one="$(rss 'one open-and-close')" -v c1="$(rss 'cycle 1: all closed')" -v c2="$(rss 'cycle 2: all closed')" \
  'BEGIN { printf "after closing all, over one open-and-close: %.1f MB (cycle 1), %.1f MB (cycle 2); cycle 2 over cycle 1: %+.1f MB\n",
           c1 - one, c2 - one, c2 - c1 }'
