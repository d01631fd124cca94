#pragma once
// The number of matches of a text on one parsed page, read exactly as the text page reads it
// (same structured-text options, same character index, same matching), so the count agrees with
// MuTextPage::FindFirst on that page. The cookie lets another thread abandon a long page.

#include "engine/mupdf/MuPdf.h"
#include <QString>

// -1 when the page cannot be read or the cookie aborted the reading.
int MuCountPageMatches(fz_context* ctx, fz_page* page, const QString& text, int flags, fz_cookie* cookie);
