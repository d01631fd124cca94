#!/usr/bin/env bash
# Prints, per producer of the real-world corpus (tests/fixtures/real/MANIFEST.tsv), how many
# paragraphs the engine edits and why it refuses the others, then where typing at the caret places
# of the content round-trip harness (line ends, paragraph ends, inside a word; every place of the
# own-sources/columns-* pages, a sample of the others) was typed, refused (by reason) or damaged,
# and last each damaged place (file, page, caret) and each failure of the run; then the same for
# Backspace at line starts and Delete at line ends (joined, damaged, refused).
# Runs the harness's tests of an existing test build; takes a few minutes.
#
#   bench/typing-shares.sh      (JOBS=2 for fewer parallel tests; VOREL_BUILD_DIR for another build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
jobs=${JOBS:-4}
[ -x "$build/tests/test_engine" ] || {
  echo "typing-shares.sh needs a test build with test_engine in $build (scripts/build.sh)" >&2
  exit 1
}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== paragraphs editable per producer"
"$build/tests/test_engine" --gtest_filter='EngineTest.ContentRoundTripEditableSharesPerProducer' 2>/dev/null |
  grep -E '^[a-z0-9-]+: [0-9]+ files' || true

echo "== typing at caret places per producer"
(cd "$build" && ctest -j"$jobs" -V -R 'ContentRoundTrip\.TypingAtEveryCaretPlaceReadsAsTyped/' 2>&1) >"$work/ctest.log" || true
grep -o 'typing shares: .*' "$work/ctest.log" | sed 's/^typing shares: //' >"$work/files.txt"
failed=$(grep -c 'Failed\|\*\*\*' "$work/ctest.log" || true)
printf "%-12s %5s %7s %8s %8s  %s\n" producer files typed damaged refused "refused by reason"
awk -F'\t' 'NR == FNR { if ($1 !~ /^#/) producer[$1] = $2; next }
  {
    p = ($1 in producer) ? producer[$1] : "unlisted"
    files[p]++
    for (i = 2; i <= NF; i++) {
      split($i, kv, "=")
      n[p, kv[1]] += kv[2]
      key[kv[1]] = 1
      if (kv[1] ~ /^refused-/) refused[p] += kv[2]
    }
  }
  END {
    for (p in files) {
      reasons = ""
      for (k in key)
        if (k ~ /^refused-/ && n[p, k] > 0) reasons = reasons " " substr(k, 9) "=" n[p, k]
      printf "%-12s %5d %7d %8d %8d %s\n", p, files[p], n[p, "typed"], n[p, "damaged"], refused[p], reasons
    }
  }' "$top/tests/fixtures/real/MANIFEST.tsv" <(tr ' ' '\t' <"$work/files.txt") | sort
echo "($(wc -l <"$work/files.txt") files summed; failed test lines in the run: $failed)"
# Each damaged place with its file, page and caret ("before|after"), and each failure with the
# lines gtest gives for it; the tests' lines are grouped by test first, as -j interleaves them.
grep -E '^[0-9]+: ' "$work/ctest.log" | sort -s -t: -k1,1n |
  awk '/\[ RUN +\] / { name = $0; sub(/.*TypingAtEveryCaretPlaceReadsAsTyped\//, "", name) }
    /damaged at / { print name ": " substr($0, index($0, "damaged at ")) }
    /: Failure$/ { left = 8; print "failure in " name ":" }
    left > 0 { print "  " $0; left-- }'

echo "== Backspace at line starts and Delete at line ends per producer"
(cd "$build" && ctest -j"$jobs" -V -R 'ContentRoundTrip\.JoiningLinesRemovesOneGapOrLetter/' 2>&1) >"$work/join.log" || true
grep -o 'joining shares: .*' "$work/join.log" | sed 's/^joining shares: //' >"$work/joins.txt"
printf "%-12s %5s %7s %8s %8s\n" producer files joined damaged refused
awk -F'\t' 'NR == FNR { if ($1 !~ /^#/) producer[$1] = $2; next }
  {
    p = ($1 in producer) ? producer[$1] : "unlisted"
    files[p]++
    for (i = 2; i <= NF; i++) { split($i, kv, "="); n[p, kv[1]] += kv[2] }
  }
  END { for (p in files) printf "%-12s %5d %7d %8d %8d\n", p, files[p], n[p, "joined"], n[p, "damaged"], n[p, "refused"] }' \
  "$top/tests/fixtures/real/MANIFEST.tsv" <(tr ' ' '\t' <"$work/joins.txt") | sort
echo "($(wc -l <"$work/joins.txt") files summed; failed test lines in the run: $(grep -c 'Failed\|\*\*\*' "$work/join.log" || true))"
grep -E '^[0-9]+: ' "$work/join.log" | sort -s -t: -k1,1n |
  awk '/\[ RUN +\] / { name = $0; sub(/.*JoiningLinesRemovesOneGapOrLetter\//, "", name) }
    /damaged at / { print name ": " substr($0, index($0, "damaged at ")) }
    /: Failure$/ { left = 8; print "failure in " name ":" }
    left > 0 { print "  " $0; left-- }'
