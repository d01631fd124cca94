/*
 * Handles the mouse, menu and drag events of link annotations. A press changes the document's
 * selection and sets m_pressed; the release clears it and follows the link if Ctrl is up. The
 * right button makes the link the sole selection before its menu shows, and the delete command
 * relies on that by looking the link up there. Editing may leave a destination prompt open after
 * the dialog closes, and m_destinationPrompt tracks it so that a new prompt or the handler's end
 * can remove it.
 */
#include "annot/link/AnnotLinkHandler.h"

#include "annot/AnnotDragParts.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotSelItem.h"
#include "annot/link/LinkActivation.h"
#include "annot/link/LinkDestination.h"
#include "annot/link/LinkSettingDlg.h"
#include "annot/link/LinkSettings.h"
#include "app/AppServices.h"
#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/SetDestinationDlg.h"
#include "engine/PdfAnnot.h"
#include "platform/Menu.h"
#include "platform/MenuStates.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <QCursor>
#include <QPointer>
#include <cmath>

namespace {

// In page units, not pixels, as ApplyDrag compares it after DeviceToPage; how far the pointer must
// travel therefore depends on the zoom.
constexpr float kMinLinkDrag = 1.0f;

CAnnotSelItem LinkEntry(IPdfEngineAnnot* annot, CBrxEdtPage* page)
{
    CAnnotSelItem entry(annot, page);
    entry.SetName(QStringLiteral("Annot_Link"));
    return entry;
}

// Repaints the annotation's box grown by margin pixels. A null annotation or a negative margin
// repaints the whole view, which callers use when the changed area is not just this link's box.
void Repaint(CBrxEdtPage* page, IPdfEngineAnnot* annot, int margin)
{
    IPDFViewSite* site = GetViewSite(page);
    if (!site)
        return;
    if (!annot || margin < 0) {
        site->Invalidate();
        return;
    }
    PdfRectF box;
    annot->GetRect(&box);
    CRect r = page->PageToDevice(box);
    // PDF pages count y upward and views downward, so the edges can come back swapped; they are
    // put in order first, or InflateRect would shrink the box instead of growing it.
    r.NormalizeRect();
    r.InflateRect(margin, margin);
    site->InvalidateRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

CAnnotLinkHandler::CAnnotLinkHandler(IAppServices* host) : CAnnotHandlerBase(host, kPdfAnnotLink, "Annot_Link") {}

CAnnotLinkHandler::~CAnnotLinkHandler()
{
    // The QPointer turns null when the prompt is destroyed elsewhere, for instance with the view
    // it lives in, so it is not deleted twice.
    if (m_destinationPrompt)
        delete m_destinationPrompt.data();
}

int CAnnotLinkHandler::HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle)
{
    *handle = 0;
    // The handle stays 0 even on a hit: the whole box counts as one area, and the return value
    // alone tells whether the point is inside.
    return annot && annot->GetType() == kPdfAnnotLink && HitTest(page, annot, point) ? 1 : 0;
}

int CAnnotLinkHandler::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    if (!page || !annot || !point)
        return 0;
    PdfRectF box;
    if (!annot->GetRect(&box))
        return 0;
    CRect r = page->PageToDevice(box);
    r.NormalizeRect();
    // The right and bottom edges count as inside: a box from 10 to 50 is hit at x = 50 as well.
    return point->x >= r.left && point->x <= r.right && point->y >= r.top && point->y <= r.bottom ? 1 : 0;
}

void CAnnotLinkHandler::DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    DrawWithEngine(annot, page, dc);
}

void CAnnotLinkHandler::SetLinkCursor(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    CWnd* view = page ? page->GetViewWnd() : nullptr;
    // Move and release events can arrive with the pointer off the link; it then shows the closed
    // hand instead of the pointing one.
    if (view)
        view->setCursor(HitTest(page, annot, point) ? Qt::PointingHandCursor : Qt::ClosedHandCursor);
}

int CAnnotLinkHandler::OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (IsEraserCurrent() || !doc || !annot || !point)
        return 0;
    // Read before the selection changes below, since it decides between removing, adding and
    // leaving the link as it is.
    const bool wasSelected = page->IsSelected(annot) != 0;
    m_pressed = true;
    m_press = *point;
    SetLinkCursor(page, annot, point);
    if (IPDFViewSite* site = GetViewSite(page))
        site->RightPanelNotify(page, annot, 1);
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const CAnnotSelItem entry = LinkEntry(annot, page);
    // A press on a link selects it but starts no drag of its own.
    if (wasSelected && ctrl) {
        // Ctrl on a selected link takes just that link out of the selection. Nothing else changes
        // its look, so repainting its box with 10 pixels around it is enough.
        doc->RemoveFromSelection(&entry);
        Repaint(page, annot, 10);
        return 1;
    }
    // A link that is already selected, pressed without Ctrl, leaves the selection untouched, so a
    // group stays together for a common move.
    if (!wasSelected) {
        if (!ctrl && doc->GetSelectionCount() > 0)
            doc->ClearSelection();
        doc->AddToSelection(&entry);
    }
    // Clearing the selection may have changed annotations elsewhere in the view, so the link's own
    // box would not be enough.
    Repaint(page, nullptr, -1);
    return 1;
}

