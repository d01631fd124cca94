#!/usr/bin/env bash
# Compress of real manuals beside qpdf, whole processes in the same run: wall, CPU (user + system)
# and peak memory of `bench_CompressExportBench` compressing one manual once at the compress
# command's level (BENCH_OURS_LEVEL=3) against `qpdf --recompress-flate --object-streams=generate`
# of the same file, one unmeasured run of each, then interleaved pairs, medians; and the output
# sizes (0 for a bench that cannot say where it wrote). The manuals are given as arguments, or
# taken from Debian's documentation packages into a scratch folder (the 573-page LuaTeX manual of
# pgfplots, 12.7 MB, from texlive-pictures-doc, a 233 MB download; octave's 1,158-page manual;
# R-exts of r-doc-pdf), never kept in the repository.
#
#   bench/compress-manuals.sh [manual.pdf ...]   RUNS=3 (pairs); VOREL_BUILD_DIR (default build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
runs=${RUNS:-3}
for tool in qpdf /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh --test)" >&2; exit 1; }
done
bench="$build/bench/bench_CompressExportBench"
[ -x "$bench" ] || { echo "build bench_CompressExportBench in $build" >&2; exit 1; }
. "$top/bench/scratch-home.sh"
scratch_folder
manuals=("$@")
if [ ${#manuals[@]} -eq 0 ]; then
  (cd "$work" && apt-get download texlive-pictures-doc octave-doc r-doc-pdf >/dev/null 2>&1) ||
    { echo "apt-get download of the manuals failed" >&2; exit 1; }
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/docs"; done
  mapfile -t manuals < <(find "$work/docs" -type f \( -path '*/latex/pgfplots/pgfplots.pdf' -o -name octave.pdf \
    -o -path '*/r-doc-pdf/*/R-exts.pdf' \) | sort)
fi
export QT_QPA_PLATFORM=offscreen
. "$top/bench/whole-process.sh"
echo "uptime: $(uptime)"
printf '| manual | ours: wall, CPU, peak, bytes | qpdf: wall, CPU, peak, bytes | CPU ratio | memory ratio |\n|---|---|---|---|---|\n'
for manual in "${manuals[@]}"; do
  name=$(basename "$manual")
  rm -f "$work/ours" "$work/qpdf" "$work/o.pdf"
  pair ours qpdf "env BENCH_OURS_OUT=$work/o.pdf BENCH_OURS_LEVEL=3 BENCH_MANUALS=$manual $bench" \
    "qpdf --recompress-flate --object-streams=generate $manual $work/q.pdf"
  # A bench of an earlier version writes its output elsewhere: its size is not known here.
  ours_bytes=$(stat -c %s "$work/o.pdf" 2>/dev/null || echo 0)
  awk -v n="$name" -v ow="$(median ours 1)" -v oc="$(median ours 2)" -v om="$(median ours 3)" -v ob="$ours_bytes" \
    -v qw="$(median qpdf 1)" -v qc="$(median qpdf 2)" -v qm="$(median qpdf 3)" -v qb="$(stat -c %s "$work/q.pdf")" \
    'BEGIN { printf "| %s | %.2f s, %.2f s, %.0f MB, %d | %.2f s, %.2f s, %.0f MB, %d | %.2f | %.2f |\n",
             n, ow, oc, om / 1024, ob, qw, qc, qm / 1024, qb, oc / qc, om / qm }'
done
echo "uptime: $(uptime)"
