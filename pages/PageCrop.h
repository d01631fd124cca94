#pragma once
// Cropping pages: each listed page's crop box becomes its media box made smaller by four margins.

#include "app/interfaces/IDocServices.h"
#include "engine/EngineTypes.h"

class IPdfEnginePage;

struct CropMargins {
    float left = 0, right = 0, top = 0, bottom = 0; // points, inward from the media box
};

// The margins a page is cropped with now (its crop box against its media box, in the page's own
// unrotated space); all 0 when the page has no crop box of its own or is null.
CropMargins MarginsOfPage(IPdfEnginePage* page);

// The box the margins leave of a media box; empty when less than one point would remain either way.
PdfRectF InsetBox(const PdfRectF& media, const CropMargins& margins);
// Whether the margins leave at least one point of width and height on the media box.
bool MarginsFit(const PdfRectF& media, const CropMargins& margins);

// Sets the crop box of every listed page (0-based; pages outside the document are skipped) to its
// media box inset by the margins, with the page-box notices and one undo item. Pages the margins do
// not fit are left alone. Returns how many pages were cropped.
int CropPages(IDocServices* doc, const PageList& pages, const CropMargins& margins);
