#pragma once
// The pop-up annotation that goes with a new annotation.

class IPdfEngineAnnot;
class CBrxEdtPage;

// Makes the pop-up of `parent` on its page: a 360 x 200 pixel box at the right edge of the page,
// 32 pixels below the parent, print/no-zoom/no-rotate flags, a fresh name, the parent's dates and
// author, linked both ways. Null when the page has no annotation list or the engine refuses.
IPdfEngineAnnot* CreateAnnotPopup(IPdfEngineAnnot* parent, CBrxEdtPage* page);
