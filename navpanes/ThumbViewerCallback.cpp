#include "navpanes/ThumbViewerCallback.h"

#include "app/interfaces/IDocServices.h"
#include "engine/PdfBitmap.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/ThumbnailItem.h"

#include <chrono>

IPdfEngineDocument* CThumbViewerCallback::GetDocument()
{
    IDocServices* doc = m_view->GetDocServices();
    return doc ? doc->GetEngineDocument() : nullptr;
}

IPdfEnginePage* CThumbViewerCallback::GetPage(int index)
{
    CThumbnailItem* item = m_view->GetItem(index);
    return item ? item->GetPage() : nullptr;
}

int CThumbViewerCallback::LoadPage(int index)
{
    // The engine page is parsed on the viewer's workers when it is first drawn, as the page view's is: parsing it
    // here would wait on the document's lock while a worker records a heavy page.
    return m_view->GetItem(index) ? 1 : 0;
}

std::uint32_t CThumbViewerCallback::GetTickCount()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CThumbViewerCallback::FillBackground(IPdfEngineBitmap* bitmap)
{
    if (bitmap)
        bitmap->Fill(0xFFF5F7FA);
}

void CThumbViewerCallback::DrawPageOverlay(IPdfEngineBitmap* target, int index)
{
    m_view->DrawPageOverlay(target, index);
}

void CThumbViewerCallback::OnPageLoaded(int index, int loaded) { m_view->OnItemLoaded(index, loaded != 0); }

void CThumbViewerCallback::RequestRender() { m_view->RequestRender(); }

void CThumbViewerCallback::CancelRender() { m_view->CancelRender(); }

void CThumbViewerCallback::OnLayoutChanged(int) { m_view->OnViewerLayoutChanged(false); }

void CThumbViewerCallback::OnRedraw(int) { m_view->OnViewerLayoutChanged(true); }
