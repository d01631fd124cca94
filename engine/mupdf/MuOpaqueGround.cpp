#include "engine/mupdf/MuOpaqueGround.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"

#include <algorithm>
#include <cmath>

namespace mu {

namespace {

// The callbacks run inside the library's fz_try frames: they hold no object with a destructor.

// The corners of a path made of one closed polygon of straight edges; `valid` falls at anything else.
struct Polygon {
    fz_matrix ctm;
    fz_point corners[5];
    int count;
    int moves;
    bool valid;
};

void AddCorner(void* arg, float x, float y)
{
    Polygon* p = static_cast<Polygon*>(arg);
    const fz_point at = fz_transform_point_xy(x, y, p->ctm);
    // A final edge back to the start repeats it.
    if (p->count > 0 && p->corners[0].x == at.x && p->corners[0].y == at.y && p->count == 4)
        return;
    if (p->count >= 4) {
        p->valid = false;
        return;
    }
    p->corners[p->count++] = at;
}

void MoveTo(fz_context*, void* arg, float x, float y)
{
    Polygon* p = static_cast<Polygon*>(arg);
    if (++p->moves > 1)
        p->valid = false;
    AddCorner(arg, x, y);
}

void LineTo(fz_context*, void* arg, float x, float y) { AddCorner(arg, x, y); }

void CurveTo(fz_context*, void* arg, float, float, float, float, float, float)
{
    static_cast<Polygon*>(arg)->valid = false;
}

void ClosePath(fz_context*, void*) {}

void RectTo(fz_context*, void* arg, float x1, float y1, float x2, float y2)
{
    Polygon* p = static_cast<Polygon*>(arg);
    if (++p->moves > 1)
        p->valid = false;
    AddCorner(arg, x1, y1);
    AddCorner(arg, x2, y1);
    AddCorner(arg, x2, y2);
    AddCorner(arg, x1, y2);
}

// The rectangle `path` under `ctm` outlines, when it is one with its edges along the axes.
fz_rect AxisRectangle(fz_context* ctx, const fz_path* path, fz_matrix ctm)
{
    fz_path_walker walker = {};
    walker.moveto = MoveTo;
    walker.lineto = LineTo;
    walker.curveto = CurveTo;
    walker.closepath = ClosePath;
    walker.quadto = [](fz_context*, void* arg, float, float, float, float) {
        static_cast<Polygon*>(arg)->valid = false;
    };
    walker.curvetov = [](fz_context*, void* arg, float, float, float, float) {
        static_cast<Polygon*>(arg)->valid = false;
    };
    walker.curvetoy = [](fz_context*, void* arg, float, float, float, float) {
        static_cast<Polygon*>(arg)->valid = false;
    };
    walker.rectto = RectTo;
    Polygon p = {ctm, {}, 0, 0, true};
    fz_walk_path(ctx, path, &walker, &p);
    if (!p.valid || p.count != 4)
        return fz_empty_rect;
    // Each edge runs along an axis, and the corners take two values on each.
    for (int i = 0; i < 4; ++i) {
        const fz_point a = p.corners[i], b = p.corners[(i + 1) % 4];
        if (!(a.x == b.x) && !(a.y == b.y))
            return fz_empty_rect;
        if (a.x == b.x && a.y == b.y)
            return fz_empty_rect;
    }
    fz_rect r = {p.corners[0].x, p.corners[0].y, p.corners[0].x, p.corners[0].y};
    for (int i = 1; i < 4; ++i)
        r = fz_include_point_in_rect(r, p.corners[i]);
    return r;
}

struct GroundProbe {
    fz_device super;
    fz_cookie* cookie;
    fz_rect ground;
};

// Any command but the first fill ends the probe: what follows it cannot be lain under it.
void Stop(fz_device* dev) { reinterpret_cast<GroundProbe*>(dev)->cookie->abort = 1; }

void NoteOpaqueFill(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_colorspace* cs,
                    const float*, float alpha, fz_color_params)
{
    GroundProbe* probe = reinterpret_cast<GroundProbe*>(dev);
    // An opaque fill in a colour space of the page's colours (not a separation or an indexed one,
    // which the draw device may blend by overprint rules).
    const enum fz_colorspace_type type = cs ? fz_colorspace_type(ctx, cs) : FZ_COLORSPACE_NONE;
    if (alpha == 1.0f && (type == FZ_COLORSPACE_GRAY || type == FZ_COLORSPACE_RGB || type == FZ_COLORSPACE_BGR ||
                          type == FZ_COLORSPACE_CMYK || type == FZ_COLORSPACE_LAB))
        probe->ground = AxisRectangle(ctx, path, ctm);
    Stop(dev);
}

} // namespace

fz_rect OpaqueGround(fz_context* ctx, fz_display_list* list)
{
    fz_cookie cookie = {};
    fz_rect ground = fz_empty_rect;
    Owned<fz_device> dev(ctx);
    const bool read = TryCall(ctx, [&] {
        GroundProbe* probe = static_cast<GroundProbe*>(fz_new_derived_device(ctx, GroundProbe));
        probe->cookie = &cookie;
        probe->ground = fz_empty_rect;
        dev.reset(&probe->super);
        dev->fill_path = NoteOpaqueFill;
        // The state a page sets before it draws (its default colour spaces, render flags) passes.
        // Anything else the page draws first stops the probe.
        constexpr auto stop = [](fz_context*, fz_device* d, auto...) { Stop(d); };
        dev->stroke_path = stop;
        dev->clip_path = stop;
        dev->clip_stroke_path = stop;
        dev->fill_text = stop;
        dev->stroke_text = stop;
        dev->clip_text = stop;
        dev->clip_stroke_text = stop;
        dev->ignore_text = stop;
        dev->fill_shade = stop;
        dev->fill_image = stop;
        dev->fill_image_mask = stop;
        dev->clip_image_mask = stop;
        dev->pop_clip = stop;
        dev->begin_mask = stop;
        dev->end_mask = stop;
        dev->begin_group = stop;
        dev->end_group = stop;
        dev->end_tile = stop;
        dev->end_layer = stop;
        dev->begin_tile = [](fz_context*, fz_device* d, auto...) -> int {
            Stop(d);
            return 0;
        };
        dev->end_tile = [](fz_context*, fz_device* d) { Stop(d); };
        dev->begin_layer = [](fz_context*, fz_device* d, const char*) { Stop(d); };
        dev->end_layer = [](fz_context*, fz_device* d) { Stop(d); };
        fz_run_display_list(ctx, list, dev, fz_identity, fz_infinite_rect, &cookie);
        fz_close_device(ctx, dev);
        ground = probe->ground;
    });
    // A run that met an error may have stopped before the fill it was to look at.
    return read && cookie.errors == 0 ? ground : fz_empty_rect;
}

bool GroundCovers(fz_rect ground, fz_matrix ctm, int width, int height)
{
    if (fz_is_empty_rect(ground) || width <= 0 || height <= 0)
        return false;
    // Only a map that keeps edges along the axes keeps the rectangle a rectangle.
    if (!((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0)))
        return false;
    const fz_rect r = fz_transform_rect(ground, ctm);
    // Not a sliver of an edge pixel left out: anti-aliasing would blend it with what lies under it.
    return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= width && r.y1 >= height;
}

} // namespace mu
