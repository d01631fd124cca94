/*
 * Translates annotation kinds between PDF subtype names, engine codes and the library's creation
 * types by searching two small tables. The first recognises what a document contains, the second
 * lists what can be created, so a code found in a file may still be refused for creation.
 */
#include "engine/mupdf/MuAnnotTypes.h"

#include "engine/PdfAnnot.h"
#include <cstring>

namespace {

struct SubtypeCode {
    const char* subtype;
    int code;
};

// Names are compared exactly, upper and lower case included, as PDF names are: "PolyLine" matches,
// "Polyline" does not.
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

// A code left out here, such as a widget's, is refused by MuAnnotCreatableType.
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

// A missing /Subtype reads as an empty name, matches no row and ends as kPdfAnnotNone.
int MuAnnotCodeOf(fz_context* ctx, pdf_obj* annot)
{
    const char* name = pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
    for (const SubtypeCode& s : kSubtypes) {
        if (std::strcmp(s.subtype, name) == 0)
            return s.code;
    }
    return kPdfAnnotNone;
}

// `type` is written only when the result is true.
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

// Tests for the two exceptions only, so kPdfAnnotNone counts as tracked as well.
bool MuAnnotIsTracked(int code) { return code != kPdfAnnotLink && code != kPdfAnnotPopup; }
