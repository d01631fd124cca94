#!/usr/bin/env bash
# Prints one table of the program's speed and memory beside the reference tool doing the same work
# on the same machine in the same run: medians of interleaved pairs (ours, theirs, theirs, ours ...),
# and their ratio. Builds what it needs and makes its inputs (a 1,000-page text file and a 200-page
# file with one large JPEG per page) in a temporary folder. Not part of CI; takes a few minutes.
#
#   bench/compare.sh            (RUNS=5 for more pairs; VOREL_BUILD_DIR for another build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$top/build}
runs=${RUNS:-3}
for tool in mutool qpdf pdftoppm /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (scripts/install-deps.sh --test)" >&2; exit 1; }
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "building ..." >&2
cmake --build "$build" --target vorelpdf-drive bench_MakeInputs bench_SaveFile bench_BareWindow \
  bench_OpenPageView bench_FindBench bench_Startup bench_PageCommandsBench bench_PrintPreviewBench \
  bench_CompressExportBench bench_SelectAllDeleteBench bench_SplitBench >/dev/null

. "$top/bench/scratch-home.sh"
scratch_folder
text=$work/text.pdf images=$work/images.pdf
echo "making the inputs ..." >&2
"$build/bench/inputs/bench_MakeInputs" "$text" 1000 "$images" 200 2000 2600
# The program keeps its settings and caches between runs, as on a user's machine (a second start).
scratch_home
drive="$build/bin/vorelpdf-drive --keep-env"

# Driver scripts: the whole program, headless, as a person uses it.
printf 'start\nquit\n' >"$work/quit.vdrive"
printf 'start\nopen %s\nwait-rendered page\nquit\n' "$text" >"$work/first.vdrive"
paging() { # file pages -> a script that shows every page at 100 % and waits until each is drawn
  { printf 'start\nopen %s\nzoom 100\nwait-rendered page\n' "$1"
    for ((p = 2; p <= $2; p++)); do printf 'goto %d\nwait-rendered page\n' "$p"; done
    printf 'quit\n'; } >"$work/$(basename "$1" .pdf)-paging.vdrive"
}
paging "$text" 1000
paging "$images" 200

. "$top/bench/whole-process.sh"

echo "timing ..." >&2
pair quit bare "$drive --out $work/o $work/quit.vdrive" "$build/bench/inputs/bench_BareWindow"
pair first mufirst "$drive --out $work/o $work/first.vdrive" "mutool draw -q -r 96 -F pnm -o /dev/null $text 1"
pair tpage mutpage "$drive --out $work/o $work/text-paging.vdrive" "mutool draw -q -r 96 -F pnm -o /dev/null $text"
pair ipage muipage "$drive --out $work/o $work/images-paging.vdrive" "mutool draw -q -r 96 -F pnm -o /dev/null $images"
pair save muclean "$build/bench/inputs/bench_SaveFile $images $work/ours.pdf" "mutool clean -gz $images $work/theirs.pdf"

# Open of 10 to 10,000 pages: time to the first drawn page and peak memory, beside mutool drawing
# page 1 of the same file. Nothing a first page does not need may grow with the page count.
for n in 10 100 10000; do "$build/bench/inputs/bench_MakeInputs" "$work/pages$n.pdf" $n; done
cp "$text" "$work/pages1000.pdf"
for n in 10 100 1000 10000; do
  printf 'start\nopen %s\nwait-rendered page\nquit\n' "$work/pages$n.pdf" >"$work/first$n.vdrive"
  pair first$n mufirst$n "$drive --out $work/o $work/first$n.vdrive" "mutool draw -q -r 96 -F pnm -o /dev/null $work/pages$n.pdf 1"
done

