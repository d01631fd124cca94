#pragma once
// What the page view needs of the note pop-up windows, which the annotations subsystem provides:
// the page view hands them the annotations to show, tells them when annotations go or the view
// moves, and has them write their text before a save. A view without them shows no pop-ups.

class CBrxEdtPage;
class IPdfEngineAnnot;

class INotePopups {
public:
    virtual ~INotePopups() = default;
    // Shows (show 1, with the focus in its text) or hides the annotation's pop-up window; 0 when
    // the annotation has none.
    virtual int Show(CBrxEdtPage* page, IPdfEngineAnnot* annot, int show) = 0;
    // The annotation changed (its colour, or its text by an undo): its window, if any, takes them
    // again.
    virtual void RefreshColour(IPdfEngineAnnot* annot) = 0;
    // Writes the text of every window whose text differs from its annotation's.
    virtual void SaveAll() = 0;
    // Drops the window of an annotation (gone from its page), or all of them (the annotations
    // were read again, so they are new objects).
    virtual void Destroy(IPdfEngineAnnot* annot) = 0;
    virtual void DestroyAll() = 0;
    // After scrolling or zooming: each window goes back to its place on its page.
    virtual void UpdatePositions() = 0;
};
