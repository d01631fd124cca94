/*
 * Turns clicks on an already selected annotation of the tool's type into opening or closing its
 * pane, or into a double click for its handler. Hit test, double click and plain click share one
 * search of the document's selection, which yields both the annotation and the handler that does
 * the work. The one state kept between clicks is m_last, the time since the pane was opened.
 */
#include "annot/ShapeToolClick.h"

#include "annot/AnnotHandlerBase.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"

IPdfEngineAnnot* CShapeToolClick::SelectedAt(CBrxEdtPage* page, CPoint pt, CAnnotHandlerBase** handler) const
{
    IDocServices* doc = page && m_host ? page->GetDocServices() : nullptr;
    // A hover over a page being recorded finds nothing rather than wait; a click, which calls the
    // recordings off, always finds what it hits.
    const DocumentHeldIfFree held(doc ? doc->GetEngineDocument() : nullptr);
    if (!held)
        return nullptr;
    // Where selected shapes overlap, the first hit in selection order wins.
    for (int i = 0; i < doc->GetSelectionCount(); ++i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        QString owner;
        if (entry)
            entry->GetOwnerName(owner);
        auto* annot = entry && entry->GetPage() == page && owner == QLatin1String("Annot")
                          ? static_cast<IPdfEngineAnnot*>(entry->GetObject())
                          : nullptr;
        if (!annot || annot->GetType() != m_type)
            continue;
        auto* h = dynamic_cast<CAnnotHandlerBase*>(m_host->FindAnnotHandler(owner, annot));
        if (h && h->HitTest(page, annot, &pt)) {
            *handler = h;
            return annot;
        }
    }
    return nullptr;
}

void* CShapeToolClick::HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName)
{
    CAnnotHandlerBase* handler = nullptr;
    IPdfEngineAnnot* annot = SelectedAt(page, pt, &handler);
    if (annot && ownerName)
        *ownerName = QStringLiteral("Annot");
    return annot;
}

int CShapeToolClick::OnLButtonDblClk(CBrxEdtPage* page, ISelItem*, UINT flags, CPoint pt)
{
    CAnnotHandlerBase* handler = nullptr;
    IPdfEngineAnnot* annot = SelectedAt(page, pt, &handler);
    return annot ? handler->OnLButtonDblClk(page, annot, flags, &pt) : 0;
}

bool CShapeToolClick::OnClick(CBrxEdtPage* page, CPoint pt)
{
    CAnnotHandlerBase* handler = nullptr;
    IPdfEngineAnnot* annot = SelectedAt(page, pt, &handler);
    if (!annot)
        return false;
    // The second release of a quick double click takes the bar away again.
    if (m_secondClickCloses && m_last.isValid() && m_last.elapsed() < kToggleMs) {
        handler->ClosePane();
        // Without a running timer the next click opens again: clicks at 0, 200 and 400 ms open,
        // close and open the pane.
        m_last.invalidate();
    } else {
        handler->OpenEditPane(page, annot, pt);
        // Restarted at every opening, so the half second counts from the latest one.
        m_last.start();
    }
    return true;
}
