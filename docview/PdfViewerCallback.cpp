#include "docview/PdfViewerCallback.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfPage.h"

#include <chrono>

IPdfEngineDocument* CPDFViewerCallback::GetDocument()
{
    CVorelPDFDoc* doc = m_view->GetDocument();
    return doc ? doc->GetEngineDocument() : nullptr;
}

IPdfEnginePage* CPDFViewerCallback::GetPage(int index)
{
    if (index < 0 || index >= m_view->GetPageCount())
        return nullptr;
    CBrxEdtPage* page = m_view->GetPage(index);
    return page ? page->GetEnginePage() : nullptr;
}

int CPDFViewerCallback::LoadPage(int index)
{
    // The engine page is parsed when it is first drawn or read, on the viewer's workers: parsing it
    // here would wait on the document's lock while a worker records a heavy page.
    return index >= 0 && index < m_view->GetPageCount() ? 1 : 0;
}

std::uint32_t CPDFViewerCallback::GetTickCount()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CPDFViewerCallback::FillBackground(IPdfEngineBitmap* bitmap)
{
    if (bitmap)
        bitmap->Fill(0xE6E6E6);
}

void CPDFViewerCallback::DrawPageOverlay(IPdfEngineBitmap* target, int index)
{
    m_view->DrawPageOverlay(target, index);
}

void CPDFViewerCallback::OnPageLoaded(int index, int loaded) { m_view->OnPageLoaded(index, loaded); }

void CPDFViewerCallback::RequestRender() { m_view->StartRenderTimers(); }

void CPDFViewerCallback::CancelRender() { m_view->StopRenderTimer(); }

void CPDFViewerCallback::OnLayoutChanged(int) { m_view->OnViewerLayoutChanged(false); }

void CPDFViewerCallback::OnRedraw(int) { m_view->OnViewerLayoutChanged(true); }
