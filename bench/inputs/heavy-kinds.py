#!/usr/bin/env python3
"""Writes pages heavy in one way each, for the benches of the window while pages record:

    bench/inputs/heavy-kinds.py KIND OUT.pdf [pages] [picture side, jpx only]

KIND:
  squares A4 pages of 500,000 small filled squares each, written straight into the page's content
         (no forms, no picture): many small paths, the kind the window first fell behind on.
  runs   A4 pages of 100,000 text runs each (500 lines of 200 runs, each its own BT/Tj of two
         letters in Helvetica 1.6 pt), a heading on top: the text and object model of a page are
         big.
  mesh   A4 pages holding one mesh shading of each kind, free-form triangles (type 4), a lattice
         (type 5), Coons patches (type 6) and tensor patches (type 7), tens of thousands of
         triangles or patches each: painting them is slow, the content stream is short.
  jpx    A4 pages each showing its own 6000 x 6000 JPEG 2000 picture (RGB, lossy at 1:30,
         written by opj_compress of libopenjp2-tools): decoding one takes seconds inside a single
         library call. Page 2's picture is inverted by a /Decode array, page 3's has a soft mask.

Every page starts with the heading "Heavy page N" (Helvetica 28 at 60, 780), where the road
scripts' heavy pages have theirs, so that the roads find their text on every kind.
Nothing here is committed: the benches make their inputs when they run.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tests", "fixtures"))
from rawpdf import write_pdf  # noqa: E402

RUN_LINES, RUNS_PER_LINE = 500, 200
JPX_SIDE = 6000


def latin(data):
    return data.decode("latin-1")


def stream(d, data, compress=True):
    if compress:
        data = zlib.compress(data, 6)
        d += " /Filter /FlateDecode"
    return "<< %s /Length %d >>\nstream\n%s\nendstream" % (d, len(data), latin(data))


def heading(page):
    return b"BT /F1 28 Tf 60 780 Td (Heavy page %d) Tj ET\n" % page


SQUARES = 500_000


def squares_page(page):
    """A grid of 0.8 pt squares 1 pt apart below the heading, rows wrapping over the page again
    until there are SQUARES of them, in a colour of the page's own."""
    shade = (page * 37 % 100) / 100.0
    out = [heading(page), b"%.2f 0.3 %.2f rg" % (shade, 1 - shade)]
    for i in range(SQUARES):
        x, y = 20 + i % 555, 20 + (i // 555) % 740
        out.append(b"%d %d 0.8 0.8 re f" % (x, y))
    return b"\n".join(out), {}


def runs_page(page):
    rng = random.Random(page)
    letters = b"abcdefghijklmnopqrstuvwxyz"
    out = [heading(page), b"0 g"]
    for line in range(RUN_LINES):
        y = 750 - line * 1.48
        for run in range(RUNS_PER_LINE):
            word = bytes((letters[rng.randrange(26)], letters[rng.randrange(26)]))
            out.append(b"BT /F1 1.6 Tf %.2f %.2f Td (%s) Tj ET" % (10 + run * 2.9, y, word))
    return b"\n".join(out), {}


# The meshes: coordinates in 32 bits over [0 595] x [0 842], colour components in 16 bits.
DECODE = "/Decode [0 595 0 842 0 1 0 1 0 1]"
COMMON = "/ColorSpace /DeviceRGB /BitsPerCoordinate 32 /BitsPerComponent 16 " + DECODE


def coord(x, y):
    return struct.pack(">II", int(x / 595 * 0xFFFFFFFF), int(y / 842 * 0xFFFFFFFF))


def colour(rng):
    return struct.pack(">HHH", *(rng.randrange(65536) for _ in range(3)))


def free_triangles(rng, x0, y0, w, h, n):
    """Type 4: a strip of triangles, each new vertex (flag 1) making one with the two before."""
    data = bytearray()
    cols = n // 2
    for i in range(cols + 1):
        for top in (0, 1):
            flag = 0 if len(data) == 0 or (i == 0 and top == 1) else 1
            data += bytes((flag,)) + coord(x0 + w * i / cols, y0 + h * top) + colour(rng)
    return data


def lattice(rng, x0, y0, w, h, side):
    data = bytearray()
    for r in range(side):
        for c in range(side):
            data += coord(x0 + w * c / (side - 1), y0 + h * r / (side - 1)) + colour(rng)
    return data


def patches(rng, x0, y0, w, h, side, points):
    """Types 6 and 7: a grid of patches, each given whole (flag 0) with its curved edges."""
    data = bytearray()
    pw, ph = w / side, h / side
    for r in range(side):
        for c in range(side):
            px, py = x0 + c * pw, y0 + r * ph
            # The boundary in the order the format walks it, bulging a little, then the inner
            # points of a tensor patch.
            ring = [(0, 0), (0, 1 / 3), (0, 2 / 3), (0, 1), (1 / 3, 1), (2 / 3, 1), (1, 1), (1, 2 / 3), (1, 1 / 3),
                    (1, 0), (2 / 3, 0), (1 / 3, 0)]
            inner = [(1 / 3, 1 / 3), (1 / 3, 2 / 3), (2 / 3, 2 / 3), (2 / 3, 1 / 3)]
            data += b"\x00"
            for u, v in (ring + inner)[:points]:
                bulge = 0.15 * rng.random()
                data += coord(px + pw * (u + bulge * (v - 0.5)), py + ph * (v + bulge * (u - 0.5)))
            for _ in range(4):
                data += colour(rng)
    return data


def mesh_page(page):
    rng = random.Random(page)
    shadings = {
        "Sh4": stream("/ShadingType 4 /BitsPerFlag 8 " + COMMON, free_triangles(rng, 20, 420, 270, 360, 30000)),
        "Sh5": stream("/ShadingType 5 /VerticesPerRow 180 " + COMMON, lattice(rng, 305, 420, 270, 360, 180)),
        "Sh6": stream("/ShadingType 6 /BitsPerFlag 8 " + COMMON, patches(rng, 20, 30, 270, 360, 80, 12)),
        "Sh7": stream("/ShadingType 7 /BitsPerFlag 8 " + COMMON, patches(rng, 305, 30, 270, 360, 80, 16)),
    }
    content = heading(page) + b"".join(b"/%s sh\n" % name.encode() for name in shadings)
    return content, {"Shading": shadings}


def jpx_picture(work, page, side):
    """A side x side picture of smooth bands, different on every page."""
    ppm = os.path.join(work, "p%d.ppm" % page)
    jp2 = os.path.join(work, "p%d.jp2" % page)
    period = 23 * 256
    reds = bytes((x // 23) % 256 for x in range(side + period))
    greens = bytes((x // 9) % 256 for x in range(side + 9 * 256))
    row = bytearray(side * 3)
    with open(ppm, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (side, side))
        for y in range(side):
            red = (y * (page + 3) // 7) % period
            green = (y * 2) % (9 * 256)
            row[0::3] = reds[red:red + side]
            row[1::3] = greens[green:green + side]
            row[2::3] = bytes(((y // 24 + page * 40) % 256,)) * side
            f.write(row)
    subprocess.run(["opj_compress", "-i", ppm, "-o", jp2, "-r", "30"], check=True, stdout=subprocess.DEVNULL)
    os.remove(ppm)
    with open(jp2, "rb") as f:
        return f.read()


def jpx_page(page, work, side, objs):
    """Page 2's picture is drawn inverted through /Decode, page 3's through a soft mask: what a
    picture's dictionary adds to its decoding."""
    extra = ""
    if page == 2:
        extra = " /Decode [1 0 1 0 1 0]"
    elif page == 3:
        ramp = bytes(x * 255 // (side - 1) for x in range(side)) * side
        extra = " /SMask %d 0 R" % add(objs, stream("/Type /XObject /Subtype /Image /Width %d /Height %d "
                                                    "/ColorSpace /DeviceGray /BitsPerComponent 8" % (side, side), ramp))
    picture = stream("/Type /XObject /Subtype /Image /Width %d /Height %d /Filter /JPXDecode%s" % (side, side, extra),
                     jpx_picture(work, page, side), compress=False)
    content = heading(page) + b"q 515 0 0 515 40 200 cm /Im0 Do Q\n"
    return content, {"XObject": {"Im0": picture}}


def add(objs, body):
    n = max(objs) + 1
    objs[n] = body
    return n


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("squares", "runs", "mesh", "jpx"):
        sys.exit(__doc__)
    kind, out = sys.argv[1], sys.argv[2]
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    side = int(sys.argv[4]) if len(sys.argv) > 4 else JPX_SIDE
    objs = {1: "<< /Type /Catalog /Pages 2 0 R >>",
            3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}
    kids = []
    with tempfile.TemporaryDirectory() as work:
        for page in range(1, pages + 1):
            if kind == "squares":
                content, resources = squares_page(page)
            elif kind == "runs":
                content, resources = runs_page(page)
            elif kind == "mesh":
                content, resources = mesh_page(page)
            else:
                content, resources = jpx_page(page, work, side, objs)
            entries = ["/Font << /F1 3 0 R >>"]
            for category, named in resources.items():
                refs = " ".join("/%s %d 0 R" % (name, add(objs, body)) for name, body in named.items())
                entries.append("/%s << %s >>" % (category, refs))
            content_obj = add(objs, stream("", content))
            page_obj = add(objs, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R"
                                 " /Resources << %s >> >>" % (content_obj, " ".join(entries)))
            kids.append(page_obj)
    objs[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % k for k in kids), len(kids))
    write_pdf(out, objs)


main()
