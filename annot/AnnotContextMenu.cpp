// The right button on an annotation: the press selects it, the release opens the annotation menu
// and runs the chosen command on the selection.

#include "annot/AnnotHandlerBase.h"
#include "annot/AnnotSelItem.h"
#include "annot/panes/AnnotEditPane.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "platform/Menu.h"
#include "resources/ResourceIds.h"

int CAnnotHandlerBase::OnRButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint*)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !annot)
        return 0;
    ClosePane();
    IPDFViewSite* site = GetViewSite(page);
    if (site)
        site->RightPanelNotify(page, annot, 1);
    if (!page->IsSelected(annot)) {
        doc->ClearSelection();
        CAnnotSelItem entry(annot, page);
        entry.SetName(QString::fromLatin1(m_selName));
        doc->AddToSelection(&entry);
    }
    if (site)
        site->Invalidate();
    return 1;
}

int CAnnotHandlerBase::OnRButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    IPDFViewSite* site = GetViewSite(page);
    if (!doc || !annot || !point || !site)
        return 0;
    CMenu menu;
    CMenu* popup = menu.LoadMenu(IDR_ANNOT_CONTEXT) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return 1;
    CAnnotSelItem entry(annot, page);
    entry.SetName(QString::fromLatin1(m_selName));
    const auto enable = [&](UINT id, bool on) {
        popup->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    {
        // Read for the user's click, with the page's recordings called off; not while the menu is
        // open, which may be for long.
        const RecordingsCalledOff off(engine);
        enable(ID_ANNOT_OPEN_POPUP, annot->GetPopup() != nullptr);
        const bool editable = CanAnnotate(doc);
        enable(ID_ANNOT_PROPERTIES,
               editable && !IsAnnotLocked(annot) && CAnnotEditPane::PropertyPaneFor(annot->GetType()) != 0);
        enable(ID_ANNOT_COPY, CanCopy(doc, &entry) != 0);
        enable(ID_ANNOT_CUT, editable && !IsAnnotLocked(annot) && CanCut(doc, &entry) != 0);
        enable(ID_ANNOT_PASTE, editable && CanPaste(doc) != 0);
        enable(ID_ANNOT_DELETE, editable && !IsAnnotLocked(annot));
    }
    CPoint screen = *point;
    site->ClientToScreen(&screen);
    // No owner: the items' states are the ones set here, not the view's command handlers'.
    const UINT chosen = popup->TrackPopupMenu(TPM_RETURNCMD, screen.x, screen.y, nullptr);
    // The chosen command is the user's action: what it reads waits for no recording either.
    const RecordingsCalledOff off(engine);
    switch (chosen) {
    case ID_ANNOT_PROPERTIES:
        // The annotation's property pane, where the action bar would open at the click.
        OpenEditPane(page, annot, *point);
        if (CAnnotEditPane* bar = GetEditPane())
            bar->OnProperty();
        break;
    case ID_ANNOT_OPEN_POPUP:
        page->CreateNotePopup(annot, 1);
        break;
    case ID_ANNOT_COPY:
        Copy(doc, &entry);
        break;
    case ID_ANNOT_CUT:
        Cut(doc, &entry);
        break;
    case ID_ANNOT_PASTE:
        Paste(doc);
        break;
    case ID_ANNOT_DELETE:
        DeleteSelected(doc, &entry);
        break;
    default:
        break;
    }
    return 1;
}
