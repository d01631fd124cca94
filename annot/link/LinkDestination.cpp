#include "annot/link/LinkDestination.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotUndo.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/SetDestinationDlg.h"
#include "engine/PdfAnnot.h"

QPointer<CSetDestinationDlg> SetLinkDestinationLater(CBrxEdtPage* page, IPdfEngineAnnot* link)
{
    IPDFViewSite* site = page && link ? GetViewSite(page) : nullptr;
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (!view)
        return nullptr;
    const AnnotItemKey key = AnnotItemKeyOf(page, link);
    // The prompt lives inside the view, so the view outlives it.
    return CSetDestinationDlg::Open(view, [view, key](const PdfDestination& place) {
        CVorelPDFDoc* doc = view->GetDocument();
        CBrxEdtPage* now = doc ? doc->FindPageByEnginePage(key.pageHandle) : nullptr;
        IPdfEngineAnnotList* list = now ? now->GetAnnotList() : nullptr;
        IPdfEngineAnnot* target = list ? list->GetById(key.annotId) : nullptr;
        if (!target || list->IndexOf(target) < 0 || !target->SetDestination(place))
            return;
        target->SetDate(FormatPdfDateNow(), kPdfAnnotModDate);
        doc->SetModified(TRUE);
        view->Invalidate();
    });
}
