#pragma once
// The place-signature tool "PlaceSign". Armed with a stored signature, a preview follows the
// pointer and a click places the signature as page content with its top-left corner at the
// click. Otherwise a click selects a placed signature (never other content): eight handles
// resize it (Shift keeps the proportions), dragging inside moves it, Delete, the context menu
// and the action bar remove it, and the action bar's Copy places a duplicate. Every change marks
// the page and the document modified; none of them goes on the undo list.

#include "app/AppServices.h"
#include "app/ToolInterfaces.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"
#include "signatures/SignEditPane.h"
#include "signatures/SignListPane.h"

#include <QImage>
#include <QPointer>
#include <QString>

class IPdfEnginePage;
class IPdfEnginePageObject;
class IPdfEngineSigner;

class CPlaceSignTool : public IPDFTool, public IDocEventSink, public ISignatureFileSink {
public:
    static constexpr int kPreviewWidth = 180, kPreviewHeight = 80;

    CPlaceSignTool();

    // IPDFTool
    const char* GetName() const override { return "PlaceSign"; }
    void SetHost(IAppServices* host) override;
    void Release() override;
    int Activate(int flag) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    void Draw(CBrxEdtPage* page, CDC* dc) override;
    int OnKeyDown(UINT key, UINT flags) override;

    // IDocEventSink
    void OnDocumentActivated(IDocServices* doc) override;
    void OnDocumentClosing(IDocServices* doc) override;
    void OnBeforeSave(IDocServices* doc) override;

    // ISignatureFileSink: arms the tool with a stored signature (an empty path disarms it).
    void OnSignatureFileChosen(const QString& path) override;

    // The action bar's commands on the selected signature.
    void RemoveSelected();
    void CopySelected();

    bool IsArmed() const { return !m_strSignPath.isEmpty(); }
    // The selected signature and its page (found afresh: the view's pages are rebuilt when the
    // document is saved under another name or reloaded); null without a selection.
    IPdfEnginePageObject* GetSelection() const;
    CBrxEdtPage* GetSelectionPage() const;
    CSignEditPane* GetEditPane() const { return m_pEditPane; }

protected:
    ~CPlaceSignTool() override;

private:
    void LoadPreview();
    void DropSelection();
    void Select(CBrxEdtPage* page, IPdfEnginePageObject* object);
    bool IsSelectionPage(CBrxEdtPage* page) const;
    void InvalidateSelectionView() const;
    void Place(CBrxEdtPage* page, CPoint pt);
    // The selection's rectangle in view pixels of `page`; empty without a selection there. Asked by
    // the paint and the hover: from the bounds kept beside the document's lock.
    CRect SelectionRect(CBrxEdtPage* page) const;
    // The selected signature on `engine`, looked up under the document's lock as it comes.
    IPdfEnginePageObject* FindSelection(IPdfEnginePage* engine) const;
    // Reads the selection's bounds for SelectionRect, the document held or its recordings called off.
    void KeepSelectionBounds() const;
    IPdfEnginePageObject* SignatureAt(CBrxEdtPage* page, CPoint pt) const;
    void Changed(CBrxEdtPage* page);
    void ShowEditPane(CBrxEdtPage* page, CPoint pt);
    void HideEditPane();
    void UpdateCursor(CBrxEdtPage* page, int handle) const;

    IAppServices* m_pHost = nullptr;
    EngineRef<IPdfEngineSigner> m_pSigner;
    CPoint m_ptPress{0, 0};
    CPoint m_ptLast{0, 0};
    QString m_strSignPath;
    QImage m_preview;
    bool m_armedOnce = false;
    int m_nHandle = -1;
    // The selection by document, engine page and object id.
    IDocServices* m_pSelDoc = nullptr;
    PdfPageHandle m_selPage = nullptr;
    unsigned m_selId = 0;
    // The selection's bounds (page points) and the page's content edition they were read in.
    mutable bool m_selKept = false;
    mutable PdfRectF m_selBounds;
    mutable unsigned m_selEdition = 0;
    unsigned m_hotId = 0;
    // The view and page the preview follows the pointer over.
    QPointer<QWidget> m_previewView;
    PdfPageHandle m_previewPage = nullptr;
    CRect m_rcFeedback;
    QPointer<CSignListPane> m_pListPane;
    QPointer<CSignEditPane> m_pEditPane;
};
