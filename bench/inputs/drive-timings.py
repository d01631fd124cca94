#!/usr/bin/env python3
"""Times one driver run of a script that ends with `quit` and `expect-exit`.

    drive-timings.py DRIVER OUTDIR SCRIPT

Prints the longest turn of the window's event loop when the script watched it (`watch-turns`), the
quit to the program's shut-down (the driver's `quit` report to its `expect-exit` report) and to the
end of the driver process (which also removes the private home it made), then what the page view's
teardown waited as the program logs it (`vorel.view`: saving the view's place, ending its workers;
"-" for a build that does not log it). Fails when the run fails.
"""
import re
import subprocess
import sys
import time

driver, out, script = sys.argv[1:4]
p = subprocess.Popen([driver, "--out", out, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
turn = quit = down = saved = ended = None
for line in p.stdout:
    m = re.search(r"longest turn ([\d.]+) ms", line)
    if m:
        turn = float(m.group(1))
    if ": quit ..." in line:
        quit = time.monotonic()
    elif ": expect-exit" in line and quit:
        down = time.monotonic()
    m = re.search(r"view teardown: position saved in ([\d.]+) ms, workers ended in ([\d.]+) ms", line)
    if m:
        saved = max(saved or 0.0, float(m.group(1)))
        ended = max(ended or 0.0, float(m.group(2)))
p.wait()
end = time.monotonic()
if p.returncode or quit is None or down is None or ("watch-turns" in open(script).read() and turn is None):
    sys.exit("the run failed")
waits = "teardown: place %s, workers %s" % tuple("-" if v is None else "%.1f ms" % v for v in (saved, ended))
turned = "" if turn is None else "turn %.0f ms, " % turn
print("%squit %.3f s, end %.3f s (%s)" % (turned, down - quit, end - quit, waits))
