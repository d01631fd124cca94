#pragma once
// The annotation type codes of the engine interface against the PDF subtypes.

#include "engine/mupdf/MuPdf.h"

// Code of an annotation dictionary's /Subtype (kPdfAnnotNone when unknown).
int MuAnnotCodeOf(fz_context* ctx, pdf_obj* annot);
// The library's type to create for a code; false when the code cannot be created this way (link
// and pop-up are made by hand, others not at all).
bool MuAnnotCreatableType(int code, enum pdf_annot_type* type);
// Types the library keeps its own annotation object for (everything but links and pop-ups).
bool MuAnnotIsTracked(int code);
