#pragma once
// The number of matches of a text on one parsed page, read exactly as the text page reads it
// (same structured-text options, same character index, same matching), so the count agrees with
// MuTextPage::FindFirst on that page. The cookie lets another thread abandon a long page.

#include "engine/mupdf/MuPdf.h"
#include <QString>

struct PdfSearchPageHits;
class MuTextIndex;

// -1 when the page cannot be read or the cookie aborted the reading. `scratch` is emptied and
// filled; a thread that reads many pages passes the same one every time, so that it does not
// give its memory back and fault it in again for each page (which costs more than the reading).
int MuCountPageMatches(fz_context* ctx, fz_page* page, const QString& text, int flags, fz_cookie* cookie,
                       MuTextIndex& scratch);

// Copies structured text into an index in the text page's order; with toPage, the character
// boxes mapped to page points, else left empty (matching needs no boxes).
void MuFillTextIndex(const fz_stext_page* text, const fz_matrix* toPage, MuTextIndex& index);

// The hits of a text on one page of `doc` (and, with comments, its matching comments) into
// `out`; false when the page cannot be read or the cookie aborted the reading. `scratch` as above.
bool MuFindPageHits(fz_context* ctx, pdf_document* doc, pdf_page* page, const QString& text, int flags, bool comments,
                    fz_cookie* cookie, PdfSearchPageHits* out, MuTextIndex& scratch);
