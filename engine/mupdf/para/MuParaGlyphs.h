#pragma once
// Whether a font of a page draws a glyph for a character id: the id must reach a glyph the font
// file really holds. A CID font's encoding or collection maps far more ids to characters than a
// subset keeps: a CID-keyed CFF subset names the ids it holds, a TrueType subset written with its
// glyph ids kept leaves the others empty. Call with the document lock held.

#include "engine/mupdf/MuPdf.h"
#include <functional>

namespace mupara {

// A test over the font's character ids (codes of a simple font, CIDs of a CID font), for use on
// this thread while the font is held. A font not embedded holds every id: the reader supplies it
// by its name or collection.
std::function<bool(int id)> GlyphTest(fz_context* ctx, pdf_font_desc* font);

} // namespace mupara
