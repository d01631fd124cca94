#!/usr/bin/env bash
# Usage: every-case-once.sh <build folder> <instrumented cases>
# The test command runs some cases of the test programs instrumented (scripts/sanitize.sh, which
# writes the "program case" lines of what it ran) and the rest in ctest. Prints the ctest exclusion
# pattern of the cases already run, after checking that every case the test programs of the build
# list runs exactly once: in the instrumented run or in ctest, never in both, never in neither.
# Exits non-zero, naming the cases, when that does not hold.
set -euo pipefail
build=$1
instrumented=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
unique=$(uniq -d "$work/listed-names" | head -n 5)
if [ -n "$unique" ]; then
  echo "every case once: cases of one name in two test programs (ctest cannot tell them apart):" >&2
  echo "$unique" >&2
  exit 1
fi
twice=$(uniq -d "$work/instrumented" | head -n 5)
unknown=$(comm -13 "$work/listed" "$work/instrumented" | head -n 5)
if [ -n "$twice" ] || [ -n "$unknown" ]; then
  echo "every case once: the instrumented run took cases twice or cases no program lists:" >&2
  printf '%s\n' "$twice" "$unknown" >&2
  exit 1
fi

# The exclusion pattern: the instrumented cases, regular-expression characters escaped, each
# matching a whole ctest name with or without its parameter comment. One flat alternation: ctest's
# expressions take at most ten groups.
pattern=$(cut -d' ' -f2 "$instrumented" | sort -u | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|')
if [ -n "$pattern" ]; then
  pattern="^($pattern)(  #.*)?\$"
else
  pattern='^$'
fi
if [ "${#pattern}" -gt 120000 ]; then
  echo "every case once: the exclusion pattern outgrew one command-line argument" >&2
  exit 1
fi

# What ctest will run with that exclusion, less the tests that are no test program's cases.
(cd "$build" && ctest -N -E "$pattern") | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/  #.*//; s/ (Disabled)$//' | sort >"$work/ctest"
comm -12 "$work/ctest" "$work/listed-names" >"$work/plain"
cut -d' ' -f2 "$work/instrumented" | cat - "$work/plain" | sort >"$work/run"
missing=$(comm -23 "$work/listed-names" "$work/run" | head -n 5)
again=$(uniq -d "$work/run" | head -n 5)
if [ -n "$missing" ] || [ -n "$again" ]; then
  echo "every case once: cases that would not run, or run twice:" >&2
  printf '%s\n' "$missing" "$again" >&2
  exit 1
fi
echo "every case once: $(wc -l <"$work/instrumented") cases ran instrumented, $(wc -l <"$work/plain") run in ctest" >&2
printf '%s\n' "$pattern"
