#include "engine/mupdf/MuPrintedPage.h"

#include "engine/PdfAnnot.h"
#include "engine/PdfSheetWriter.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuStore.h"
#include "engine/mupdf/MuStreamEnds.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mu {

std::vector<pdf_annot*> PrintedAnnots(fz_context* ctx, pdf_page* page, const PdfDisplayList::AnnotFilter& printAnnot)
{
    std::vector<pdf_annot*> all = MuAnnotsInPageOrder(ctx, page);
    pdf_annot* a = nullptr;
    Call(ctx, [&] { a = pdf_first_widget(ctx, page); });
    while (a) {
        all.push_back(a);
        Call(ctx, [&] { a = pdf_next_widget(ctx, a); });
    }
    std::vector<pdf_annot*> chosen;
    if (!printAnnot)
        return chosen;
    for (pdf_annot* annot : all) {
        int type = 0, flags = 0;
        Call(ctx, [&] {
            type = MuAnnotCodeOf(ctx, pdf_annot_obj(ctx, annot));
            flags = pdf_annot_flags(ctx, annot);
        });
        if (type != kPdfAnnotLink && type != kPdfAnnotPopup && printAnnot(type, flags))
            chosen.push_back(annot);
    }
    return chosen;
}

} // namespace mu

namespace {

// What a warning says of the drawing: some warnings come after the library recovered the whole
// of what the file meant (a stream whose /Length its endstream corrected, a compressed stream whose
// checksum is wrong after all its data); a compressed stream that ends early is whole only when
// its data ended with its last block, which the check looks at afterwards.
enum class Report { Loss, Whole, EarlyEnd };

Report Classify(const char* message)
{
    static const char* const kWhole[] = {"PDF stream Length incorrect", "ignoring zlib error: incorrect data check",
                                         "non-embedded font using identity encoding"};
    for (const char* whole : kWhole)
        if (!strncmp(message, whole, strlen(whole))) // a font warning names its font after these words
            return Report::Whole;
    return strcmp(message, "premature end of data in flate filter") ? Report::Loss : Report::EarlyEnd;
}

// Counts what the library reports on the calling thread's context while it lives: the errors it
// raises (also those it then catches and draws past) and the warnings that tell of a loss. Each
// report still goes on to the engine's log. A warning the library holds back as a repeat of the
// one before is let out first, so that a repeat of what an earlier page met counts here too.
class ReportCounter {
public:
    explicit ReportCounter(fz_context* ctx)
        : m_ctx(ctx), m_warn(ctx->warn.print), m_warnUser(ctx->warn.print_user), m_error(ctx->error.print),
          m_errorUser(ctx->error.print_user)
    {
        fz_flush_warnings(ctx);
        fz_set_warning_callback(ctx, OnWarning, this);
        fz_set_error_callback(ctx, OnError, this);
    }
    ~ReportCounter()
    {
        fz_flush_warnings(m_ctx);
        fz_set_warning_callback(m_ctx, m_warn, m_warnUser);
        fz_set_error_callback(m_ctx, m_error, m_errorUser);
    }
    ReportCounter(const ReportCounter&) = delete;
    ReportCounter& operator=(const ReportCounter&) = delete;

    int Count() const { return m_count; }
    // Whether a compressed stream ended early: a loss unless its data was all there.
    bool EarlyEnd() const { return m_earlyEnd; }

private:
    static void OnWarning(void* user, const char* message)
    {
        auto* self = static_cast<ReportCounter*>(user);
        // "... repeated N times..." speaks of the warning before it.
        if (strncmp(message, "... repeated", 12) != 0)
            self->m_last = Classify(message);
        if (self->m_last == Report::Loss)
            ++self->m_count;
        else if (self->m_last == Report::EarlyEnd)
            self->m_earlyEnd = true;
        if (self->m_warn)
            self->m_warn(self->m_warnUser, message);
    }
    static void OnError(void* user, const char* message)
    {
        auto* self = static_cast<ReportCounter*>(user);
        ++self->m_count;
        if (self->m_error)
            self->m_error(self->m_errorUser, message);
    }

