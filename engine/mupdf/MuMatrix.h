#pragma once
#include "engine/PdfMatrix.h"
#include "engine/mupdf/MuPdf.h"

namespace mu {
// The values of an engine matrix (identity for null).
fz_matrix ToFz(const IPdfEngineMatrix* m);
} // namespace mu
