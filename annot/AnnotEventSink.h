#pragma once
// The "Annot" view-event sink: answers which annotation lies under a point and hands the page
// view's events on an annotation to its type's handler.

#include "app/ToolInterfaces.h"

class CAnnotHandler;

class CAnnotEventSink : public IViewEventSink {
public:
    explicit CAnnotEventSink(IAppServices* host) : m_host(host) {}

    const char* GetName() const override { return "Annot"; }
    // The topmost annotation under the point (the last in the list is drawn on top).
    void* HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName) override;
    int OnLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;
    int OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt) override;

private:
    CAnnotHandler* HandlerOf(ISelItem* entry) const;

    IAppServices* m_host;
};
