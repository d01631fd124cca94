#pragma once
// The note pop-up windows of one page view, by annotation: created on demand, shown and hidden,
// written before saving, moved with the pages and dropped with their annotations.

#include "platform/WinTypes.h"

#include <QPointer>

#include <map>

class CBrxEdt_PDFView;
class CBrxEdtPage;
class CNotePopupWnd;
class IPdfEngineAnnot;

class CNotePopups {
public:
    explicit CNotePopups(CBrxEdt_PDFView* view) : m_view(view) {}
    ~CNotePopups();
    CNotePopups(const CNotePopups&) = delete;
    CNotePopups& operator=(const CNotePopups&) = delete;

    // Shows (show 1, with the focus in its text) or hides the annotation's pop-up window. A window
    // is made only to be shown and only for an annotation with a pop-up annotation; 0 when there
    // is none.
    int Show(CBrxEdtPage* page, IPdfEngineAnnot* annot, int show);
    CNotePopupWnd* Find(IPdfEngineAnnot* annot) const;
    // Writes the text of every window whose text differs from its annotation's.
    void SaveAll();
    // Drops the window of an annotation (gone from its page), or all of them (the document was
    // read again, so the annotations are new objects).
    void Destroy(IPdfEngineAnnot* annot);
    void DestroyAll();
    // After scrolling or zooming: each window goes back to its place on its page.
    void UpdatePositions();

private:
    CBrxEdt_PDFView* m_view;
    std::map<IPdfEngineAnnot*, QPointer<CNotePopupWnd>> m_windows;
};
