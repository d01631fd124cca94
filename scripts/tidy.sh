#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the C++ sources changed since a git revision:
#
#   scripts/tidy.sh [revision]
#
# The revision defaults to the merge base with main (HEAD~1 when that is HEAD itself, as on main).
# Uncommitted changes count. A changed header is checked through the source of the same name
# beside it. Uses the compile commands of build/ (or $VOREL_BUILD_DIR), which must have been built
# once (generated headers) and list each source on its own: a build configured by scripts/build.sh,
# not the unity batches of the test command's fresh build. Runs $VOREL_JOBS files at a time (each
# takes half a minute or more: the toolkit's headers are parsed and analysed per file). Fails when
# clang-tidy reports anything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
  exit 2
fi
base=${1:-}
if [ -z "$base" ]; then
  base=$(git -C "$top" merge-base HEAD main 2>/dev/null || true)
  if [ -z "$base" ] || [ "$base" = "$(git -C "$top" rev-parse HEAD)" ]; then
    base=HEAD~1
  fi
fi

sources=()
while IFS= read -r file; do
  case "$file" in
    *.h) file=${file%.h}.cpp ;;
  esac
  [ -f "$top/$file" ] || continue
  if grep -qF "\"file\": \"$top/$file\"" "$build/compile_commands.json"; then
    sources+=("$top/$file")
  else
    echo "tidy: $file is not in $build/compile_commands.json; skipped" >&2
  fi
done < <(git -C "$top" diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' | sort -u)
if [ ${#sources[@]} -eq 0 ]; then
  echo "tidy: no C++ source changed since $base"
  exit 0
fi
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)
echo "tidy: ${#sources[@]} source(s) changed since $base"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "${VOREL_JOBS:-$(nproc)}" "$tidy" -p "$build" --quiet --warnings-as-errors='*'
