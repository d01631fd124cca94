#pragma once
// The benchmarks' input files, written here so that every run measures the same documents: pages
// of text and vector drawing, and pages that each hold one large photograph-like JPEG.

#include <QString>

namespace bench {

// `pages` Letter pages of 47 lines of Helvetica text and 40 coloured bars each. With `fontFile`
// (a TrueType file), the text is set in that font instead, embedded once and shared by every page,
// as many producers write it.
bool MakeTextPdf(const QString& path, int pages, const QString& fontFile = {});
// `pages` Letter pages, each covered by its own `width` x `height` JPEG (a distinct picture per
// page, so nothing is shared between pages).
bool MakeImagePdf(const QString& path, int pages, int width, int height);

} // namespace bench
