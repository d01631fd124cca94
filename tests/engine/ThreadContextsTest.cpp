// The library contexts of the engine's threads: a worker draws text through a glyph cache of its
// own, so it never waits for another thread's glyph lookups, and the cache the base context shares
// outlives every worker.

#include "engine/PdfEngine.h"
#include "engine/mupdf/MuContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class ThreadContextsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PDF_LoadSDK(), 1); }
    void TearDown() override { PDF_UnLoadSDK(); }
};

// Draws a word in black on white through the draw device; the count of dark pixels, or -1 when the
// library failed.
int DrawWord(fz_context* ctx)
{
    int dark = -1;
    fz_font* font = nullptr;
    fz_text* text = nullptr;
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    const bool drawn = mu::TryCall(ctx, [&] {
        font = fz_new_base14_font(ctx, "Helvetica");
        text = fz_new_text(ctx);
        fz_show_string(ctx, text, font, fz_scale(16, -16), "glyphs", 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
        pix = fz_new_pixmap(ctx, fz_device_gray(ctx), 80, 24, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device(ctx, fz_identity, pix);
        const float black = 0;
        fz_fill_text(ctx, dev, text, fz_translate(2, 18), fz_device_gray(ctx), &black, 1, fz_default_color_params);
        fz_close_device(ctx, dev);
    });
    if (drawn) {
        dark = 0;
        const unsigned char* samples = fz_pixmap_samples(ctx, pix);
        for (int i = 0; i < fz_pixmap_width(ctx, pix) * fz_pixmap_height(ctx, pix); ++i)
            dark += samples[i] < 128;
    }
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_text(ctx, text);
    fz_drop_font(ctx, font);
    return dark;
}

TEST_F(ThreadContextsTest, AWorkerDrawsTextWhileAnotherThreadHoldsTheSharedGlyphCache)
{
    fz_context* base = mu::BaseContext();
    ASSERT_NE(base, nullptr);
    const int expected = DrawWord(base);
    ASSERT_GT(expected, 20);

    // Bounded waits, so that a worker stuck behind the lock fails the test instead of hanging it.
    auto waitFor = [](auto&& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::atomic<bool> haveContext(false), go(false);
    std::atomic<int> drawn(-2);
    std::thread worker([&] {
        fz_context* ctx = mu::Ctx(); // made before the lock is taken: a clone is made under it
        haveContext = true;
        waitFor([&] { return go.load(); });
        drawn = DrawWord(ctx);
    });
    waitFor([&] { return haveContext.load(); });
    fz_lock(base, FZ_LOCK_GLYPHCACHE);
    go = true;
    waitFor([&] { return drawn != -2; });
    const int whileHeld = drawn;
    fz_unlock(base, FZ_LOCK_GLYPHCACHE);
    worker.join();
    EXPECT_EQ(whileHeld, expected);

    // Workers that came and went (their caches dropped with them) leave the shared cache whole.
    for (int round = 0; round < 3; ++round) {
        std::thread passing([] { DrawWord(mu::Ctx()); });
        passing.join();
    }
    EXPECT_EQ(DrawWord(base), expected);
}

} // namespace
