#!/usr/bin/env python3
"""A change's cost on a long document: eight pages turned one after the other in the organiser.

    bench/turns-on-long-documents.py [--runs N] NEW/bin/vorelpdf-drive [OLD/bin/vorelpdf-drive] [pages ...]

Writes documents of the given page counts (default 10 and 10,000; one line of text a page, a flat
page tree), and for each runs the driver over `open / organiser / (thumb-click i / turn right) x 8`
with `turns-begin` and `turns-end` around the turns. The figure is the longest turn of the window's
event loop among them (the driver's measure), with the machine's one-minute load beside it, and
after each run `mutool draw` of the document's first page (bench/inputs/reference_draw.py): a
change's cost should follow the pages it changes, not the document's page count.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(src, "tests", "fixtures"))
sys.path.insert(0, os.path.join(src, "bench", "inputs"))
from driver_builds import driver_builds  # noqa: E402
from reference_draw import reference_draw  # noqa: E402
from rawpdf import write_pdf  # noqa: E402

parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("new")
parser.add_argument("rest", nargs="*")
args = parser.parse_args()
builds, rest = driver_builds(args.new, args.rest)
counts = [int(word) for word in rest] or [10, 10000]
work = tempfile.mkdtemp(prefix="long-turns-")


def document(pages):
    path = os.path.join(work, "pages%d.pdf" % pages)
    objs = {1: "<< /Type /Catalog /Pages 2 0 R >>",
            3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    kids = []
    for i in range(pages):
        text = "BT /F1 24 Tf 72 700 Td (Page %d) Tj ET" % (i + 1)
        objs[4 + 2 * i] = "<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text)
        objs[5 + 2 * i] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                           "/Resources << /Font << /F1 3 0 R >> >> >>" % (4 + 2 * i))
        kids.append("%d 0 R" % (5 + 2 * i))
    objs[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    write_pdf(path, objs)
    return path


def script(pdf):
    lines = ["start", "open %s" % pdf, "wait-rendered", "click-button 33040", "idle", "turns-begin"]
    for i in range(1, 9):
        lines += ["thumb-click %d" % i, "click-button 12807", "idle"]
    return lines + ["turns-end turn eight pages", "quit", "expect-exit 0"]


for pages in counts:
    pdf = document(pages)
    path = os.path.join(work, "turns%d.vdrive" % pages)
    with open(path, "w") as f:
        f.write("\n".join(script(pdf)) + "\n")
    for run in range(args.runs):
        for name, driver in builds:
            load = float(open("/proc/loadavg").read().split()[0])
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            out = subprocess.run([driver, "--out", os.path.join(work, "out"), path], capture_output=True, text=True,
                                 env=env).stdout
            m = re.search(r"turns-end .*? \.\.\. ok: (?:.*: )?longest turn ([\d.]+) ms(?:.*?, after (.*))?", out)
            figure = "%8.1f ms  %s" % (float(m.group(1)), (m.group(2) or "").strip()) if m else "failed"
            print("%6d pages  %-3s load %5.1f  %s" % (pages, name, load, figure), flush=True)
        print("%6d pages  mutool draw of page 1: %.0f ms" % (pages, reference_draw(pdf, work)), flush=True)
