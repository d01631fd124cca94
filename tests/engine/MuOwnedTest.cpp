// The holder of library references: each reference it takes is dropped exactly once, on scope
// exit, on reset, or never when handed over; a library error inside mu::Call still drops it.

#include "engine/mupdf/MuOwned.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/MuContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class MuOwnedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ctx = mu::Ctx();
        buf = fz_new_buffer(ctx, 16); // the test's own reference
    }
    void TearDown() override { fz_drop_buffer(ctx, buf); }
    // A second reference for a holder to own.
    fz_buffer* Kept() { return fz_keep_buffer(ctx, buf); }

    fz_context* ctx = nullptr;
    fz_buffer* buf = nullptr;
};

TEST_F(MuOwnedTest, DropsOnceOnScopeExitResetAndMove)
{
    {
        mu::Owned<fz_buffer> held(ctx, Kept());
        EXPECT_EQ(buf->refs, 2);
        EXPECT_EQ(held.get(), buf);
    }
    EXPECT_EQ(buf->refs, 1) << "scope exit";
    {
        mu::Owned<fz_buffer> held(ctx, Kept());
        held.reset(Kept());
        EXPECT_EQ(buf->refs, 2) << "reset drops the old reference and keeps the new";
        mu::Owned<fz_buffer> other(std::move(held));
        EXPECT_FALSE(held);
        EXPECT_EQ(buf->refs, 2) << "a move hands over without a drop";
        held = std::move(other);
        held = mu::Owned<fz_buffer>(ctx, Kept());
        EXPECT_EQ(buf->refs, 2) << "assignment drops what the target held";
        held.reset();
        EXPECT_EQ(buf->refs, 1);
        held.reset(); // an empty holder drops nothing
    }
    EXPECT_EQ(buf->refs, 1);
}

TEST_F(MuOwnedTest, ReleaseHandsTheReferenceOver)
{
    fz_buffer* mine = nullptr;
    {
        mu::Owned<fz_buffer> held(ctx, Kept());
        mine = held.release();
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(buf->refs, 2) << "released, not dropped";
    fz_drop_buffer(ctx, mine);
}

TEST_F(MuOwnedTest, ALibraryErrorStillDrops)
{
    pdf_document* doc = pdf_create_document(ctx);
    {
        mu::Owned<pdf_document> owner(ctx, doc);
        mu::Owned<fz_buffer> held(ctx);
        mu::Owned<pdf_obj> dict(ctx);
        EXPECT_THROW(mu::Call(ctx,
                              [&] {
                                  held.reset(Kept());
                                  dict.reset(pdf_new_dict(ctx, doc, 1));
                                  pdf_keep_obj(ctx, dict);
                                  fz_throw(ctx, FZ_ERROR_GENERIC, "fails half-way");
                              }),
                     mu::Error);
        EXPECT_EQ(buf->refs, 2) << "held until the holder's scope ends";
        EXPECT_EQ(pdf_obj_refs(ctx, dict), 2);
        pdf_drop_obj(ctx, dict); // the test's extra reference
    }
    EXPECT_EQ(buf->refs, 1);
}

TEST_F(MuOwnedTest, APdfPageIsDroppedAsTheLibrarysPage)
{
    mu::Owned<pdf_document> doc(ctx);
    mu::Owned<pdf_page> page(ctx);
    mu::Call(ctx, [&] {
        doc.reset(pdf_create_document(ctx));
        pdf_obj* made = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 100, 100), 0, nullptr, nullptr);
        pdf_insert_page(ctx, doc, -1, made);
        pdf_drop_obj(ctx, made);
        page.reset(pdf_load_page(ctx, doc, 0));
    });
    ASSERT_TRUE(page);
    fz_keep_page(ctx, &page->super); // the test's own reference
    EXPECT_EQ(page->super.refs, 2);
    pdf_page* mine = page.get();
    page.reset();
    EXPECT_EQ(mine->super.refs, 1) << "one reference dropped";
    fz_drop_page(ctx, &mine->super);
}

// An undo step's buffer is let go by whichever thread ends the step, one that never used the
// engine included: the holder drops its one reference there through the base context.
TEST_F(MuOwnedTest, ABaseOwnedBufferDropsOnceOnAnyThread)
{
    {
        mu::BaseOwned<fz_buffer> held;
        held.reset(Kept());
        EXPECT_EQ(buf->refs, 2);
        held.reset(Kept());
        EXPECT_EQ(buf->refs, 2) << "reset drops the old reference and keeps the new";
    }
    EXPECT_EQ(buf->refs, 1) << "scope exit";

    auto held = std::make_unique<mu::BaseOwned<fz_buffer>>();
    held->reset(Kept());
    std::thread([&] { held.reset(); }).join();
    EXPECT_EQ(buf->refs, 1) << "dropped on a thread without a context of its own";
}

} // namespace