# Page design at 1,000 and 10,000 pages beside qpdf. The look for marks before the header and
# footer dialog: opening the file and the dialog, less opening the file alone, beside qpdf listing
# every page (--show-pages). A footer stamped on every page and saved, whole process, beside qpdf
# overlaying a one-page footer on every page; and the peak memory it adds to the open file.
printf '%%%%MediaBox 0 0 612 792\n%%%%Font F1 Helvetica\nBT /F1 10 Tf 280 30 Td (Page 1 of 1000) Tj ET\n' >"$work/footer.txt"
mutool create -o "$work/footer.pdf" "$work/footer.txt"
# The same pages set in one embedded font (a 380 KB TrueType program) that every page shares, as
# many producers write them: the footer rows again on those ("sf" in the names).
for n in 1000 10000; do
  "$build/bench/inputs/bench_MakeInputs" --font /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$work/sf$n.pdf" $n
done
for n in 1000 10000 sf1000 sf10000; do
  f=$work/pages$n.pdf
  [[ $n == sf* ]] && f=$work/$n.pdf
  printf 'start\nopen %s\nwait-rendered page\nquit\n' "$f" >"$work/open$n.vdrive"
  printf 'start\nopen %s\nwait-rendered page\ncommand 1507\nwait-control 1595\nclick-control 2\nquit\n' "$f" >"$work/scan$n.vdrive"
  printf 'start\nopen %s\nwait-rendered page\ncommand 1507\nwait-control 1595\nclick-control 1593\nset-control-text 1595 "Page <<1 of n>> "\nclick-control 1\nexpect-modified 1\nsave-as %s\nquit\n' \
    "$f" "$work/stamped$n.pdf" >"$work/stamp$n.vdrive"
  if [[ $n == sf* ]]; then # the open alone, for the memory the stamping adds to it
    for ((i = 0; i < runs; i++)); do measure open$n $drive --out $work/o $work/open$n.vdrive; done
  else
    pair scan$n open$n "$drive --out $work/o $work/scan$n.vdrive" "$drive --out $work/o $work/open$n.vdrive"
    pair qpages$n qnpages$n "qpdf --show-pages $f" "qpdf --show-npages $f"
  fi
  pair stamp$n overlay$n "$drive --out $work/o $work/stamp$n.vdrive" "qpdf $f --overlay $work/footer.pdf --repeat=1 -- $work/theirs$n.pdf"
done

# A poster of six letter pages printed into a PDF file from the print dialog as pictures, beside the
# same poster as vectors: at 250 % (48 A4 sheets) and at 500 % (168), whose peak memory must not
# grow with the enlargement.
poster() { # percent, "image" or "vector"
  { printf 'start\nopen %s\nwait-rendered\nkey Ctrl+P\nidle\nwait-preview\nchoose-combo 1024 "PDF file"\nidle\n' \
      "$top/tests/fixtures/input/needle.pdf"
    printf 'click-control 1036\nidle\nset-control-text 1010 %s\nidle\n' "$1"
    [[ $2 == image ]] && printf 'click-control 1030\nidle\n'
    printf 'click-control 1\nanswer-file poster-%s-%s.pdf\nwait-print\nquit\n' "$1" "$2"; } >"$work/poster-$1-$2.vdrive"
}
for p in 250 500; do
  poster $p image
  poster $p vector
  pair posterimg$p postervec$p "$drive --out $work/o $work/poster-$p-image.vdrive" "$drive --out $work/o $work/poster-$p-vector.vdrive"
done

# In-process benchmarks that time both sides themselves.
"$build/bench/Open/bench_OpenPageView" >"$work/view.txt" 2>/dev/null
for ((i = 0; i < runs; i++)); do "$build/bench/bench_FindBench" >>"$work/find.txt" 2>/dev/null; done
"$build/bench/startup/bench_Startup" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$work/startup.csv" 2>/dev/null

python3 - "$work" <<'PY'
import csv, re, statistics, sys
work = sys.argv[1]

def col(name, i):
    return statistics.median(float(l.split()[i]) for l in open(f"{work}/{name}"))

rows = []
def row(what, ours, theirs, unit, target, ok):
    ratio = ours / theirs if theirs else float("nan")
    rows.append((what, f"{ours:.3g} {unit}", f"{theirs:.3g} {unit}", f"{ratio:.2f}", target, "met" if ok(ours, theirs, ratio) else "MISSED"))

