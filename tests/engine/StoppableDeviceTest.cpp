// A draw called off in the middle of a clip, group, mask or tile: the run ends there, and the
// stoppable device ends what it left open when it closes, so the draw device closes without the
// library's "items left on stack" error and the next draw of the same target works.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuStoppableDevice.h"
#include "tests/engine/EngineTestSupport.h"

#include <atomic>
#include <functional>

using namespace etest;

namespace {

class StoppableDeviceTest : public EngineTest {};

TEST_F(StoppableDeviceTest, ACalledOffRunLeavesTheTargetBalanced)
{
    fz_context* ctx = mu::Ctx();
    ASSERT_NE(ctx, nullptr);
    const fz_rect box = fz_make_rect(0, 0, 40, 40);
    const float red[3] = {1, 0, 0};
    const float backdrop[1] = {0};
    fz_path* square = fz_new_path(ctx);
    fz_rectto(ctx, square, 5, 5, 35, 35);
    // What the run opened before the stop, outermost first (each may nest in the ones before).
    using Step = std::function<void(fz_device*)>;
    const Step clip = [&](fz_device* d) { fz_clip_path(ctx, d, square, 0, fz_identity, box); };
    const Step group = [&](fz_device* d) { fz_begin_group(ctx, d, box, nullptr, 1, 0, FZ_BLEND_NORMAL, 0.5f); };
    const Step maskOpen = [&](fz_device* d) {
        fz_begin_mask(ctx, d, box, 1, fz_device_gray(ctx), backdrop, fz_default_color_params);
    };
    const Step maskEnded = [&](fz_device* d) {
        maskOpen(d);
        fz_fill_path(ctx, d, square, 0, fz_identity, fz_device_rgb(ctx), red, 1, fz_default_color_params);
        fz_end_mask(ctx, d);
    };
    const Step tile = [&](fz_device* d) { fz_begin_tile_id(ctx, d, box, box, 40, 40, fz_identity, 0); };
    const Step closedClip = [&](fz_device* d) {
        clip(d);
        fz_pop_clip(ctx, d);
    };
    struct Case {
        const char* name;
        std::vector<Step> opened;
    } cases[] = {
        {"clip", {clip}},
        {"clip in a group", {group, clip}},
        {"mask being drawn", {clip, maskOpen}},
        {"ended mask", {maskEnded}},
        {"tile", {tile}},
        {"a closed clip only", {closedClip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fz_pixmap* pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), 40, 40, nullptr, 1);
        fz_clear_pixmap_with_value(ctx, pix, 0xFF);
        fz_device* draw = fz_new_draw_device(ctx, fz_identity, pix);
        std::atomic<int> stop{0};
        fz_cookie cookie = {};
        fz_device* dev = mu::NewStoppableDevice(ctx, draw, &stop, &cookie);
        for (const Step& s : c.opened)
            s(dev);
        // Called off: the next drawing call raises the cookie's abort, and the list's run ends.
        stop = 1;
        fz_fill_path(ctx, dev, square, 0, fz_identity, fz_device_rgb(ctx), red, 1, fz_default_color_params);
        EXPECT_EQ(cookie.abort, 1);
        bool closed = mu::TryCall(ctx, [&] { fz_close_device(ctx, dev); });
        EXPECT_TRUE(closed);
        fz_drop_device(ctx, dev);
        closed = mu::TryCall(ctx, [&] { fz_close_device(ctx, draw); });
        EXPECT_TRUE(closed) << "the draw device was left with something open";
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pix);
    }
    fz_drop_path(ctx, square);
}

} // namespace
