#include "engine/mupdf/MuSearchPage.h"

#include "engine/mupdf/MuTextIndex.h"

namespace {

// The text page's reading (fz_new_stext_page_from_page with the same options), with a cookie.
// Null when the page cannot be read or the reading was aborted.
fz_stext_page* ReadStructuredText(fz_context* ctx, fz_page* page, fz_cookie* cookie)
{
    fz_stext_page* text = nullptr;
    fz_device* dev = nullptr;
    int failed = 0;
    fz_var(text);
    fz_var(dev);
    fz_try(ctx)
    {
        fz_stext_options options{};
        // Text outside the page box cannot be seen, so it is neither selected nor found.
        options.flags = FZ_STEXT_MEDIABOX_CLIP;
        text = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
        dev = fz_new_stext_device(ctx, text, &options);
        fz_run_page_contents(ctx, page, dev, fz_identity, cookie);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) { fz_drop_device(ctx, dev); }
    fz_catch(ctx) { failed = 1; }
    if (!failed && cookie && cookie->abort)
        failed = 1;
    if (failed) {
        fz_drop_stext_page(ctx, text);
        return nullptr;
    }
    return text;
}

// The characters in the text page's order; matching looks at nothing else, so boxes stay empty.
void FillCharacters(const fz_stext_page* text, MuTextIndex& index)
{
    for (const fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            index.BeginLine();
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                if (ch->c > 0)
                    index.AddChar(char32_t(ch->c), PdfRectF{});
        }
    }
    index.Finish();
}

} // namespace

int MuCountPageMatches(fz_context* ctx, fz_page* page, const QString& text, int flags, fz_cookie* cookie)
{
    if (!ctx || !page)
        return -1;
    fz_stext_page* stext = ReadStructuredText(ctx, page, cookie);
    if (!stext)
        return -1;
    MuTextIndex index;
    try {
        FillCharacters(stext, index);
    } catch (...) {
        fz_drop_stext_page(ctx, stext);
        return -1;
    }
    fz_drop_stext_page(ctx, stext);
    return int(index.FindAll(text, flags).size());
}
