/*
 * Gives a link its destination through a prompt that stays open while the user moves about the
 * document. Since pages and links can disappear meanwhile, the callbacks keep a key and look the
 * link up again when they run. Accepting writes the destination; cancelling takes back a link made
 * just for this prompt.
 */
#include "annot/link/LinkDestination.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotUndo.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/SetDestinationDlg.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"

namespace {

IPdfEngineDocument* EngineDocumentOf(CBrxEdt_PDFView* view)
{
    CVorelPDFDoc* doc = view->GetDocument();
    return doc ? doc->GetEngineDocument() : nullptr;
}

// Filled from the top down, stopping at the first lookup that fails, so a non-null link means the
// other three are set too.
struct FoundLink {
    CVorelPDFDoc* doc = nullptr;
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnotList* list = nullptr;
    IPdfEngineAnnot* link = nullptr;
};

// The link as the document holds it now; no link when it or its page is gone.
FoundLink FindLink(CBrxEdt_PDFView* view, const AnnotItemKey& key)
{
    FoundLink found;
    found.doc = view->GetDocument();
    found.page = found.doc ? found.doc->FindPageByEnginePage(key.pageHandle) : nullptr;
    found.list = found.page ? found.page->GetAnnotList() : nullptr;
    IPdfEngineAnnot* link = found.list ? found.list->GetById(key.annotId) : nullptr;
    // An annotation that GetById finds but the page's list no longer holds counts as gone.
    found.link = link && found.list->IndexOf(link) >= 0 ? link : nullptr;
    return found;
}

void TakeBackNewLink(CBrxEdt_PDFView* view, const AnnotItemKey& key, const NewLinkRecord& made)
{
    // The user's cancel, a change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(view));
    const FoundLink found = FindLink(view, key);
    if (!found.link)
        return;
    CUndoManager* undo = found.doc->GetUndoManager();
    const int position = undo->GetPosition();
    // True when nothing was done or undone since the link was made. With 5 items and position 5,
    // item 4 must be the creation; after one more edit, item 5 is compared and differs.
    const bool makingIsLast =
        position > 0 && position == undo->GetCount() && undo->GetItem(position - 1) == made.creation;
    if (makingIsLast) {
        undo->Undo();
        // Without this, Redo would bring the cancelled link back.
        undo->TruncateRedo();
        found.doc->SetModified(made.modifiedBefore ? TRUE : FALSE);
    } else {
        if (IPDFViewSite* site = GetViewSite(found.page))
            site->NotifyAnnotRemoved(found.page, found.link);
        found.doc->ClearSelection();
        // Later edits must survive, so the removal becomes an undo step of its own. The view, the
        // selection and the undo item deal with the link before Remove, while it still exists.
        undo->AddItem(NewAnnotItem<CAnnotDeleteUndo>(found.doc, found.page, found.link));
        found.list->Remove(found.link);
        found.doc->SetModified(TRUE);
    }
    view->Invalidate();
}

} // namespace

// With a creation record, cancelling removes the new link; without one there is no cancel callback
// and the link stays as it was. Returns null when there is no view to hold the prompt.
QPointer<CSetDestinationDlg> SetLinkDestinationLater(CBrxEdtPage* page, IPdfEngineAnnot* link,
                                                     const NewLinkRecord* made)
{
    IPDFViewSite* site = page && link ? GetViewSite(page) : nullptr;
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (!view)
        return nullptr;
    const AnnotItemKey key = AnnotItemKeyOf(page, link);
    CSetDestinationDlg::CancelFn onCancel;
    if (made)
        onCancel = [view, key, record = *made] { TakeBackNewLink(view, key, record); };
    // The prompt lives inside the view, so the view outlives it.
    return CSetDestinationDlg::Open(
        view,
        [view, key](const PdfDestination& place) {
            const RecordingsCalledOff off(EngineDocumentOf(view)); // as at the cancel
            const FoundLink found = FindLink(view, key);
            // A link that is gone, or a destination the engine rejects, leaves the date and the
            // modified flag unchanged.
            if (!found.link || !found.link->SetDestination(place))
                return;
            found.link->SetDate(FormatPdfDateNow(), kPdfAnnotModDate);
            found.doc->SetModified(TRUE);
            view->Invalidate();
        },
        std::move(onCancel));
}
