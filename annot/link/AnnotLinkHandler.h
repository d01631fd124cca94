#pragma once
// The handler of link annotations ("Annot_Link"): a press selects the link, a release on it
// follows it, the right button offers Delete and Edit... Links have no handles of their own; they
// move only together with other selected annotations.

#include "annot/AnnotHandlerBase.h"

#include <QPointer>

class CSetDestinationDlg;

class CAnnotLinkHandler : public CAnnotHandlerBase {
public:
    explicit CAnnotLinkHandler(IAppServices* host);
    ~CAnnotLinkHandler() override;

    int HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle) override;
    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) override;
    int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonDblClk(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnMouseMove(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnRButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnRButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    void UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press, const CPoint* previous,
                    const CPoint* current, int first) override;
    void ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                   const CPoint* release) override;

    // The commands of the link's menu.
    void DeleteLink(CBrxEdtPage* page, IPdfEngineAnnot* annot);
    void EditLink(CBrxEdtPage* page, IPdfEngineAnnot* annot);

private:
    void SetLinkCursor(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point);

    bool m_pressed = false;
    CPoint m_press;
    QPointer<CSetDestinationDlg> m_destinationPrompt;
};
