#include "engine/mupdf/MuStoppableDevice.h"

#include "engine/mupdf/MuIndexedImage.h"

// The callbacks run inside the library's fz_try frames: they hold no object with a destructor.

namespace mu {

namespace {

// What the target holds open, innermost last: a run called off ends between a clip (group, mask,
// tile) and its end, and the draw device refuses to close over an open one.
enum Open : unsigned char { kOpenClip, kOpenMask, kOpenGroup, kOpenTile };
constexpr int kOpenLimit = 256;

struct StoppableDevice {
    fz_device super;
    fz_device* target;
    const std::atomic<int>* stop;
    fz_cookie* cookie;
    bool recording; // images pass unchanged
    unsigned char open[kOpenLimit];
    int depth; // may pass kOpenLimit: those beyond it are counted, not known
};

StoppableDevice* Self(fz_device* dev) { return reinterpret_cast<StoppableDevice*>(dev); }

void Opened(fz_device* dev, Open kind)
{
    StoppableDevice* self = Self(dev);
    if (self->depth < kOpenLimit)
        self->open[self->depth] = kind;
    ++self->depth;
}

void Closed(fz_device* dev)
{
    if (Self(dev)->depth > 0)
        --Self(dev)->depth;
}

// True once the draw is called off; the cookie then ends the list's run at its next command.
// Clips, groups, masks and tiles still pass, and what the run leaves open is ended when the
// device closes, so the target's stack stays balanced.
bool Stopped(fz_device* dev)
{
    StoppableDevice* self = Self(dev);
    if (!self->stop || self->stop->load(std::memory_order_relaxed) == 0)
        return false;
    if (self->cookie)
        AbortCookie(self->cookie);
    return true;
}

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_fill_path(ctx, Self(dev)->target, path, evenOdd, ctm, cs, color, alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_stroke_path(ctx, Self(dev)->target, path, stroke, ctm, cs, color, alpha, params);
}

void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_path(ctx, Self(dev)->target, path, evenOdd, ctm, scissor);
    Opened(dev, kOpenClip);
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    fz_clip_stroke_path(ctx, Self(dev)->target, path, stroke, ctm, scissor);
    Opened(dev, kOpenClip);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_fill_text(ctx, Self(dev)->target, text, ctm, cs, color, alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_stroke_text(ctx, Self(dev)->target, text, stroke, ctm, cs, color, alpha, params);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_text(ctx, Self(dev)->target, text, ctm, scissor);
    Opened(dev, kOpenClip);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    fz_clip_stroke_text(ctx, Self(dev)->target, text, stroke, ctm, scissor);
    Opened(dev, kOpenClip);
}

void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm)
{
    fz_ignore_text(ctx, Self(dev)->target, text, ctm);
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_fill_shade(ctx, Self(dev)->target, shade, ctm, alpha, params);
}

// Stands in for a large indexed image on its way to the target: the library asks it for a picture
// at the reduction it chose, as it would ask the image itself (so the picture is placed, scaled and
// kept exactly as the library's own), and it answers with the row-wise decode.
struct StoppableImage {
    fz_image super;
    fz_image* original;
    const std::atomic<int>* stop;
};

fz_pixmap* PictureOf(fz_context* ctx, fz_image* image, fz_irect* subarea, int w, int h, int* reduction)
{
    auto* self = reinterpret_cast<StoppableImage*>(image);
    fz_pixmap* picture = DecodeIndexed(ctx, self->original, reduction ? *reduction : 0, self->stop);
    if (!picture && !(self->stop && self->stop->load(std::memory_order_relaxed)))
        return self->original->get_pixmap(ctx, self->original, subarea, w, h, reduction); // data it cannot read
    if (!picture) {
        // Called off: the draw is thrown away, and one white pixel ends it without a library error.
        picture = fz_new_pixmap(ctx, image->colorspace, 1, 1, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, picture, 0xFF);
    }
    if (reduction)
        *reduction = 0; // done by the decode
    if (subarea)
        *subarea = fz_make_irect(0, 0, image->w, image->h);
    return picture;
}

size_t SizeOf(fz_context*, fz_image*) { return sizeof(StoppableImage); }

void DropStoppable(fz_context* ctx, fz_image* image)
{
    fz_drop_image(ctx, reinterpret_cast<StoppableImage*>(image)->original); // by hand: the stand-in's drop
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params)
{
    if (Stopped(dev))
        return;
    StoppableDevice* self = Self(dev);
    if (self->recording || !DecodesIndexed(ctx, image)) {
        fz_fill_image(ctx, self->target, image, ctm, alpha, params);
        return;
    }
    fz_image* stand = fz_new_image_of_size(ctx, image->w, image->h, 8, image->colorspace->u.indexed.base, image->xres,
                                           image->yres, image->interpolate, 0, nullptr, nullptr, nullptr,
                                           sizeof(StoppableImage), PictureOf, SizeOf, DropStoppable);
    auto* stoppable = reinterpret_cast<StoppableImage*>(stand);
    stoppable->original = fz_keep_image(ctx, image);
    stoppable->stop = self->stop;
    fz_try(ctx) { fz_fill_image(ctx, self->target, stand, ctm, alpha, params); }
    fz_always(ctx) { fz_drop_image(ctx, stand); } // by hand: in fz_always
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params)
{
    if (!Stopped(dev))
        fz_fill_image_mask(ctx, Self(dev)->target, image, ctm, cs, color, alpha, params);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_image_mask(ctx, Self(dev)->target, image, ctm, scissor);
    Opened(dev, kOpenClip);
}

void PopClip(fz_context* ctx, fz_device* dev)
{
    fz_pop_clip(ctx, Self(dev)->target);
    Closed(dev);
}

void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params)
{
    fz_begin_mask(ctx, Self(dev)->target, area, luminosity, cs, bc, params);
    Opened(dev, kOpenMask);
}

