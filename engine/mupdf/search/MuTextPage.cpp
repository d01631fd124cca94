/*
 * Holds one page's text as a MuTextIndex and serves text, box and search queries from it. Prepare
 * or PrepareAside reads the page under the document's lock and hands the finished index to Take;
 * the queries afterwards touch just this copy. A search keeps its matches and a cursor among them,
 * and the cursor's rectangles are worked out whenever it moves. Range rectangles work likewise:
 * the count call stores them and the getter reads them one by one.
 */
#include "engine/mupdf/search/MuTextPage.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPicturesAside.h"
#include "engine/mupdf/MuRecordingRun.h"
#include "engine/mupdf/search/MuSearchPage.h"
#include <algorithm>

// The reference keeps the page alive as long as this object, and the destructor gives it back.
MuTextPage::MuTextPage(MuPage& page) : m_page(page) { m_page.AddRef(); }

MuTextPage::~MuTextPage() { m_page.Release(); }

// Ends the object's life, so the pointer must not be used afterwards.
void MuTextPage::Release() { delete this; }

namespace {

// Reads the page's text into `index`, as the library reads a page's text (contents only); the
// caller holds the document. False when the page cannot be loaded; throws mu::Error on a failure.
bool ReadIndex(fz_context* ctx, MuPage& page, fz_cookie* cookie, MuTextIndex& index)
{
    fz_page* fz = page.Fz();
    if (!fz)
        return false;
    mu::Owned<fz_stext_page> text(ctx);
    mu::Owned<fz_device> dev(ctx);
    fz_stext_options options{};
    // Text outside the page box cannot be seen, so it is neither selected nor found.
    options.flags = FZ_STEXT_MEDIABOX_CLIP;
    // A library error leaves here as a C++ exception, and the owners declared above free the text
    // page and device on the way out.
    mu::Call(ctx, [&] {
        text.reset(fz_new_stext_page(ctx, fz_bound_page(ctx, fz)));
        dev.reset(fz_new_stext_device(ctx, text, &options));
        fz_run_page_contents(ctx, fz, dev, fz_identity, cookie);
        // Closing lets the device finish what it still holds, so it must come before the text is
        // copied.
        fz_close_device(ctx, dev);
    });
    const fz_matrix toPage = fz_invert_matrix(page.PageToFz());
    // Filling appends, and a reading may be repeated after a change, so it must start from an
    // empty index.
    index = MuTextIndex();
    MuFillTextIndex(text, &toPage, index);
    return true;
}

} // namespace

