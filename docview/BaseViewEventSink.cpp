/*
 * Routes page view events to module sinks looked up by name through the host on each call, so no
 * sink pointer is held between events. HitTest goes by position and returns the first object a
 * sink reports, while the event methods go by an entry and its owner name. OwnerSink turns that
 * name back into a sink, whose result reaches the caller unchanged.
 */
#include "docview/BaseViewEventSink.h"

#include "app/AppServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PageHitItem.h"
#include "engine/PdfAnnot.h"

int CPageViewHitItem::GetKind() const
{
    // The owner name is the only sign here that m_object is an annotation, so the cast must stay
    // behind this test.
    if (m_object && m_owner.compare(QLatin1String("Annot"), Qt::CaseInsensitive) == 0)
        return static_cast<IPdfEngineAnnot*>(m_object)->GetType();
    return 0;
}

IViewEventSink* CBrxEdtAnnotLinkEventChain::OwnerSink(ISelItem* entry) const
{
    if (!entry || !m_host)
        return nullptr;
    QString owner;
    entry->GetOwnerName(owner);
    // The Latin-1 bytes live only until this statement ends, so the pointer serves for the lookup
    // alone.
    IViewEventSink* sink = m_host->FindViewEventSink(owner.toLatin1().constData());
    return sink == this ? nullptr : sink;
}

void* CBrxEdtAnnotLinkEventChain::HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName)
{
    if (!m_host)
        return nullptr;
    for (const char* name : {"Annot", "TextLink"}) {
        IViewEventSink* sink = m_host->FindViewEventSink(name);
        if (!sink || sink == this)
            continue;
        // The first hit ends the search, so an annotation over a text link wins.
        if (void* hit = sink->HitTest(page, pt, ownerName))
            return hit;
    }
    return nullptr;
}

int CBrxEdtAnnotLinkEventChain::OnLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnLButtonDown, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnLButtonUp, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnLButtonDblClk, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnMouseMove, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnRButtonDown, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnRButtonUp, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnOtherMouseEvent(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    return Forward(&IViewEventSink::OnOtherMouseEvent, page, entry, flags, pt);
}

int CBrxEdtAnnotLinkEventChain::OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt)
{
    // Args is deduced both from the method pointer and from the values passed, so delta must stay
    // a short: an int would not compile.
    return Forward(&IViewEventSink::OnMouseWheel, page, entry, flags, delta, pt);
}

void CBrxEdtAnnotLinkEventChain::OnEntryNoticeA(CBrxEdtPage* page, ISelItem* entry)
{
    if (IViewEventSink* s = OwnerSink(entry))
        s->OnEntryNoticeA(page, entry);
}

void CBrxEdtAnnotLinkEventChain::OnEntryNoticeB(CBrxEdtPage* page, ISelItem* entry)
{
    if (IViewEventSink* s = OwnerSink(entry))
        s->OnEntryNoticeB(page, entry);
}
