#!/usr/bin/env bash
# Usage: every-case-once.sh <build folder> <instrumented cases> <selection file>
# The test command runs some cases of the test programs instrumented (scripts/sanitize.sh, which
# writes the "program case" lines of what it ran) and the rest in ctest. Writes the selection file
# for ctest's -I (the numbers of every test but the cases already run), after checking, with ctest's
# own reading of that file, that every case the test programs of the build list runs exactly once:
# in the instrumented run or in ctest, never in both, never in neither. Exits non-zero, naming the
# cases, when that does not hold.
#
# Numbers, not an exclusion pattern: ctest's expressions stop matching anything once compiled they
# outgrow 32 KB, and the list of instrumented cases is longer than that.
set -euo pipefail
build=$1
instrumented=$2
selection=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first few lines of a list. It reads the whole list, so the writer never meets a closed pipe.
first() { sed -n '1,5p'; }

# Every case of every test program ctest knows (gtest_discover_tests writes an include file per
# program), by the program's own listing: suite lines end in a dot, case lines are indented.
for include in "$build"/tests/test_*_include.cmake; do
  program=$(basename "$include")
  program=${program%%\[*}
  QT_QPA_PLATFORM=offscreen "$build/tests/$program" --gtest_list_tests |
    awk -v program="$program" '/^[^ ]/ { suite = $1; next } /^  / { print program " " suite $1 }'
done | sort >"$work/listed"
if [ ! -s "$work/listed" ]; then
  echo "every case once: the test programs of $build list no case" >&2
  exit 1
fi
# ctest names a disabled case without its DISABLED_ mark.
cut -d' ' -f2 "$work/listed" | sed 's/^DISABLED_//; s/\.DISABLED_/./' | sort >"$work/listed-names"
sort "$instrumented" >"$work/instrumented"

# Names of the test programs are unique across programs, so ctest's names (the case's name and,
# for parameterised cases, a comment with the parameter) are the case names.
unique=$(uniq -d "$work/listed-names" | first)
if [ -n "$unique" ]; then
  echo "every case once: cases of one name in two test programs (ctest cannot tell them apart):" >&2
  echo "$unique" >&2
  exit 1
fi
twice=$(uniq -d "$work/instrumented" | first)
unknown=$(sort -u "$work/instrumented" | comm -13 "$work/listed" - | first)
if [ -n "$twice" ] || [ -n "$unknown" ]; then
  echo "every case once: the instrumented run took cases twice or cases no program lists:" >&2
  printf '%s\n' "$twice" "$unknown" >&2
  exit 1
fi

# ctest's tests as "number name", the name without its parameter comment or disabled mark.
names() { sed -n 's/^ *Test *#\([0-9]*\): /\1 /p' | sed 's/  #.*//; s/ (Disabled)$//'; }
(cd "$build" && ctest -N) | names >"$work/all"
cut -d' ' -f2 "$work/instrumented" | sort -u >"$work/instrumented-names"
numbers=$(awk 'NR == FNR { taken[$1] = 1; next } !($2 in taken) { print $1 }' \
  "$work/instrumented-names" "$work/all")
if [ -z "$numbers" ]; then
  echo "every case once: ctest would run nothing" >&2
  exit 1
fi
# The selection's syntax is "start,end,stride,number,...": the first number stands as a range of one.
start=$(head -n 1 <<<"$numbers")
printf '%s,%s,1,%s\n' "$start" "$start" "$(paste -sd, <<<"$numbers")" >"$selection"

# What ctest runs with that selection, less the tests that are no test program's cases.
(cd "$build" && ctest -N -I "$selection") | names | cut -d' ' -f2- | sort >"$work/ctest"
comm -12 "$work/ctest" "$work/listed-names" >"$work/plain"
cat "$work/instrumented-names" "$work/plain" | sort >"$work/run"
missing=$(comm -23 "$work/listed-names" "$work/run" | first)
again=$(uniq -d "$work/run" | first)
if [ -n "$missing" ] || [ -n "$again" ]; then
  echo "every case once: cases that would not run, or run twice:" >&2
  printf '%s\n' "$missing" "$again" >&2
  exit 1
fi
echo "every case once: $(wc -l <"$work/instrumented-names") cases ran instrumented, $(wc -l <"$work/plain") run in ctest" >&2
