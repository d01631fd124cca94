#include "annot/AnnotEventSink.h"

#include "annot/AnnotDocument.h"
#include "annot/AnnotDragParts.h"

#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "engine/PdfAnnot.h"

void* CAnnotEventSink::HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName)
{
    IPdfEngineAnnotList* list = page && m_host ? page->GetAnnotList() : nullptr;
    if (!list)
        return nullptr;
    // A hover or a wheel over a page a worker records finds no annotation rather than waiting for
    // the document: every read of an annotation would wait. A click has the recordings called off.
    const DocumentHeldIfFree held(EngineDocumentOf(page));
    if (!held)
        return nullptr;
    // The handles of a selected annotation come first: they stick out of it, maybe over another.
    IDocServices* doc = page->GetDocServices();
    for (int i = doc ? doc->GetSelectionCount() - 1 : -1; i >= 0; --i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        auto* annot = entry && entry->GetPage() == page ? static_cast<IPdfEngineAnnot*>(entry->GetObject()) : nullptr;
        QString owner;
        if (entry)
            entry->GetOwnerName(owner);
        CAnnotHandler* handler = annot ? m_host->FindAnnotHandler(owner, annot) : nullptr;
        int handle = 0;
        if (handler && handler->HitTestHandle(page, annot, &pt, &handle) && handle >= kDragFirstHandle) {
            if (ownerName)
                *ownerName = QStringLiteral("Annot");
            return annot;
        }
    }
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        IPdfEngineAnnot* annot = list->GetAt(i);
        CAnnotHandler* handler = annot ? m_host->FindAnnotHandler(QStringLiteral("Annot"), annot) : nullptr;
        if (handler && handler->HitTest(page, annot, &pt)) {
            if (ownerName)
                *ownerName = QStringLiteral("Annot");
            return annot;
        }
    }
    return nullptr;
}

CAnnotHandler* CAnnotEventSink::HandlerOf(ISelItem* entry) const
{
    if (!entry || !m_host)
        return nullptr;
    QString owner;
    entry->GetOwnerName(owner);
    return m_host->FindAnnotHandler(owner, entry->GetObject());
}

#define VOREL_ANNOT_ROUTE(Name)                                                                                        \
    int CAnnotEventSink::Name(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)                               \
    {                                                                                                                  \
        CAnnotHandler* h = HandlerOf(entry);                                                                           \
        return h ? h->Name(page, static_cast<IPdfEngineAnnot*>(entry->GetObject()), flags, &pt) : 0;                   \
    }
VOREL_ANNOT_ROUTE(OnLButtonDown)
VOREL_ANNOT_ROUTE(OnLButtonUp)
VOREL_ANNOT_ROUTE(OnLButtonDblClk)
VOREL_ANNOT_ROUTE(OnRButtonDown)
VOREL_ANNOT_ROUTE(OnRButtonUp)
#undef VOREL_ANNOT_ROUTE

int CAnnotEventSink::OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    CAnnotHandler* h = HandlerOf(entry);
    if (!h)
        return 0;
    // The cursor over the annotation is read from it: while a worker records the page it stays as
    // it was, and the next move asks again.
    const DocumentHeldIfFree held(EngineDocumentOf(page));
    return held ? h->OnMouseMove(page, static_cast<IPdfEngineAnnot*>(entry->GetObject()), flags, &pt) : 1;
}

int CAnnotEventSink::OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt)
{
    CAnnotHandler* h = HandlerOf(entry);
    return h ? h->OnMouseWheel(page, static_cast<IPdfEngineAnnot*>(entry->GetObject()), flags, delta, &pt) : 0;
}