row("start; quit (bare Qt window)", col("quit", 0), col("bare", 0), "s", "<= 1.5x", lambda o, t, r: r <= 1.5)
row("start to first drawn page, 1,000 pages", col("first", 0), col("mufirst", 0), "s", "<= 2x", lambda o, t, r: r <= 2)
row("paging 1,000 text pages: CPU", col("tpage", 1), col("mutpage", 1), "s", "<= 3x", lambda o, t, r: r <= 3)
row("paging 1,000 text pages: peak memory", col("tpage", 2) / 1024, col("mutpage", 2) / 1024, "MB", "< 150 MB", lambda o, t, r: o < 150)
row("paging 200 image pages: CPU", col("ipage", 1), col("muipage", 1), "s", "<= 3x", lambda o, t, r: r <= 3)
row("paging 200 image pages: peak memory", col("ipage", 2) / 1024, col("muipage", 2) / 1024, "MB", "< 300 MB", lambda o, t, r: o < 300)
row("full save of the image file (mutool clean)", col("save", 0), col("muclean", 0), "s", "<= 1.2x", lambda o, t, r: r <= 1.2)

for n in (10, 100, 1000, 10000):
    row(f"open of {n:,} pages: start to first drawn page (mutool draw -r 96 F 1)", col(f"first{n}", 0),
        col(f"mufirst{n}", 0), "s", "<= 2x", lambda o, t, r: r <= 2)
    row(f"open of {n:,} pages: peak memory (over 10 pages: flat)", col(f"first{n}", 2) / 1024,
        col(f"mufirst{n}", 2) / 1024, "MB", "+ < 10 MB", lambda o, t, r: o - col("first10", 2) / 1024 < 10)

for n in (1000, 10000):
    pages = f"{n:,}"
    row(f"look for marks before the header/footer dialog, {pages} pages (qpdf --show-pages)",
        col(f"scan{n}", 0) - col(f"open{n}", 0), col(f"qpages{n}", 0), "s", "< 0.2 s", lambda o, t, r: o < 0.2)
    row(f"footer on {pages} pages + save, whole process (qpdf --overlay)", col(f"stamp{n}", 0), col(f"overlay{n}", 0),
        "s", "<= 2x", lambda o, t, r: r <= 2)
    row(f"footer on {pages} pages: peak memory added to the open file (qpdf --overlay's peak)",
        (col(f"stamp{n}", 2) - col(f"open{n}", 2)) / 1024, col(f"overlay{n}", 2) / 1024, "MB", "flat", lambda o, t, r: o < 100)
    # The shared-font file beside the plain one: time and added memory within 2x of the plain row's.
    plain_time, plain_added = col(f"stamp{n}", 0), col(f"stamp{n}", 2) - col(f"open{n}", 2)
    row(f"footer on {pages} pages sharing one embedded font + save, whole process (qpdf --overlay)",
        col(f"stampsf{n}", 0), col(f"overlaysf{n}", 0), "s", "<= 2x plain's", lambda o, t, r: o <= 2 * plain_time)
    row(f"footer on {pages} pages sharing one embedded font: peak memory added (qpdf --overlay's peak)",
        (col(f"stampsf{n}", 2) - col(f"opensf{n}", 2)) / 1024, col(f"overlaysf{n}", 2) / 1024, "MB", "<= 2x plain's",
        lambda o, t, r: o <= 2 * max(plain_added / 1024, 1))

for p, tiles in ((250, 48), (500, 168)):
    row(f"poster of 6 pages at {p} % ({tiles} tiles) as pictures into a PDF file (as vectors)", col(f"posterimg{p}", 0),
        col(f"postervec{p}", 0), "s", "<= 4x", lambda o, t, r: r <= 4)
row("poster as pictures: peak memory at 500 % (at 250 %: flat)", col("posterimg500", 2) / 1024,
    col("posterimg250", 2) / 1024, "MB", "+ < 50 MB", lambda o, t, r: o - t < 50)

