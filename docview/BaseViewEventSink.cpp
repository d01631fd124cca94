#include "docview/BaseViewEventSink.h"

#include "app/AppServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PageHitItem.h"
#include "engine/PdfAnnot.h"

int CPageViewHitItem::GetKind() const
{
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
        if (void* hit = sink->HitTest(page, pt, ownerName))
            return hit;
    }
    return nullptr;
}

int CBrxEdtAnnotLinkEventChain::OnLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnLButtonDown(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnLButtonUp(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnLButtonDblClk(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnMouseMove(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnRButtonDown(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnRButtonUp(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnOtherMouseEvent(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnOtherMouseEvent(page, entry, flags, pt) : 0;
}

int CBrxEdtAnnotLinkEventChain::OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt)
{
    IViewEventSink* s = OwnerSink(entry);
    return s ? s->OnMouseWheel(page, entry, flags, delta, pt) : 0;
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
