#pragma once
// The lossy image pass of the compressor: image XObjects shown at more pixels per inch than the
// level allows are brought down to it, and images are stored as JPEG where that is smaller.

#include "engine/mupdf/MuPdf.h"
#include <functional>

struct ImageRecompressOptions {
    int maxDpi = 150; // images above this many pixels per inch where they are shown largest
    int quality = 80; // JPEG quality
};

struct ImageRecompressReport {
    int candidates = 0; // images the pass could reproduce
    int replaced = 0;   // images stored again, smaller
};

// Works on the document in place. `step`(done, total) is called as the pass goes on and answers
// true to stop. Returns false when stopped; images already replaced stay replaced.
bool RecompressImages(fz_context* ctx, pdf_document* doc, const ImageRecompressOptions& options,
                      const std::function<bool(int, int)>& step, ImageRecompressReport* report);
