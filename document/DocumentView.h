#pragma once
// What a document asks of a window that shows it. The window registers itself with its document
// (CVorelPDFDoc::AddView) and leaves before it goes, so the document reaches its pages and tells
// its windows of title changes without knowing the view classes.

#include "engine/EngineTypes.h"

class CBrxEdtPage;
class CWnd;

class IDocumentView {
public:
    // The window of the page view inside, or null while none is shown (the organiser).
    virtual CWnd* GetPageViewWnd() = 0;
    virtual int GetViewPageCount() = 0;
    virtual CBrxEdtPage* GetViewPage(int index) = 0;
    virtual CBrxEdtPage* FindViewPage(PdfPageHandle handle) = 0;
    // The current page's index; -1 without one.
    virtual int GetViewCurrentPage() = 0;
    // The document's title or modified mark changed.
    virtual void OnDocumentTitleChanged() = 0;
    // The document was saved under a new name: the window reads it again.
    virtual void OnDocumentReloaded() = 0;
    // The file was read again after a save in place: annotation objects made from the document
    // before answer nothing now; the pages and the place in them stay.
    virtual void OnDocumentReopened() = 0;
    // Text typed into the window's note pop-ups goes into its annotations.
    virtual void SaveNotePopups() {}

protected:
    ~IDocumentView() = default;
};
