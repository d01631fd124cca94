"""The reference the benches give beside their figures: what drawing one page costs a program that
only draws it.

    ms = reference_draw(pdf, work, page=1)

Wall milliseconds of `mutool draw` of the page at 72 dpi, written into the folder `work`.
"""
import os
import subprocess
import time


def reference_draw(pdf, work, page=1):
    begun = time.monotonic()
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-o", os.path.join(work, "reference.png"), pdf, str(page)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return (time.monotonic() - begun) * 1000
