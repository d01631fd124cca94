#!/usr/bin/env python3
"""The shown tab among many tabs of heavy pages: how soon it is drawn, and the memory they take.

    bench/ten-tabs.py [--runs N] [--tabs N] [--closed N] NEW/bin/vorelpdf-drive [OLD/bin/vorelpdf-drive] [FILE.pdf]

Opens one tab, then (another run) N tabs (default 10) of the same heavy pages (default: ten A4
pages of 500,000 small squares drawn through forms calling forms, tests/fixtures/driver/heavy-forms.py
100 100 50), each at 15 % so that the page view and the thumbnails pane record every page; closes
the last `--closed` of them (default 2, Ctrl+W while each is in front), then shows the first tab
again (Ctrl+Tab from the last one left) and waits until its pages in view are drawn. Per run: the
time from the switch to the drawn pages (the driver's `wait-rendered` report), the resident memory
once they are (the driver's `memory`), and the time from the quit to the program's end, with the
machine's one-minute load, and after each run `mutool draw` of the file's first page
(bench/inputs/reference_draw.py). Hidden tabs should not
slow the shown one (aim: within 1.5 times one tab's time) nor hold much memory (aim: under twice one
tab's).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(src, "bench", "inputs"))
from driver_builds import driver_builds  # noqa: E402
from reference_draw import reference_draw  # noqa: E402
parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--tabs", type=int, default=10)
parser.add_argument("--closed", type=int, default=2)
parser.add_argument("new")
parser.add_argument("rest", nargs="*")
args = parser.parse_args()
builds, rest = driver_builds(args.new, args.rest)
pdf = os.path.abspath(rest[0]) if rest else None
work = tempfile.mkdtemp(prefix="tabs-")
if not pdf:
    pdf = os.path.join(work, "heavy.pdf")
    subprocess.run([sys.executable, os.path.join(src, "tests", "fixtures", "driver", "heavy-forms.py"), pdf, "100",
                    "100", "50"], check=True)


def script(tabs):
    lines = ["start"]
    for i in range(tabs):
        copy = os.path.join(work, "tab%d.pdf" % i)
        if not os.path.exists(copy):
            os.link(pdf, copy) if os.stat(pdf).st_dev == os.stat(work).st_dev else subprocess.run(["cp", pdf, copy])
        lines += ["open %s" % copy, "zoom 15"]
    # One tab: from its zoom to its pages drawn; many: from the switch back to the first to its pages drawn.
    if tabs > 1:
        for i in range(min(args.closed, tabs - 1)):
            lines += ["wait-active tab%d.pdf" % (tabs - 1 - i), "key Ctrl+W"]
        lines += ["key Ctrl+Tab", "wait-active tab0.pdf"]
    lines += ["wait-rendered", "memory drawn", "quit", "expect-exit 0"]
    path = os.path.join(work, "tabs%d.vdrive" % tabs)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def run(driver, path):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    p = subprocess.Popen([driver, "--out", os.path.join(work, "out"), path], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, env=env)
    switched = drawn = rss = quit_at = down = None
    for line in p.stdout:
        if "FAIL" in line:
            print("  " + line.strip(), flush=True)
        if re.search(r": (wait-active tab0|zoom) .*\.\.\. ok", line):
            switched = time.monotonic()
        elif ": wait-rendered" in line and " ok" in line:
            drawn = time.monotonic()
        m = re.search(r"rss ([\d.]+) MB", line)
        if m:
            rss = float(m.group(1))
        if ": quit ..." in line:
            quit_at = time.monotonic()
        elif ": expect-exit" in line and quit_at and down is None:
            down = time.monotonic()
    p.wait()
    if p.returncode or None in (switched, drawn, down):
        return None
    return (drawn - switched) * 1000, rss, (down - quit_at) * 1000


for tabs in (1, args.tabs):
    path = script(tabs)
    for _ in range(args.runs):
        for name, driver in builds:
            load = float(open("/proc/loadavg").read().split()[0])
            got = run(driver, path)
            figure = "%8.0f ms to the shown tab drawn, %7.1f MB resident, quit %6.0f ms" % got if got else "failed"
            print("%2d tab(s)  %-3s load %5.1f  %s" % (tabs, name, load, figure), flush=True)
        print("mutool draw of page 1: %.0f ms" % reference_draw(pdf, work), flush=True)
