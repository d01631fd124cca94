/*
 * Answers questions about one thumbnail by asking others each time: the page view for the engine
 * page, the thumbnails view's viewer for rectangles. The item itself stores no size or position,
 * only its index.
 */
#include "navpanes/ThumbnailItem.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PdfView.h"
#include "engine/PdfPage.h"
#include "navpanes/NavPageThumbnView.h"

IPdfEnginePage* CThumbnailItem::GetPage()
{
    // Looked up each time: the page view rebuilds its page objects when pages move, so a cached
    // pointer could outlive its page.
    const int index = Index();
    IDocServices* doc = GetDocServices();
    CBrxEdt_PDFView* pageView = m_view->GetPageView();
    // Without an engine document no page is handed out, even if the page view still has one.
    if (index < 0 || !doc || !doc->GetEngineDocument() || !pageView)
        return nullptr;
    CBrxEdtPage* page = pageView->GetPage(index);
    return page ? page->GetEnginePage() : nullptr;
}

IDocServices* CThumbnailItem::GetDocServices() { return m_view->GetDocServices(); }

void CThumbnailItem::GetPageSize(float* width, float* height)
{
    *width = *height = 0;
    if (IPdfEnginePage* page = GetPage()) {
        *width = page->GetWidth();
        *height = page->GetHeight();
    }
}

void CThumbnailItem::GetRect(CRect* rect, int which) const
{
    // Emptied first, so a caller gets an empty rectangle when there is no viewer or the index is
    // negative.
    rect->SetRectEmpty();
    IPdfEngineViewer* viewer = m_view->GetViewer();
    const int index = Index();
    if (!viewer || index < 0)
        return;
    if (which == 0)
        viewer->GetPageRect(index, rect, 0);
    else
        viewer->GetPageRect17(index, rect);
}