    fz_context* m_ctx;
    fz_error_cb* m_warn;
    void* m_warnUser;
    fz_error_cb* m_error;
    void* m_errorUser;
    int m_count = 0;
    Report m_last = Report::Loss;
    bool m_earlyEnd = false;
};

class MuPrintCheckMemory : public PdfPrintCheckMemory {
public:
    mu::OwnStore store;
    const void* document = nullptr; // whose resources the store holds
};

// The pixels of the check's drawing at most: pictures are decoded (at a reduced size where they
// allow it) and every glyph is drawn, yet a large page costs no more than a small one.
constexpr float kCheckPixels = 500000.f;

} // namespace

std::unique_ptr<PdfPrintCheckMemory> PdfNewPrintCheckMemory() { return std::make_unique<MuPrintCheckMemory>(); }

int PdfPrintDrawErrors(IPdfEnginePage* page, bool contents, const PdfDisplayList::AnnotFilter& printAnnot,
                       PdfPrintCheckMemory* memory)
{
    auto* mp = dynamic_cast<MuPage*>(page);
    if (!mp || !mu::BaseContext())
        return 1;
    fz_context* ctx = mu::Ctx();
    DocLock lock(mp->DocMutex());
    pdf_page* p = mp->Pdf();
    if (!p)
        return 1;
    // Drawn as the print draws it, into pixels: only a real drawing decodes the pictures, and a
    // stream that does not decode is a warning the library draws past. Its fonts, pictures and
    // shadings come from a store apart, never from the document's: a fault met when the page was
    // shown before is met again.
    auto* kept = static_cast<MuPrintCheckMemory*>(memory);
    mu::OwnStore fresh;
    if (kept && kept->document != p->doc) {
        kept->store.Empty();
        kept->document = p->doc;
    }
    mu::OwnStore& store = kept ? kept->store : fresh;
    const mu::OwnStoreScope scope(store);
    const ReportCounter reports(ctx);
    fz_cookie cookie = {};
    mu::Owned<fz_pixmap> pixels(ctx);
    mu::Owned<fz_device> dev(ctx);
    bool ok = mu::TryCall(ctx, [&] {
        const fz_rect bounds = fz_bound_page(ctx, &p->super);
        const float area = std::max(1.f, (bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0));
        const float scale = std::min(1.f, std::sqrt(kCheckPixels / area));
        const fz_matrix ctm = fz_scale(scale, scale);
        pixels.reset(fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(bounds, ctm)),
                                             nullptr, 0));
        fz_clear_pixmap_with_value(ctx, pixels, 255);
        dev.reset(fz_new_draw_device(ctx, ctm, pixels));
    });
    try {
        if (ok && contents)
            mu::Call(ctx, [&] { pdf_run_page_contents_with_usage(ctx, p, dev, fz_identity, "Print", &cookie); });
        if (ok)
            for (pdf_annot* annot : mu::PrintedAnnots(ctx, p, printAnnot))
                mu::Call(ctx, [&] { pdf_run_annot(ctx, annot, dev, fz_identity, &cookie); });
    } catch (const mu::Error&) {
        ok = false;
    }
    if (dev)
        ok = mu::TryCall(ctx, [&] { fz_close_device(ctx, dev); }) && ok;
    dev.reset();
    pixels.reset();
    const bool cut = reports.EarlyEnd() && !mu::CompressedStreamsHoldAllTheirData(ctx, p);
    const int faults = reports.Count() + (cut ? 1 : 0) + cookie.errors + (cookie.incomplete ? 1 : 0) + (ok ? 0 : 1);
    // What the page read may be what faulted: read afresh when another page uses it.
    if (faults > 0)
        store.Empty();
    return faults;
}
