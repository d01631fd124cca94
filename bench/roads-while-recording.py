#!/usr/bin/env python3
"""The window on every road while ten heavy pages record, beside the same road on light pages.

    bench/roads-while-recording.py [--runs N] [--stacks DIR] [--kind KIND] NEW/bin/vorelpdf-drive [OLD/bin/vorelpdf-drive] [road ...]

Runs each road's driver script (tests/driver/scripts/road_<road>.vdrive; all of them when none is
named) with one or two driver builds, over two files: heavy pages, and the same ten pages of
tests/fixtures/driver/heavy-forms.py without their squares. The heavy pages are, by KIND: `forms`
(the default) ten A4 pages of 500,000 small squares drawn through forms calling forms (recording
one takes seconds); `squares` ten pages of bench/inputs/heavy-kinds.py's 500,000 squares written
straight into the page; `jpx`, `mesh` or `runs` three pages of it (a 6000 x 6000 JPEG 2000
picture, the four kinds of mesh shading, 100,000 text runs), each under the same heading as the
others. Every run also times `mutool draw` of the first page of the road's heavy file at 72 dpi
(the reference: what drawing that page costs a program that only draws it). A road over text pages
(tests/fixtures/driver/text-runs.pdf) gets two pages of 100,000 small text runs each from
tests/fixtures/driver/text-runs.py instead, and two of 1,000 runs as its light pages (a road over
tests/fixtures/driver/text-targets.pdf the same with the generator's three "Target k" lines). Each script brackets its road with
`turns-begin` and `turns-end`; the figure is the longest turn of the window's event loop between
them (the longest any input waited), and for the quit road the time from the `quit` report to the
program's end (`expect-exit`). The machine's load (the one-minute load average) is printed beside
every run, since the figures follow it.

With --heavy-only the light pages are left out (they are the same whatever the kind).

With --stacks DIR, every run is also sampled: twice a second gdb takes the window thread's stack,
and each one found waiting for another thread (a lock, a worker's end, a condition) is written to
DIR (road, page kind, build, the driver's last step reported, the stack). gdb
stops the program while it looks, so runs with --stacks find waits; their times are not figures.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(src, "bench", "inputs"))
from driver_builds import driver_builds  # noqa: E402
from reference_draw import reference_draw  # noqa: E402
scripts = os.path.join(src, "tests", "driver", "scripts")
generator = os.path.join(src, "tests", "fixtures", "driver", "heavy-forms.py")
kinds = os.path.join(src, "bench", "inputs", "heavy-kinds.py")
fixtures = ("heavy-forms.pdf", "jpx-pictures.pdf")  # the heavy files the road scripts open
text_generator = os.path.join(src, "tests", "fixtures", "driver", "text-runs.py")
text_fixture = "text-runs.pdf"
targets_fixture = "text-targets.pdf"  # the same pages with three short lines "Target k" on each

parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--stacks")
parser.add_argument("--kind", choices=("forms", "squares", "jpx", "mesh", "runs"), default="forms")
parser.add_argument("--heavy-only", action="store_true", help="no runs over the light pages (the same for every kind)")
parser.add_argument("new")
parser.add_argument("rest", nargs="*")
args = parser.parse_args()
builds, roads = driver_builds(args.new, args.rest)
if not roads:
    roads = sorted(n[len("road_"):-len(".vdrive")] for n in os.listdir(scripts) if n.startswith("road_"))

work = tempfile.mkdtemp(prefix="roads-")
files = {"heavy": os.path.join(work, "heavy.pdf"), "light": os.path.join(work, "light.pdf")}
if args.kind == "forms":
    subprocess.run([sys.executable, generator, files["heavy"], "100", "100", "50"], check=True)
else:  # ten pages of squares as of forms; three of the slower kinds
    pages = "10" if args.kind == "squares" else "3"
    subprocess.run([sys.executable, kinds, args.kind, files["heavy"], pages], check=True)
subprocess.run([sys.executable, generator, files["light"], "100", "100", "0"], check=True)
text_files = {"heavy": os.path.join(work, "text-heavy.pdf"), "light": os.path.join(work, "text-light.pdf")}
subprocess.run([sys.executable, text_generator, text_files["heavy"], "100000", "2"], check=True)
subprocess.run([sys.executable, text_generator, text_files["light"], "1000", "2"], check=True)
target_files = {"heavy": os.path.join(work, "targets-heavy.pdf"), "light": os.path.join(work, "targets-light.pdf")}
subprocess.run([sys.executable, text_generator, target_files["heavy"], "100000", "2", "1"], check=True)
subprocess.run([sys.executable, text_generator, target_files["light"], "1000", "2", "1"], check=True)


def knows_wait_find_replace(driver):
    """Whether the driver has the step (its usage is in the program)."""
    with open(driver, "rb") as f:
        return b"wait-find [replace" in f.read()


def script_for(road, kind, build):
    """The road's script reading the `kind` of pages for the test's small heavy files, every other
    input absolute, for the driver `build` ("new" or "old")."""
    text = open(os.path.join(scripts, "road_%s.vdrive" % road)).read()
    for small, pdf in [(f, files[kind]) for f in fixtures] + [(text_fixture, text_files[kind]),
                                                             (targets_fixture, target_files[kind])]:
        text = text.replace("../../fixtures/driver/" + small, pdf)
        text = text.replace("${VOREL_SOURCE_DIR}/tests/fixtures/driver/" + small, pdf)
    text = text.replace("../../fixtures/", os.path.join(src, "tests", "fixtures") + "/")
    if kind == "heavy" and args.kind != "forms":
        # The last page's heading, for the roads that look for it: the heavy kinds have three pages.
        text = text.replace("Heavy page 10", "Heavy page 3")
    if build == "old" and not knows_wait_find_replace(dict(builds)["old"]):
        # A driver from before the search-and-replace form read its pages aside has no
        # `wait-find replace`: its step was over when the click returned.
        text = re.sub(r"^wait-find replace.*$", "idle", text, flags=re.M)
    path = os.path.join(work, "road_%s_%s.vdrive" % (road, build))
    with open(path, "w") as f:
        f.write(text)
    return path


def waiting(stack):
    """Whether the window thread waits for another thread: a lock, a worker's end (a join), a
    condition. The idle event loop waits in poll, which is none of these."""
    return re.search(r"__lll_lock_wait|pthread_mutex_lock|MuDocMutex::lock|futex|LockUnlessStopped|pthread_join|"
                     r"clockjoin|pthread_cond_|QThread::wait|waitForFinished", stack)


def sample(pid, label, stop, where):
    """Writes every window-thread stack found waiting for another thread."""
    n = 0
    begun = time.strftime("%H%M%S")  # runs of one label apart
    while not stop.wait(0.5):
        try:  # a gdb that cannot attach (another tracer) must not hold the run
            out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread 1", "-ex", "bt 40"],
                                 capture_output=True, text=True, timeout=30).stdout
        except subprocess.TimeoutExpired:
            continue
        stack = "\n".join(l for l in out.splitlines() if l.startswith("#"))
        if stack and waiting(stack):
            n += 1
            with open(os.path.join(args.stacks, "%s-%s-%d.txt" % (label, begun, n)), "w") as f:
                f.write("after: %s\n%s\n" % (where["step"], stack))


def run(name, driver, road, kind):
    """Longest turns (label -> ms) and the quit time of one run; None when the run failed before
    any of its roads ended. A road that ended before a later check failed keeps its figure, its
    label marked so (the mesh pages' pixel check after the turns, say, tells nothing of the turns)."""
    script = script_for(road, kind, name)
    out = os.path.join(work, "out")
    # The test builds compare each paragraph a keystroke read alone with the whole page read again:
    # off here, so that a keystroke costs what it costs a user.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", VOREL_SOURCE_DIR=src, VOREL_READ_CHECK="off",
               VOREL_WRITE_CHECK="off")
    p = subprocess.Popen([driver, "--out", out, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, env=env)
    stop = threading.Event()
    where = {"step": ""}  # the driver's last step reported, for the stacks
    sampler = None
    if args.stacks:
        os.makedirs(args.stacks, exist_ok=True)
        sampler = threading.Thread(target=sample, args=(p.pid, "%s-%s-%s" % (road, kind, name), stop, where))
        sampler.start()
    turns, quit_at, down, failed = {}, None, None, None
    steps = {}  # label -> the script line whose step the longest turn answered
    for line in p.stdout:
        where["step"] = line.strip()
        m = re.search(r"turns-end ?(.*?) \.\.\. ok: (?:.*: )?longest turn ([\d.]+) ms(?:.*?, after (.*))?", line)
        if m:
            turns[m.group(1) or road] = float(m.group(2))
            if m.group(3):
                steps[m.group(1) or road] = m.group(3).strip()
        if ": quit ..." in line:
            quit_at = time.monotonic()
        elif ": expect-exit" in line and quit_at and down is None:
            down = time.monotonic()
        if "FAIL" in line:
            failed = line.strip()
    p.wait()
    stop.set()
    if sampler:
        sampler.join()
    if failed or p.returncode:
        print("  %s %s failed: %s" % (road, kind, failed or "exit %d" % p.returncode), flush=True)
        if not turns:
            return None
        marked = lambda d: {label + " (a later check failed)": v for label, v in d.items()}  # noqa: E731
        return marked(turns), marked(steps)
    if quit_at and down:
        turns["quit to the program's end, %s" % road] = (down - quit_at) * 1000
    return turns, steps


def heavy_file(road):
    """The heavy file the road's script reads: the text pages for a road over text runs."""
    text = open(os.path.join(scripts, "road_%s.vdrive" % road)).read()
    if targets_fixture in text:
        return target_files["heavy"]
    return text_files["heavy"] if text_fixture in text else files["heavy"]


results = {}  # (label, kind, build) -> [(ms, load)]
for road in roads:
    for i in range(args.runs):
        load = float(open("/proc/loadavg").read().split()[0])
        pdf = heavy_file(road)
        label = "mutool draw page 1" + (", text pages" if pdf in (text_files["heavy"], target_files["heavy"]) else "")
        results.setdefault((label, "heavy", "ref"), []).append((reference_draw(pdf, work), load))
        for kind in ("heavy",) if args.heavy_only else ("heavy", "light"):
            for name, driver in builds:
                load = float(open("/proc/loadavg").read().split()[0])
                turns, steps = run(name, driver, road, kind) or ({}, {})
                for label, ms in turns.items():
                    results.setdefault((label, kind, name), []).append((ms, load))
                    print("%-28s %-5s %-3s load %5.1f  %8.1f ms  %s" % (label, kind, name, load, ms,
                                                                       steps.get(label, "")), flush=True)

print("\n| road | pages | build | runs | longest turn: median (range) | load |")
print("|---|---|---|---|---|---|")
for (label, kind, name), values in results.items():
    ms = [v[0] for v in values]
    loads = [v[1] for v in values]
    print("| %s | %s | %s | %d | %.0f ms (%.0f-%.0f) | %.1f-%.1f |" % (
        label, kind, name, len(ms), statistics.median(ms), min(ms), max(ms), min(loads), max(loads)))
