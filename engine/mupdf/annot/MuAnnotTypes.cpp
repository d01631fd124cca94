/*
 * Translates between the /Subtype names in annotation dictionaries, the engine's own codes and the
 * library's types, using two constant tables searched from the top. It also puts the annotations
 * the library has loaded for a page into the order of the page's /Annots array, and draws them in
 * that order. Drawing builds the order anew on each call, so nothing is kept between calls.
 */
#include "engine/mupdf/annot/MuAnnotTypes.h"

#include "engine/PdfAnnot.h"
#include "engine/mupdf/MuContext.h"
#include <atomic>
#include <cstring>
#include <unordered_map>

namespace {

struct SubtypeCode {
    const char* subtype;
    int code;
};

// Names are compared exactly, including case.
constexpr SubtypeCode kSubtypes[] = {
    {"Text", kPdfAnnotNote},
    {"Link", kPdfAnnotLink},
    {"FreeText", kPdfAnnotFreeText},
    {"Line", kPdfAnnotLine},
    {"Square", kPdfAnnotSquare},
    {"Circle", kPdfAnnotCircle},
    {"Polygon", kPdfAnnotPolygon},
    {"PolyLine", kPdfAnnotPolyline},
    {"Ink", kPdfAnnotInk},
    {"Highlight", kPdfAnnotHighlight},
    {"Underline", kPdfAnnotUnderline},
    {"Squiggly", kPdfAnnotSquiggly},
    {"StrikeOut", kPdfAnnotStrikeOut},
    {"Caret", kPdfAnnotCaret},
    {"Stamp", kPdfAnnotStamp},
    {"Popup", kPdfAnnotPopup},
    {"FileAttachment", kPdfAnnotFileAttachment},
    {"Sound", kPdfAnnotSound},
    {"Movie", kPdfAnnotMovie},
    {"Widget", kPdfAnnotWidget},
    {"Screen", kPdfAnnotScreen},
    {"TrapNet", kPdfAnnotTrapNet},
    {"PrinterMark", kPdfAnnotPrinterMark},
    {"Watermark", kPdfAnnotWatermark},
    {"3D", kPdfAnnot3D},
};

struct CodeType {
    int code;
    enum pdf_annot_type type;
};

// The types that MuAnnotList::Create hands to the library. Links and pop-ups are missing because
// Create writes their dictionaries itself; a code found in neither place cannot be created.
constexpr CodeType kCreatable[] = {
    {kPdfAnnotNote, PDF_ANNOT_TEXT},
    {kPdfAnnotFreeText, PDF_ANNOT_FREE_TEXT},
    {kPdfAnnotLine, PDF_ANNOT_LINE},
    {kPdfAnnotSquare, PDF_ANNOT_SQUARE},
    {kPdfAnnotCircle, PDF_ANNOT_CIRCLE},
    {kPdfAnnotPolygon, PDF_ANNOT_POLYGON},
    {kPdfAnnotPolyline, PDF_ANNOT_POLY_LINE},
    {kPdfAnnotInk, PDF_ANNOT_INK},
    {kPdfAnnotHighlight, PDF_ANNOT_HIGHLIGHT},
    {kPdfAnnotUnderline, PDF_ANNOT_UNDERLINE},
    {kPdfAnnotSquiggly, PDF_ANNOT_SQUIGGLY},
    {kPdfAnnotStrikeOut, PDF_ANNOT_STRIKE_OUT},
    {kPdfAnnotCaret, PDF_ANNOT_CARET},
    {kPdfAnnotStamp, PDF_ANNOT_STAMP},
    {kPdfAnnotFileAttachment, PDF_ANNOT_FILE_ATTACHMENT},
};

} // namespace

int MuAnnotCodeOf(fz_context* ctx, pdf_obj* annot)
{
    // A missing /Subtype gives an empty name, not null, so the comparison is valid and ends in
    // kPdfAnnotNone.
    const char* name = pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
    for (const SubtypeCode& s : kSubtypes) {
        if (std::strcmp(s.subtype, name) == 0)
            return s.code;
    }
    return kPdfAnnotNone;
}

// `type` is written only on success; on false it keeps the caller's value.
bool MuAnnotCreatableType(int code, enum pdf_annot_type* type)
{
    for (const CodeType& c : kCreatable) {
        if (c.code == code) {
            *type = c.type;
            return true;
        }
    }
    return false;
}

// MuAnnotList::ReinsertById asks this to decide whether the library must build its own object for
// a dictionary put back on the page.
bool MuAnnotIsTracked(int code) { return code != kPdfAnnotLink && code != kPdfAnnotPopup; }

std::vector<pdf_annot*> MuAnnotsInPageOrder(fz_context* ctx, pdf_page* page)
{
    // The library runs in steps that hold nothing with a destructor; the lists grow between them.
    std::vector<pdf_annot*> loaded;
    // Object number to index in `loaded`. For a repeated number, such as the 0 of inline
    // dictionaries, emplace keeps the first entry, and the later ones are added at the end.
    std::unordered_map<int, size_t> byNumber;
    pdf_annot* a = nullptr;
    mu::Call(ctx, [&] { a = pdf_first_annot(ctx, page); });
    while (a) {
        int number = 0;
        mu::Call(ctx, [&] { number = pdf_to_num(ctx, pdf_annot_obj(ctx, a)); });
        byNumber.emplace(number, loaded.size());
        loaded.push_back(a);
        mu::Call(ctx, [&] { a = pdf_next_annot(ctx, a); });
    }
    std::vector<pdf_annot*> ordered;
    ordered.reserve(loaded.size());
    std::vector<bool> taken(loaded.size(), false);
    pdf_obj* annots = nullptr;
    int n = 0;
    mu::Call(ctx, [&] {
        annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        n = pdf_array_len(ctx, annots);
    });
    // If the library holds 5, 7, 9 and the array names 9, 5, 5, the result is 9, 5, 7: the second
    // 5 is already taken, and 7 follows as a leftover. Array entries the library has not loaded
    // are skipped.
    for (int i = 0; i < n; ++i) {
        int number = 0;
        mu::Call(ctx, [&] { number = pdf_to_num(ctx, pdf_array_get(ctx, annots, i)); });
        auto it = byNumber.find(number);
        if (it == byNumber.end() || taken[it->second])
            continue;
        taken[it->second] = true;
        ordered.push_back(loaded[it->second]);
    }
    // Any the array does not name keep the library's order, after the others.
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!taken[i])
            ordered.push_back(loaded[i]);
    }
    return ordered;
}

void MuRunAnnotsInPageOrder(fz_context* ctx, pdf_page* page, fz_device* dev, fz_matrix ctm, fz_cookie* cookie)
{
    // The order is complete before the first annotation is drawn. The stop flag is read before
    // each one, so a stop leaves the remaining annotations undrawn; without a cookie all are run.
    for (pdf_annot* a : MuAnnotsInPageOrder(ctx, page)) {
        // Raised by another thread too (a recording's stop watch).
        if (cookie && std::atomic_ref<int>(cookie->abort).load(std::memory_order_relaxed))
            break;
        mu::Call(ctx, [&] { pdf_run_annot(ctx, a, dev, ctm, cookie); });
    }
}