// The mask, once ended, clips until its pop.
void EndMask(fz_context* ctx, fz_device* dev)
{
    fz_end_mask(ctx, Self(dev)->target);
    StoppableDevice* self = Self(dev);
    if (self->depth > 0 && self->depth <= kOpenLimit)
        self->open[self->depth - 1] = kOpenClip;
}

void BeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha)
{
    fz_begin_group(ctx, Self(dev)->target, area, cs, isolated, knockout, blendmode, alpha);
    Opened(dev, kOpenGroup);
}

void EndGroup(fz_context* ctx, fz_device* dev)
{
    fz_end_group(ctx, Self(dev)->target);
    Closed(dev);
}

int BeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id)
{
    const int cached = fz_begin_tile_id(ctx, Self(dev)->target, area, view, xstep, ystep, ctm, id);
    Opened(dev, kOpenTile); // ended by its end_tile, drawn or cached
    return cached;
}

void EndTile(fz_context* ctx, fz_device* dev)
{
    fz_end_tile(ctx, Self(dev)->target);
    Closed(dev);
}

// Ends, innermost first, what a run called off left open on the target.
void Close(fz_context* ctx, fz_device* dev)
{
    StoppableDevice* self = Self(dev);
    while (self->depth > 0 && self->depth <= kOpenLimit) {
        const unsigned char kind = self->open[self->depth - 1];
        --self->depth;
        switch (kind) {
        case kOpenMask:
            fz_end_mask(ctx, self->target);
            fz_pop_clip(ctx, self->target);
            break;
        case kOpenGroup:
            fz_end_group(ctx, self->target);
            break;
        case kOpenTile:
            fz_end_tile(ctx, self->target);
            break;
        default:
            fz_pop_clip(ctx, self->target);
            break;
        }
    }
}

void RenderFlags(fz_context* ctx, fz_device* dev, int set, int clear)
{
    fz_render_flags(ctx, Self(dev)->target, set, clear);
}

void SetDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* defaults)
{
    fz_set_default_colorspaces(ctx, Self(dev)->target, defaults);
}

void BeginLayer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, Self(dev)->target, name); }

void EndLayer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, Self(dev)->target); }

} // namespace

fz_device* NewStoppableDevice(fz_context* ctx, fz_device* target, const std::atomic<int>* stop, fz_cookie* cookie,
                              bool recording)
{
    auto* self = reinterpret_cast<StoppableDevice*>(fz_new_device_of_size(ctx, int(sizeof(StoppableDevice))));
    self->target = target;
    self->stop = stop;
    self->cookie = cookie;
    self->recording = recording;
    self->depth = 0;
    fz_device& dev = self->super;
    dev.hints = target->hints;
    dev.flags = target->flags;
    dev.fill_path = FillPath;
    dev.stroke_path = StrokePath;
    dev.clip_path = ClipPath;
    dev.clip_stroke_path = ClipStrokePath;
    dev.fill_text = FillText;
    dev.stroke_text = StrokeText;
    dev.clip_text = ClipText;
    dev.clip_stroke_text = ClipStrokeText;
    dev.ignore_text = IgnoreText;
    dev.fill_shade = FillShade;
    dev.fill_image = FillImage;
    dev.fill_image_mask = FillImageMask;
    dev.clip_image_mask = ClipImageMask;
    dev.pop_clip = PopClip;
    dev.begin_mask = BeginMask;
    dev.end_mask = EndMask;
    dev.begin_group = BeginGroup;
    dev.end_group = EndGroup;
    dev.begin_tile = BeginTile;
    dev.end_tile = EndTile;
    dev.render_flags = RenderFlags;
    dev.set_default_colorspaces = SetDefaultColorspaces;
    dev.begin_layer = BeginLayer;
    dev.end_layer = EndLayer;
    dev.close_device = Close;
    return &self->super;
}

void AbortCookie(fz_cookie* cookie) { std::atomic_ref<int>(cookie->abort).store(1, std::memory_order_relaxed); }

CookieWatch::CookieWatch(std::function<bool()> stopped, fz_cookie* cookie)
    : m_thread([this, stopped = std::move(stopped), cookie] { Watch(stopped, cookie); })
{
}

CookieWatch::~CookieWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CookieWatch::Watch(const std::function<bool()>& stopped, fz_cookie* cookie)
{
    // A stop is seen within a few milliseconds; the watch costs nothing between its looks.
    constexpr auto kLook = std::chrono::milliseconds(4);
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        if (stopped()) {
            AbortCookie(cookie);
            return;
        }
        m_wake.wait_for(lock, kLook);
    }
}

} // namespace mu
