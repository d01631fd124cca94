// The action bar of the annotation handlers: where it opens and when it goes away.

#include "annot/AnnotHandlerBase.h"
#include "annot/panes/AnnotEditPane.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/PdfAnnot.h"

namespace {

constexpr int kGap = 20;

// Beside the point: above it and to its right, below it when there is no room above, left of it
// when there is none on the right (view client pixels).
CPoint PlaceByPoint(CPoint p, CSize size, const CRect& view)
{
    int top = p.y - kGap - size.cy;
    if (top < 0)
        top = p.y + kGap;
    int left = p.x + kGap;
    if (left + size.cx > view.right)
        left = p.x - kGap - size.cx;
    return CPoint(left, top);
}

} // namespace

CAnnotHandlerBase::~CAnnotHandlerBase() { delete m_pane.data(); }

CAnnotEditPane* CAnnotHandlerBase::GetEditPane() const { return m_pane; }

void CAnnotHandlerBase::ClosePane()
{
    if (!m_pane)
        return;
    // The bar may be the one whose click or key led here: it goes once that is over.
    m_pane->hide();
    m_pane->deleteLater();
    m_pane = nullptr;
}

void CAnnotHandlerBase::OpenEditPane(CBrxEdtPage* page, IPdfEngineAnnot* annot, CPoint point, bool besideAnnot)
{
    ClosePane();
    IPDFViewSite* site = GetViewSite(page);
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (!view || !annot)
        return;
    auto* pane = new CAnnotEditPane(view);
    pane->SetAnnot(annot, page);
    pane->SetSelectionHandler(this);
    if (!pane->CreatePane()) {
        delete pane;
        return;
    }
    m_pane = pane;
    const CRect client(view->rect());
    const CSize size(pane->width(), pane->height());
    CPoint at = PlaceByPoint(point, size, client);
    if (besideAnnot) {
        // Centred beside the annotation, right of it or else left of it, when that fits.
        PdfRectF box;
        annot->GetRect(&box);
        const CRect a = page->PageToDevice(box);
        int x = a.right + 12;
        if (x + size.cx > client.right)
            x = a.left - 12 - size.cx;
        const int y = a.top + a.Height() / 2 - size.cy / 2;
        if (x >= 0 && x + size.cx <= client.right && y >= 0 && y + size.cy <= client.bottom)
            at = CPoint(x, y);
    }
    site->ClientToScreen(&at);
    pane->ShowAt(QPoint(at.x, at.y));
}

void CAnnotHandlerBase::OpenPaneAfterRelease(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point,
                                             bool besideAnnot)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    const int count = doc ? doc->GetSelectionCount() : 0;
    ISelItem* newest = count > 0 ? doc->GetSelectionItem(count - 1) : nullptr;
    if (newest && point && newest->GetObject() == annot)
        OpenEditPane(page, annot, *point, besideAnnot);
}
