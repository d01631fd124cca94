/*
 * Reads a page's text through the library's structured-text device, copies it into a MuTextIndex
 * and searches there. Counting and hit collection share the reading and the copying, and differ in
 * whether character boxes are mapped and in what is made of the matches. The caller's index is
 * cleared after a successful reading, then filled, then searched, in that order. Comments take
 * another path: they come from the page's annotation array, and each text is matched through a
 * small index of its own.
 */
#include "engine/mupdf/search/MuSearchPage.h"

#include "engine/PdfAnnot.h"
#include "engine/PdfSearch.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"
#include "engine/mupdf/search/MuTextIndex.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>

namespace {

// The text page's reading (fz_new_stext_page_from_page with the same options), with a cookie.
// Null when the page cannot be read or the reading was aborted.
mu::Owned<fz_stext_page> ReadStructuredText(fz_context* ctx, fz_page* page, fz_cookie* cookie)
{
    // Filled inside fz_try, which they outlive.
    mu::Owned<fz_stext_page> text(ctx);
    mu::Owned<fz_device> dev(ctx);
    int failed = 0;
    // fz_try is built on setjmp, so locals changed inside it and read after it must be named here,
    // or their values after an error are undefined.
    fz_var(text);
    fz_var(dev);
    fz_var(failed);
    fz_try(ctx)
    {
        fz_stext_options options{};
        // Text outside the page box cannot be seen, so it is neither selected nor found.
        options.flags = FZ_STEXT_MEDIABOX_CLIP;
        text.reset(fz_new_stext_page(ctx, fz_bound_page(ctx, page)));
        dev.reset(fz_new_stext_device(ctx, text, &options));
        // Runs the page's contents without its annotations, so text drawn by a comment is not
        // counted as page text.
        fz_run_page_contents(ctx, page, dev, fz_identity, cookie);
        fz_close_device(ctx, dev);
    }
    fz_catch(ctx) { failed = 1; }
    // The device writes into the text page, so it goes first.
    dev.reset();
    // Raised by the thread that releases the search.
    if (!failed && cookie && std::atomic_ref<int>(cookie->abort).load(std::memory_order_relaxed))
        failed = 1;
    // An aborted run ends without an error but leaves part of the page, which must not pass for
    // the whole.
    if (failed)
        text.reset();
    return text;
}

// The upright rectangle around a quad. Rotated text has slanted quads, so all four corners are
// compared; y grows upwards in page points, which makes the smallest y the bottom.
PdfRectF QuadBounds(const fz_quad& q)
{
    PdfRectF r;
    r.left = std::min({q.ul.x, q.ur.x, q.ll.x, q.lr.x});
    r.right = std::max({q.ul.x, q.ur.x, q.ll.x, q.lr.x});
    r.bottom = std::min({q.ul.y, q.ur.y, q.ll.y, q.lr.y});
    r.top = std::max({q.ul.y, q.ur.y, q.ll.y, q.lr.y});
    return r;
}

// Whether a comment's contents hold the text, matched as page text is.
bool ContentsMatch(const QString& contents, const QString& text, int flags)
{
    MuTextIndex index;
    for (const QString& line : contents.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // A line break matches as a space, so a comment with "red" and "car" on two lines is found
        // by "red car".
        index.BeginLine();
        for (char32_t c : line.toUcs4())
            index.AddChar(c, PdfRectF{});
    }
    index.Finish();
    return !index.FindAll(text, flags).empty();
}

void FindComments(fz_context* ctx, pdf_page* page, const QString& text, int flags,
                  std::vector<PdfSearchCommentHit>* out)
{
    pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
    // A page without annotations gives a null array, whose length is 0.
    const int count = pdf_array_len(ctx, annots);
    for (int i = 0; i < count; ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        const int code = MuAnnotCodeOf(ctx, annot);
        // The comments a user can see: the view neither draws nor lists hidden ones.
        if (!pdf_is_dict(ctx, annot) || code == kPdfAnnotPopup || code == kPdfAnnotLink ||
            !IsAnnotShownOnScreen(pdf_dict_get_int(ctx, annot, PDF_NAME(F))))
            continue;
        // The array entry is read unresolved, so annot is still the reference whose object number
        // the hit records; an annotation written directly into the array has number 0.
        const QString contents = QString::fromUtf8(pdf_dict_get_text_string(ctx, annot, PDF_NAME(Contents)));
        // An empty text lists every comment.
        if (text.isEmpty() || (!contents.isEmpty() && ContentsMatch(contents, text, flags)))
            out->push_back(PdfSearchCommentHit{pdf_to_num(ctx, annot), code, contents});
    }
}

} // namespace

