#!/usr/bin/env python3
"""Writes the heavy file of the recording benches: A4 pages, each an 8-bit indexed picture of
2,400 x 1,800 pixels under 500,000 small filled squares, so that recording one page's display
list takes seconds.

    bench/inputs/heavy-pages.py OUT.pdf [pages] [squares per page] [annotations per page]

Annotations (squares with a border) lie over the page when asked for: a heavy page with
annotations."""
import random
import sys
import zlib

out = sys.argv[1]
pages = int(sys.argv[2]) if len(sys.argv) > 2 else 10
squares = int(sys.argv[3]) if len(sys.argv) > 3 else 500_000
annots = int(sys.argv[4]) if len(sys.argv) > 4 else 0
width, height = 2400, 1800

rng = random.Random(93)
palette = bytes(rng.randrange(256) for _ in range(256 * 3))
row = bytes((x * 7 + (x // 40) * 13) % 256 for x in range(width))
picture = zlib.compress(b"".join(row[y % 97:] + row[:y % 97] for y in range(height)), 6)

objects = []  # bodies, numbered from 1


def add(body):
    objects.append(body)
    return len(objects)


def stream(data, extra=b""):
    return b"<< /Length %d /Filter /FlateDecode %s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


image = add(stream(picture, b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 8 "
                   b"/ColorSpace [/Indexed /DeviceRGB 255 <%s>]" % (width, height, palette.hex().encode())))
pages_obj = len(objects) + 1
objects.append(None)  # the page tree, filled below
kids = []
for p in range(pages):
    lines = [b"q 595 0 0 842 0 0 cm /Im0 Do Q"]
    for i in range(squares):
        if i % 5000 == 0:
            lines.append(b"%.2f %.2f %.2f rg" % (rng.random(), rng.random(), rng.random()))
        lines.append(b"%.1f %.1f 0.6 0.6 re f" % (rng.uniform(10, 585), rng.uniform(10, 832)))
    content = add(stream(zlib.compress(b"\n".join(lines), 6)))
    annot_refs = []
    for a in range(annots):
        x, y = 40 + (a % 8) * 65, 60 + (a // 8) * 70
        annot_refs.append(add(b"<< /Type /Annot /Subtype /Square /Rect [%d %d %d %d] /C [1 0 0] /BS << /W 2 >> "
                              b"/Contents (note %d) >>" % (x, y, x + 50, y + 50, a + 1)))
    annots_entry = b" /Annots [%s]" % b" ".join(b"%d 0 R" % r for r in annot_refs) if annot_refs else b""
    kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                    b"/Resources << /XObject << /Im0 %d 0 R >> >>%s >>" % (pages_obj, content, image, annots_entry)))
objects[pages_obj - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), pages)
catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_obj)

with open(out, "wb") as f:
    f.write(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(f.tell())
        f.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")
    xref = f.tell()
    f.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for offset in offsets:
        f.write(b"%010d 00000 n \n" % offset)
    f.write(b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref))