int CAnnotLinkHandler::OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
{
    if (IsEraserCurrent())
        return 0;
    // The flag is copied and cleared before FollowLink, which may run a modal question; events
    // arriving meanwhile find no press pending.
    const bool pressed = m_pressed;
    m_pressed = false;
    m_press = CPoint();
    // A release follows the link only after a press on a link; Ctrl makes the press a selection.
    if (pressed && !(flags & MK_CONTROL))
        FollowLink(m_host, page, annot);
    if (point)
        SetLinkCursor(page, annot, point);
    return 1;
}

int CAnnotLinkHandler::OnLButtonDblClk(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint*)
{
    if (IPDFViewSite* site = GetViewSite(page))
        site->RightPanelNotify(page, annot, 1);
    return 1;
}

int CAnnotLinkHandler::OnMouseMove(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    if (point)
        SetLinkCursor(page, annot, point);
    return 1;
}

int CAnnotLinkHandler::OnRButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint*)
{
    if (IPDFViewSite* site = GetViewSite(page))
        site->RightPanelNotify(page, annot, 1);
    // Zero leaves the press unclaimed; the menu opens at the release, in OnRButtonUp.
    return 0;
}

int CAnnotLinkHandler::OnRButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    IPDFViewSite* site = GetViewSite(page);
    if (!doc || !annot || !point || !site)
        return 0;
    // The link becomes the sole selection, whatever was selected before; DeleteLink needs it there
    // to find its entry.
    doc->ClearSelection();
    const CAnnotSelItem entry = LinkEntry(annot, page);
    doc->AddToSelection(&entry);
    site->Invalidate();
    // ClientToScreen converts in place, so it works on a copy and the caller's point stays in view
    // pixels.
    CPoint screen = *point;
    site->ClientToScreen(&screen);
    CMenu menu;
    if (!menu.LoadMenu(IDR_LINK_ANNOT))
        return 1;
    TranslateMenu("VorelPDF", &menu, IDR_LINK_ANNOT);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 1;
    // Changing a link needs the annotate right; the menu says so before anything is chosen.
    CMenuStates states(page->GetViewWnd());
    const bool mayChange = CanAnnotate(doc) && !IsAnnotLocked(annot);
    states.enabled[ID_LINK_DELETE] = mayChange;
    states.enabled[ID_LINK_EDIT] = mayChange;
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it; a dismissed
    // menu returns 0, which matches neither branch.
    const UINT chosen = popup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, &states);
    if (chosen == ID_LINK_DELETE)
        DeleteLink(page, annot);
    else if (chosen == ID_LINK_EDIT)
        EditLink(page, annot);
    // The menu was this handler's: the view shows none of its own.
    return 1;
}

// Deletes through the link's selection entry, so a link that is not selected stays. The loop ends
// at the first match, because the deletion may change the list it walks.
void CAnnotLinkHandler::DeleteLink(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc)
        return;
    for (int i = 0; i < doc->GetSelectionCount(); ++i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        if (entry && AnnotOfEntry(entry) == annot) {
            // Marks the document modified itself, and only when the link went.
            m_selection.DeleteSelected(doc, entry);
            return;
        }
    }
}

void CAnnotLinkHandler::EditLink(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !annot || !CanAnnotate(doc) || IsAnnotLocked(annot))
        return;
    CBrxEdt_LinkSettingDlg dlg;
    dlg.m_settings = ReadLinkSettings(annot);
    // The copy keeps the state from before the dialog, for ApplyLinkSettings to set against the
    // edited one.
    const LinkSettings before = dlg.m_settings;
    if (dlg.DoModal() != IDOK)
        return;
    const LinkSettings& after = dlg.m_settings;
    // The date, the modified flag and the repaint depend on this result, so a dialog confirmed
    // without effect does not mark the document as changed.
    if (ApplyLinkSettings(annot, &before, after)) {
        annot->SetDate(FormatPdfDateNow(), kPdfAnnotModDate);
        doc->SetModified(TRUE);
        Repaint(page, nullptr, -1);
    }
    // The page view is picked in a separate prompt once this dialog is gone. An earlier prompt is
    // deleted first, so this handler has at most one open. No creation record is passed, so
    // cancelling the prompt keeps the existing link.
    if (after.action == LinkAction::PageView) {
        if (m_destinationPrompt)
            delete m_destinationPrompt.data();
        m_destinationPrompt = SetLinkDestinationLater(page, annot);
    }
}

void CAnnotLinkHandler::UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot*, int handle, const CPoint*, const CPoint*,
                                   const CPoint*, int)
{
    // The other selected annotations move along, possibly far from this link, so the whole view is
    // repainted.
    if (handle == kDragMove)
        Repaint(page, nullptr, -1);
}

void CAnnotLinkHandler::ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                  const CPoint* release)
{
    // A link moves with the other selected annotations; it has no handles to reshape it by.
    if (!page || !annot || !press || !release || handle != kDragMove || !TakesPart(page, annot, handle))
        return;
    const PdfPointF from = page->DeviceToPage(*press);
    const PdfPointF to = page->DeviceToPage(*release);
    // Dropped only when both directions fall short: a move of 0.5 by 0.9 is ignored, one of 0.5 by
    // 3 is carried out.
    if (std::fabs(to.x - from.x) < kMinLinkDrag && std::fabs(to.y - from.y) < kMinLinkDrag)
        return;
    if (!MoveWithUndo(page, annot, to.x - from.x, to.y - from.y))
        return;
    // Reached only after MoveWithUndo reports success, so a refused move leaves the modified flag
    // alone.
    page->GetDocServices()->SetModified(TRUE);
    Repaint(page, nullptr, -1);
}
