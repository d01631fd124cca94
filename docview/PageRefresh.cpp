/*
 * Brings whatever shows a page up to date after its content changed. The engine page is
 * regenerated first, because the text page and the rendered picture are taken from it, and the
 * listeners are told last.
 */
#include "docview/PageRefresh.h"

#include "app/AppServicesImpl.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/PdfEngineViewer.h"

void RefreshChangedPage(CBrxEdtPage* page)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return;
    engine->Regenerate();
    page->ReloadTextPage();
    IPDFViewSite* site = GetViewSite(page);
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    // A page without a view still reaches the notice below.
    if (view && view->GetViewer())
        view->GetViewer()->InvalidatePage(page->GetPageIndex());
    if (site) {
        site->RefreshViewer();
        site->Invalidate();
    }
    // Other pictures of the page (the thumbnails) follow the same notice as a stamped page.
    if (CAppServices* hub = GetAppHub())
        hub->NotifyPagesStamped(page->GetDocServices(), {page->GetPageIndex()});
}