// Reads into a local index, so a failure leaves the text, matches and cursor of an earlier reading
// as they were. The lock ends with the try block; Take needs none, because the index holds no
// library objects.
int MuTextPage::Prepare()
{
    MuTextIndex index;
    try {
        DocLock lock(m_page.DocMutex());
        // Without a cookie this reading cannot be called off and runs to the end of the page.
        if (!ReadIndex(mu::Ctx(), m_page, nullptr, index))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    Take(std::move(index));
    return 1;
}

int MuTextPage::PrepareAside(const std::atomic<int>* stop)
{
    // Under the document's lock as a recording holds it: the fonts' lazily filled tables the text
    // device reads are only safe with the lock. A run the cookie stopped is thrown away by the
    // recording (and run again after a change).
    MuTextIndex index;
    bool read = false;
    const mu::PicturesAside pictures(m_page, stop);
    const bool ran = mu::RunAsRecording(m_page, stop, [&](fz_context* ctx, MuPage& page, fz_cookie* cookie) {
        read = ReadIndex(ctx, page, cookie, index);
    });
    // Both are needed: a run can go through although the page inside it could not be loaded.
    if (!ran || !read)
        return 0;
    Take(std::move(index));
    return 1;
}

// Stored rectangles and matches are positions in the old text, so they go with it. The matches are
// cleared before the cursor is set, which leaves no hit rectangles either.
void MuTextPage::Take(MuTextIndex index)
{
    m_index = std::move(index);
    m_prepared = true;
    m_rangeRects.clear();
    m_matches.clear();
    SetCursor(-1);
}

QString MuTextPage::GetText(int start, int end) const
{
    // Two negative ends mean no range. A single one is clamped, so -1 to 4 gives the first five
    // characters.
    if (m_index.Count() == 0 || (start < 0 && end < 0))
        return {};
    return m_index.Text(start, end);
}

QString MuTextPage::GetTextAt(int index, int count) const
{
    if (count <= 0 || index < 0 || index >= m_index.Count())
        return {};
    // Text clamps the end: 10 characters from 95 in a text of 100 give 95 to 99.
    return m_index.Text(index, index + count - 1);
}

// Returns 0 and leaves the box untouched for a bad index or a line break, which has no place on
// the page.
int MuTextPage::GetCharBox(int index, PdfRectF* box) const
{
    if (!box || index < 0 || index >= m_index.Count() || m_index.IsBreak(index))
        return 0;
    *box = m_index.chars()[index].box;
    return 1;
}

// Must be called before GetRangeRect, which reads the list stored here; the next call replaces it.
int MuTextPage::GetRangeRectCount(int start, int end)
{
    m_rangeRects.clear();
    if (start < 0 && end < 0)
        return 0;
    m_rangeRects = m_index.RangeRects(start, end);
    return int(m_rangeRects.size());
}

int MuTextPage::GetRangeRect(int i, PdfRectF* rect) const
{
    if (!rect || i < 0 || i >= int(m_rangeRects.size()))
        return 0;
    *rect = m_rangeRects[i];
    return 1;
}

int MuTextPage::GetCharIndexAtPos(const PdfPointF& point, float toleranceX, float toleranceY) const
{
    return m_index.CharAt(point, toleranceX, toleranceY);
}

int MuTextPage::GetWordBoundary(int index, int direction) const { return m_index.WordBoundary(index, direction); }

int MuTextPage::FindFirst(const QString& text, int flags, int direction)
{
    m_matches = m_index.FindAll(text, flags);
    // Parks the cursor outside the matches, so the first step lands on one: with three matches,
    // FindNext from -1 goes to 0 and FindPrev from 3 goes to 2.
    SetCursor(direction < 0 ? int(m_matches.size()) : -1);
    return int(m_matches.size());
}

int MuTextPage::FindNext()
{
    if (m_cursor + 1 >= int(m_matches.size())) {
        // Stays one past the last match, so a following FindPrev returns to the last one instead
        // of skipping it.
        SetCursor(int(m_matches.size()));
        return 0;
    }
    SetCursor(m_cursor + 1);
    return 1;
}

int MuTextPage::FindPrev()
{
    if (m_cursor - 1 < 0) {
        // Parks before the first match, from where FindNext finds it again.
        SetCursor(-1);
        return 0;
    }
    SetCursor(std::min(m_cursor, int(m_matches.size())) - 1);
    return 1;
}

// The one place that moves the cursor, which keeps the hit rectangles in step with it; a parked
// cursor has none.
void MuTextPage::SetCursor(int cursor)
{
    m_cursor = cursor;
    m_hitRects.clear();
    if (cursor >= 0 && cursor < int(m_matches.size()))
        m_hitRects = m_index.RangeRects(m_matches[cursor].first, m_matches[cursor].last);
}

int MuTextPage::GetHitRect(int i, PdfRectF* rect) const
{
    if (!rect || i < 0 || i >= int(m_hitRects.size()))
        return 0;
    *rect = m_hitRects[i];
    return 1;
}

int MuTextPage::GetHitCharIndex() const
{
    // A parked cursor is on no match.
    if (m_cursor < 0 || m_cursor >= int(m_matches.size()))
        return -1;
    return m_matches[m_cursor].first;
}

// The new object has no text until one of the prepare calls succeeds; the caller ends it with
// Release.
IPdfEngineTextPage* MuNewTextPage(MuPage& page) { return new MuTextPage(page); }
