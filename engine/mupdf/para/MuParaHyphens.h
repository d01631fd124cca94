#pragma once
// Hyphens at line ends. A hyphen that ends a line inside a word is either one the typesetter put
// there to break the word (it goes when the halves meet inside a line) or a compound's own ("cost-"
// / "effective": it stays). Word processors and browsers do not hyphenate unless asked, so a page
// is taken to break words by hyphenation only where it shows so: its producer is a typesetter that
// hyphenates by dictionary, its fonts are that typesetter's own, or the hyphen is one the producer
// marked (a soft hyphen, the Unicode hyphen a browser's hyphenation writes).

#include <QString>

#include "engine/mupdf/MuPdf.h"

namespace mupara {

// Whether the document's producer or creator names a typesetter that hyphenates by dictionary
// (TeX's engines and drivers, groff).
bool ProducerHyphenates(fz_context* ctx, pdf_document* doc);
// Whether `baseFont` is one of TeX's own fonts (Computer Modern, Latin Modern, the EC fonts), with
// or without a subset prefix.
bool IsTexFont(const QString& baseFont);
// Whether `hyphen`, ending a line inside a word before `after`, broke the word there: a soft
// hyphen always; the Unicode hyphen and the hyphen-minus before a small letter, the latter only on
// a page that hyphenates (`hyphenates`). Before a capital it is a compound's ("Franco-" / "German").
bool BrokeWord(char32_t hyphen, char32_t after, bool hyphenates);

} // namespace mupara
