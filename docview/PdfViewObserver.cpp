#include "docview/PdfViewObserver.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"

bool CPdfViewDocObserver::Mine(IDocServices* doc) const
{
    return doc && m_view->GetDocument() && static_cast<IDocServices*>(m_view->GetDocument()) == doc;
}

void CPdfViewDocObserver::OnAfterInsertPages(IDocServices* doc, int index, int count)
{
    if (!Mine(doc))
        return;
    int current = m_view->GetCurrentPage();
    if (current >= index)
        current += count;
    m_view->OnPagesChanged(current);
}

void CPdfViewDocObserver::OnAfterDeletePages(IDocServices* doc, int first, int count)
{
    if (!Mine(doc))
        return;
    // A current page inside the deleted range moves to its start; one after it shifts back by the count.
    int current = m_view->GetCurrentPage();
    if (current >= first + count)
        current -= count;
    else if (current >= first)
        current = first;
    m_view->OnPagesChanged(current);
}

void CPdfViewDocObserver::OnAfterReplacePages(IDocServices* doc, int, IPdfEngineDocument*, const std::vector<int>&)
{
    if (Mine(doc))
        m_view->OnPagesChanged(m_view->GetCurrentPage());
}

void CPdfViewDocObserver::OnAfterRotatePage(IDocServices* doc, int index, int)
{
    if (!Mine(doc))
        return;
    // The rotated page is shown, and the change must be offered for saving on close.
    m_view->OnPagesChanged(index);
    doc->SetModified(1);
}

void CPdfViewDocObserver::OnAfterSetPageBoxes(IDocServices* doc, int, const PdfRectF*, const PdfRectF*)
{
    if (Mine(doc))
        m_view->OnPageBoxesChanged();
}

void CPdfViewDocObserver::OnAfterMovePages(IDocServices* doc, int, const std::vector<int>&)
{
    if (Mine(doc))
        m_view->OnPagesChanged(m_view->GetCurrentPage());
}
