#pragma once
// A click (no drag) of the rectangle, ellipse or line tool on a selected annotation of the tool's
// own type: the annotation's action bar opens beside the click, as with the hand tool. With the
// box tools a second click within half a second puts it away again; the line tool opens it on
// every click. As the tool's view-event sink it keeps such an
// annotation selected when it is pressed (the press still reaches the tool, which may start a new
// shape there) and opens its note on a double click.

#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

#include <QElapsedTimer>

class CAnnotHandlerBase;
class CBrxEdtPage;
class IAppServices;
class IPdfEngineAnnot;

class CShapeToolClick : public IViewEventSink {
public:
    // secondClickCloses: a click within kToggleMs of the one that opened the bar takes it away.
    CShapeToolClick(int type, bool secondClickCloses) : m_type(type), m_secondClickCloses(secondClickCloses) {}
    void SetHost(IAppServices* host) { m_host = host; }

    // True when the click at pt (view pixels) was on a selected annotation of the tool's type.
    bool OnClick(CBrxEdtPage* page, CPoint pt);
    void Forget() { m_last.invalidate(); }

    const char* GetName() const override { return "Annot"; }
    void* HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName) override;
    int OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) override;

    static constexpr qint64 kToggleMs = 500;

private:
    // The selected annotation of the tool's type under pt, and its handler.
    IPdfEngineAnnot* SelectedAt(CBrxEdtPage* page, CPoint pt, CAnnotHandlerBase** handler) const;

    IAppServices* m_host = nullptr;
    int m_type;
    bool m_secondClickCloses;
    QElapsedTimer m_last; // since the release that opened the bar
};
