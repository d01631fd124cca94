#pragma once
// The "Base" view-event sink: finds the object under the pointer by asking the module sinks in a
// fixed order ("Annot", then "TextLink") and hands every event on an object to the sink named by
// the object's owner.

#include "app/ToolInterfaces.h"

class CBrxEdtAnnotLinkEventChain : public IViewEventSink {
public:
    explicit CBrxEdtAnnotLinkEventChain(IAppServices* host) : m_host(host) {}

    const char* GetName() const override { return "Base"; }
    void* HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName) override;
    int OnLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnOtherMouseEvent(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt) override;
    void OnEntryNoticeA(CBrxEdtPage* page, ISelItem* entry) override;
    void OnEntryNoticeB(CBrxEdtPage* page, ISelItem* entry) override;

private:
    // The sink registered under the entry's owner name, or null (also for this sink itself, so
    // an entry claiming to be "Base"'s cannot loop).
    IViewEventSink* OwnerSink(ISelItem* entry) const;
    // Hands one event on to the owner's sink; 0 (not handled) without one.
    template <class... Args>
    int Forward(int (IViewEventSink::*event)(CBrxEdtPage*, ISelItem*, Args...), CBrxEdtPage* page, ISelItem* entry,
                Args... args) const
    {
        IViewEventSink* s = OwnerSink(entry);
        return s ? (s->*event)(page, entry, args...) : 0;
    }

    IAppServices* m_host;
};
