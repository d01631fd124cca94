/*
 * Makes the property pane of one annotation type on demand and hangs it on the tool-pane button of
 * the tool that draws that type. Attach maps the type to a command and a template, builds the pane
 * if there is none and hands it to the host; Destroy undoes both steps. The pane is held in a
 * QPointer, so one deleted elsewhere reads as null and the next Attach builds another.
 */
#include "annot/panes/ToolPropertyPane.h"

#include "annot/panes/AnnotPropertyPane.h"
#include "app/AppServices.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/PdfAnnot.h"
#include "resources/ResourceIds.h"

CToolPropertyPane::CToolPropertyPane(int type) : m_type(type) {}

CToolPropertyPane::~CToolPropertyPane() { delete m_pane.data(); }

CAnnotPropertyPane* CToolPropertyPane::Get() const { return m_pane; }

UINT CToolPropertyPane::ToolCommandOf(int type)
{
    switch (type) {
    case kPdfAnnotNote:
        return ID_ANNOT_NOTE;
    case kPdfAnnotLine:
        return ID_ANNOT_LINE;
    case kPdfAnnotSquare:
        return ID_ANNOT_RECTANGLE;
    case kPdfAnnotCircle:
        return ID_ANNOT_ELLIPSE;
    case kPdfAnnotPolygon:
        return ID_ANNOT_POLYGON;
    case kPdfAnnotPolyline:
        return ID_ANNOT_POLYLINE;
    case kPdfAnnotInk:
        return ID_ANNOT_PENCIL;
    case kPdfAnnotHighlight:
        return ID_ANNOT_HIGHLIGHT;
    case kPdfAnnotUnderline:
        return ID_ANNOT_UNDERLINE;
    case kPdfAnnotSquiggly:
        return ID_ANNOT_SQUIGGLY;
    case kPdfAnnotStrikeOut:
        return ID_ANNOT_STRIKEOUT;
    case kPdfAnnotCaret:
        return ID_ANNOT_CARET;
    default:
        return 0;
    }
}

void CToolPropertyPane::Attach(IAppServices* host)
{
    const UINT command = ToolCommandOf(m_type);
    const UINT idd = CAnnotPropertyPane::TemplateFor(m_type);
    if (!host || !command || !idd)
        return;
    if (!m_pane) {
        // Keys typed over the pane go to the page view of the active document.
        IDocServices* doc = host->GetActiveDocument();
        int index = -1;
        IPDFViewSite* site = doc ? GetViewSite(doc->GetCurrentPage(&index)) : nullptr;
        // With no active document, or no view on its current page, the pane is made without an
        // owner.
        CAnnotPropertyPane* pane = NewAnnotPropertyPane(idd, site ? site->GetView() : nullptr);
        pane->SetAnnotType(m_type);
        pane->SetToolCommand(int(command));
        if (!pane->CreatePane()) {
            delete pane;
            return;
        }
        // Stored only once CreatePane has succeeded, so a failure leaves m_pane null and the next
        // Attach tries again.
        m_pane = pane;
    }
    host->SetToolButtonPopup(command, m_pane);
}

void CToolPropertyPane::Destroy(IAppServices* host)
{
    // The button lets go of the pane before it is hidden and queued for deletion.
    if (host)
        host->SetToolButtonPopup(ToolCommandOf(m_type), nullptr);
    if (m_pane) {
        m_pane->hide();
        m_pane->deleteLater();
        // deleteLater keeps the object until the event loop runs; without this reset an Attach in
        // between would hang the dying pane on the button.
        m_pane = nullptr;
    }
}
