#pragma once
// The note pop-up windows of one page view, by annotation: created on demand, shown and hidden,
// written before saving, moved with the pages and dropped with their annotations.

#include "docview/NotePopupsLink.h"
#include "platform/WinTypes.h"

#include <QPointer>

#include <map>

class CBrxEdt_PDFView;
class CNotePopupWnd;
class CVorelPDFView;

class CNotePopups : public INotePopups {
public:
    explicit CNotePopups(CBrxEdt_PDFView* view) : m_view(view) {}
    ~CNotePopups() override;
    CNotePopups(const CNotePopups&) = delete;
    CNotePopups& operator=(const CNotePopups&) = delete;

    // A window is made only to be shown and only for an annotation with a pop-up annotation.
    int Show(CBrxEdtPage* page, IPdfEngineAnnot* annot, int show) override;
    CNotePopupWnd* Find(IPdfEngineAnnot* annot) const;
    void RefreshColour(IPdfEngineAnnot* annot) override;
    void SaveAll() override;
    void Destroy(IPdfEngineAnnot* annot) override;
    void DestroyAll() override;
    void UpdatePositions() override;

private:
    CBrxEdt_PDFView* m_view;
    std::map<IPdfEngineAnnot*, QPointer<CNotePopupWnd>> m_windows;
};

// Gives a document window's page view its note pop-ups; the set installed, null when the window
// has no page view.
CNotePopups* InstallNotePopups(CVorelPDFView& view);