// Appends to the index and finishes it, so it must be given an empty one and called once per page.
void MuFillTextIndex(const fz_stext_page* text, const fz_matrix* toPage, MuTextIndex& index)
{
    for (const fz_stext_block* block = text->first_block; block; block = block->next) {
        // The union member u.t is valid for text blocks alone; an image block has no lines to
        // walk.
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            index.BeginLine();
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                if (ch->c > 0)
                    index.AddChar(char32_t(ch->c),
                                  toPage ? QuadBounds(fz_transform_quad(ch->quad, *toPage)) : PdfRectF{});
        }
    }
    index.Finish();
}

int MuCountPageMatches(fz_context* ctx, fz_page* page, const QString& text, int flags, fz_cookie* cookie,
                       MuTextIndex& index)
{
    if (!ctx || !page)
        return -1;
    const mu::Owned<fz_stext_page> stext = ReadStructuredText(ctx, page, cookie);
    if (!stext)
        return -1;
    index.Clear();
    try {
        // Matching compares characters and never boxes, so no matrix is passed and the mapping is
        // saved.
        MuFillTextIndex(stext, nullptr, index);
    } catch (...) {
        // A half-filled index is harmless to the next page, which clears it first.
        return -1;
    }
    return int(index.FindAll(text, flags).size());
}

// Appends to out without emptying it. A page that was read but holds no match still returns true,
// with no hits added.
bool MuFindPageHits(fz_context* ctx, pdf_document* doc, pdf_page* page, const QString& text, int flags, bool comments,
                    fz_cookie* cookie, PdfSearchPageHits* out, MuTextIndex& index)
{
    if (!ctx || !doc || !page || !out)
        return false;
    const mu::Owned<fz_stext_page> stext = ReadStructuredText(ctx, &page->super, cookie);
    if (!stext)
        return false;
    fz_matrix ctm = fz_identity;
    mu::TryCall(ctx, [&] { pdf_page_transform(ctx, page, nullptr, &ctm); });
    // The page transform leads from page points to the library's space; the character quads need
    // the way back.
    const fz_matrix toPage = fz_invert_matrix(ctm);
    index.Clear();
    try {
        MuFillTextIndex(stext, &toPage, index);
    } catch (...) {
        return false;
    }
    constexpr int kContext = 30, kBefore = 40, kAfter = 60;
    for (const MuTextIndex::Match& m : index.FindAll(text, flags)) {
        PdfSearchHit hit;
        hit.firstChar = m.first;
        hit.rects = index.RangeRects(m.first, m.last);
        // Starts at the match itself: a match at 100 gives characters 100 to 129, or fewer at the
        // page's end.
        hit.context = index.Text(m.first, std::min(index.Count() - 1, m.first + kContext - 1));
        // A match at 100 takes 60 to 99 as the text before it; one at 10 takes 0 to 9, and
        // aroundFromStart is then true.
        const int from = std::max(0, m.first - kBefore);
        const QString before = m.first > 0 ? index.Text(from, m.first - 1) : QString();
        const QString match = index.Text(m.first, m.last);
        const QString after = m.last + 1 < index.Count()
                                  ? index.Text(m.last + 1, std::min(index.Count() - 1, m.last + kAfter))
                                  : QString();
        hit.around = before + match + after;
        // Offset and length count QString units, not index entries: a line break becomes two units
        // in Text, so the distance m.first - from would point too early.
        hit.aroundHit = int(before.size());
        hit.aroundLength = int(match.size());
        hit.aroundFromStart = from == 0;
        out->hits.push_back(std::move(hit));
    }
    // An error among the comments drops those gathered so far but keeps the text hits.
    if (comments && !mu::TryCall(ctx, [&] { FindComments(ctx, page, text, flags, &out->comments); }))
        out->comments.clear();
    return true;
}
