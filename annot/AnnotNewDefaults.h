#pragma once
// What every drawing tool gives a new annotation and does once it is drawn.

class IAppServices;
class IPdfEngineAnnot;
class CBrxEdtPage;

struct NewAnnotStamp {
    bool fill = false;            // rectangles and polygons take the stored fill colour
    bool modificationDate = true; // rectangles and polylines carry the creation date only
};

// Flags, colour (the colour chosen this run, else the stored one), fill, width, border effect,
// opacity, author, subject, a fresh name and the dates, from the type's stored defaults.
void StampNewAnnot(IAppServices* host, IPdfEngineAnnot* annot, const NewAnnotStamp& stamp);
// Marks the document modified, gives the annotation its pop-up, records the add on the
// annotation's own page, tells the page view and makes it the only selected entry.
// select false leaves the new annotation unselected (the pencil draws on without selecting).
void CompleteNewAnnot(CBrxEdtPage* page, IPdfEngineAnnot* annot, bool withPopup = true, bool select = true);
// What a drawing tool does when it becomes current or stops being current: the document's
// selection is emptied (and the current page repainted when it held entries).
void ClearToolSelection(IAppServices* host);
