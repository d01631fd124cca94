#pragma once
// The annotation type codes of the engine interface against the PDF subtypes.

#include "engine/mupdf/MuPdf.h"

#include <vector>

// Code of an annotation dictionary's /Subtype (kPdfAnnotNone when unknown).
int MuAnnotCodeOf(fz_context* ctx, pdf_obj* annot);
// The library's type to create for a code; false when the code cannot be created this way (link
// and pop-up are made by hand, others not at all).
bool MuAnnotCreatableType(int code, enum pdf_annot_type* type);
// Types the library keeps its own annotation object for (everything but links and pop-ups).
bool MuAnnotIsTracked(int code);

// The library's annotation objects of a page (form fields not included) in the page's /Annots
// order, which is the order they draw in. The library appends an annotation put back on the page
// to the end of its own list whatever its place. Throws mu::Error on library failure; called
// outside mu::Call (it holds lists, which a jump out of the library would leave behind).
std::vector<pdf_annot*> MuAnnotsInPageOrder(fz_context* ctx, pdf_page* page);
// Runs a page's annotations in that order for viewing; the same throws, and outside mu::Call too.
void MuRunAnnotsInPageOrder(fz_context* ctx, pdf_page* page, fz_device* dev, fz_matrix ctm, fz_cookie* cookie);