view = open(f"{work}/view.txt").read()
stall = re.findall(r"longest event-loop stall (\d+) ms, 99th percentile (\d+) ms", view)
if len(stall) == 2:
    (idle_max, idle_p99), (scroll_max, scroll_p99) = [(float(a), float(b)) for a, b in stall]
    row("scroll 200 pages at 150%: longest stall (no-scroll loop)", scroll_max, idle_max, "ms", "< 16 ms", lambda o, t, r: o < 16)
    row("scroll 200 pages at 150%: 99th percentile (no-scroll loop)", scroll_p99, idle_p99, "ms", "at the loop's", lambda o, t, r: o <= t + 2)

find = open(f"{work}/find.txt").read()
ours = [float(x) for x in re.findall(r"find pane Next from page 1 :\s+(\d+) ms", find)]
theirs = [float(x) for x in re.findall(r"mutool draw -F txt \| grep\s+:\s+(\d+) ms", find)]
if ours and theirs:
    row("Next to a word on page 1,000 (mutool draw -F txt | grep)", statistics.median(ours), statistics.median(theirs), "ms", "<= 1x", lambda o, t, r: r <= 1)
    blocked = [float(x) for x in re.findall(r"window thread blocked\s+:\s+(\d+) ms", find)]

med = {}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
lines = open(f"{work}/startup.csv").read().splitlines()
start = next((i for i, l in enumerate(lines) if l.startswith("name,")), None)
if start is not None:
    for rec in csv.DictReader(lines[start:]):
        if rec["name"].endswith("_median"):
            med[rec["name"][: -len("_median")]] = float(rec["real_time"]) * scale.get(rec["time_unit"], 1.0)
if "BM_MainFrameFirstPaint" in med and "BM_BareQtWindow" in med:
    row("main frame first paint (bare Qt window)", med["BM_MainFrameFirstPaint"], med["BM_BareQtWindow"], "ms", "< 10 ms", lambda o, t, r: o < 10)

w = max(len(r[0]) for r in rows)
print(f"{'benchmark':<{w}}  {'ours':>10}  {'reference':>10}  {'ratio':>6}  {'target':<14} result")
for r in rows:
    print(f"{r[0]:<{w}}  {r[1]:>10}  {r[2]:>10}  {r[3]:>6}  {r[4]:<14} {r[5]}")
if ours and blocked:
    print(f"(find: the window thread was blocked for at most {max(blocked):.0f} ms)")
PY
# Page commands beside qpdf, and the print dialog's preview beside mutool: they print their own lines.
"$build/bench/bench_PageCommandsBench" 2>/dev/null
"$build/bench/bench_PrintPreviewBench" 2>/dev/null
# Compress of real manuals (the 1,158-page manual of a numerical language, 4.7 MB, and the 236-page
# manual of a statistics system's extensions) beside mutool clean -gz and qpdf: taken from Debian's
# documentation packages at run time into the scratch folder, never kept in the repository.
if (cd "$work" && apt-get download octave-doc r-doc-pdf >/dev/null 2>&1); then
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/docs"; done
  manuals=$(find "$work/docs" -type f \( -name octave.pdf -o -name R-exts.pdf \) | sort | tr '\n' ':')
  BENCH_MANUALS_ONLY=1 BENCH_MANUALS=$manuals "$build/bench/bench_CompressExportBench" "$runs" 2>/dev/null
else
  echo "compress of real manuals: skipped (apt-get download of octave-doc and r-doc-pdf failed)"
fi
# Split into 10-page parts beside qpdf --split-pages=10, and 50 pages exported as PNG beside
# mutool draw and pdftoppm: they print their own lines.
"$build/bench/bench_SplitBench" "$runs" 2>/dev/null
BENCH_EXPORT_ONLY=1 "$build/bench/bench_CompressExportBench" "$runs" 2>/dev/null
# Memory given back by closing documents: 20 real files opened in tabs, paged through and closed,
# twice, beside one open-and-close (its own lines).
"$top/bench/close-memory.sh"
# Select All + Delete on a page of 20,000 objects beside mutool clean of that page (target: under 2 s).
"$build/bench/bench_SelectAllDeleteBench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null
