/*
 * Filters out notifications for other documents, then passes the view the page index to show, or
 * only a box refresh when indices are unchanged.
 */
#pragma once
// The page view's document observer: after a page operation on its own document the view follows.

#include "app/Listeners.h"

class CBrxEdt_PDFView;

class CPdfViewDocObserver : public IPDFDocObserver {
public:
    explicit CPdfViewDocObserver(CBrxEdt_PDFView* view) : m_view(view) {}

    // Inserting 2 pages at index 3 moves current page 3 to 5; current page 2 stays.
    void OnAfterInsertPages(IDocServices* doc, int index, int count) override;
    void OnAfterDeletePages(IDocServices* doc, int first, int count) override;
    void OnAfterReplacePages(IDocServices* doc, int first, IPdfEngineDocument*, const std::vector<int>&) override;
    void OnAfterRotatePage(IDocServices* doc, int page, int) override;
    void OnAfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF*, const PdfRectF*) override;
    void OnAfterMovePages(IDocServices* doc, int destination, const std::vector<int>&) override;

private:
    // False for a null doc or while the view has no document.
    bool Mine(IDocServices* doc) const;
    CBrxEdt_PDFView* m_view;
};
