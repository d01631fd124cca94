#include "annot/AnnotSelection.h"

#include "annot/AnnotClipboard.h"
#include "annot/AnnotNames.h"
#include "annot/AnnotSelItem.h"
#include "annot/AnnotUndo.h"
#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/NudgeKeys.h"
#include "docview/PDFViewSite.h"
#include "engine/EngineHandles.h"
#include "engine/EngineXml.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr float kPasteStep = 4.0f;
constexpr int kRefreshMargin = 10;

struct PasteOffset {
    float dx = kPasteStep;
    float dy = kPasteStep;
};

PasteOffset& Offset()
{
    static PasteOffset offset;
    return offset;
}

struct SelectedAnnot {
    IPdfEngineAnnot* annot;
    CBrxEdtPage* page;
    ISelItem* entry;
};

// The selection's annotations, oldest entry first.
std::vector<SelectedAnnot> SelectedAnnots(IDocServices* doc)
{
    std::vector<SelectedAnnot> out;
    for (int i = 0; i < doc->GetSelectionCount(); ++i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        if (IPdfEngineAnnot* annot = AnnotOfEntry(entry))
            out.push_back({annot, entry->GetPage(), entry});
    }
    return out;
}

void ShowProtected() { AfxMessageBox(LoadLangString("VorelPDF", IDS_DOCUMENT_PROTECTED), MB_OK); }

float PageHeightOf(CBrxEdtPage* page)
{
    IPdfEnginePage* ep = page ? page->GetEnginePage() : nullptr;
    return ep ? ep->GetHeight() : 0;
}

} // namespace

bool CanAnnotate(IDocServices* doc)
{
    if (!doc || !doc->GetEngineDocument())
        return false;
    int modify = 0, assemble = 0, annotate = 0, fill = 0, copy = 0, extract = 0, modifyAnnotate = 0;
    doc->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &modifyAnnotate);
    return annotate != 0;
}

namespace {

// The replies to `annot` on its page, and the replies to those, each after its own replies.
void CollectReplies(IPdfEngineAnnotList* list, IPdfEngineAnnot* annot, std::vector<IPdfEngineAnnot*>* out)
{
    // Deepest first; an annotation already taken is not walked again, so a loop of replies ends.
    for (int i = 0; i < list->GetCount(); ++i) {
        IPdfEngineAnnot* reply = list->GetAt(i);
        if (!reply || reply == annot || reply->GetReplyTarget() != annot ||
            std::find(out->begin(), out->end(), reply) != out->end())
            continue;
        out->push_back(reply);
        const size_t at = out->size() - 1;
        CollectReplies(list, reply, out);
        std::rotate(out->begin() + long(at), out->begin() + long(at) + 1, out->end()); // after its own replies
    }
}

} // namespace

bool IsAnnotLocked(IPdfEngineAnnot* annot) { return annot && (annot->GetFlags() & kPdfAnnotFlagLocked); }

int CAnnotSelection::DeleteSelected(IDocServices* doc, ISelItem*)
{
    if (!doc || doc->GetSelectionCount() < 1)
        return 0;
    if (!CanAnnotate(doc)) {
        ShowProtected();
        return 0;
    }
    // A change: the recordings are called off before the first read of the selection.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    CUndoManager* undo = doc->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Delete Annots"), 1);
    CBrxEdtPage* lastPage = nullptr;
    // Newest first, so that undoing the group puts them back oldest first.
    for (int i = doc->GetSelectionCount() - 1; i >= 0; --i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        IPdfEngineAnnot* annot = AnnotOfEntry(entry);
        CBrxEdtPage* page = entry ? entry->GetPage() : nullptr;
        IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
        if (!annot || !list || IsAnnotLocked(annot))
            continue;
        if (list->IndexOf(annot) < 0) { // gone already, as a reply to another deleted note
            doc->RemoveFromSelection(entry);
            continue;
        }
        // The replies go with the note they answer, before it, so that undo puts the note back first.
        std::vector<IPdfEngineAnnot*> thread;
        CollectReplies(list, annot, &thread);
        thread.push_back(annot);
        for (IPdfEngineAnnot* gone : thread) {
            if (list->IndexOf(gone) < 0)
                continue; // a loop of replies named it twice
            IPdfEngineAnnot* popup = gone->GetPopup();
            if (IPDFViewSite* site = GetViewSite(page))
                site->NotifyAnnotRemoved(page, gone);
            undo->AddItem(NewAnnotItem<CAnnotDeleteUndo>(doc, page, gone));
            list->Remove(gone);
            if (popup)
                list->Remove(popup);
        }
        doc->RemoveFromSelection(entry);
        lastPage = page;
    }
    undo->EndGroup();
    if (!lastPage)
        return 0;
    doc->SetModified(TRUE);
    if (IPDFViewSite* site = GetViewSite(lastPage)) {
        site->Invalidate();
        site->RightPanelNotify(nullptr, nullptr, 1);
    }
    return 1;
}

int CAnnotSelection::CanCopy(IDocServices* doc, ISelItem*)
{
    if (!doc || doc->GetSelectionCount() < 1)
        return 0;
    QString owner;
    doc->GetSelectionItem(0)->GetOwnerName(owner);
    return owner == QLatin1String("Annot") ? 1 : 0;
}

int CAnnotSelection::Copy(IDocServices* doc, ISelItem*)
{
    if (!doc)
        return 0;
    // The user's copy reads every selected annotation whole: the recordings give the pages back.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    XmlRoot root(PDSDK_NewXmlElement(QString(), QStringLiteral("Annots")));
    if (!root)
        return 0;
    auto append = [&](IPdfEngineAnnot* annot, CBrxEdtPage* page) {
        XmlRoot element(annot->ToXml());
        IPdfEngineXmlElement* child = AppendElementCopy(root.get(), element.get());
        if (!child)
            return false;
        // Each annotation carries its own page, whatever page is current.
        if (IPdfEnginePage* ep = page ? page->GetEnginePage() : nullptr) {
            const int index = page->GetPageIndex();
            if (index >= 0)
                child->SetAttributeInt(QStringLiteral("PageIndex"), index);
            child->SetAttributeFloat(QStringLiteral("PageWidth"), ep->GetWidth());
            child->SetAttributeFloat(QStringLiteral("PageHeight"), ep->GetHeight());
        }
        return true;
    };
    for (const SelectedAnnot& s : SelectedAnnots(doc)) {
        if (!append(s.annot, s.page))
            continue;
        if (IPdfEngineAnnot* popup = s.annot->GetPopup())
            append(popup, s.page);
    }
    if (root->GetChildCount() == 0)
        return 0;
    if (!WriteAnnotClipboard(root.get()))
        return 0;
    Offset() = PasteOffset();
    return 1;
}

int CAnnotSelection::Cut(IDocServices* doc, ISelItem* entry)
{
    if (!CanAnnotate(doc)) {
        ShowProtected();
        return 0;
    }
    // Nothing goes unless it is safely on the clipboard.
    if (!Copy(doc, entry))
        return 0;
    return DeleteSelected(doc, entry);
}

int CAnnotSelection::CanPaste(IDocServices* doc) { return CanAnnotate(doc) ? 1 : 0; }

int CAnnotSelection::Paste(IDocServices* doc)
{
    if (!doc || !CanAnnotate(doc))
        return 0;
    AnnotClipContent content;
    if (!ReadAnnotClipboard(&content))
        return 0;
    // A change: the recordings are called off before the pasted annotations are made.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    int pageIndex = -1;
    CBrxEdtPage* page = doc->GetCurrentPage(&pageIndex);
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    IPdfEngineDocument* engineDoc = doc->GetEngineDocument();
    if (!list || !engineDoc)
        return 0;

    // Everything is made before anything changes, so that unusable data changes nothing.
    struct Made {
        EngineAnnotRef annot;
        EngineAnnotRef popup;
        float pageHeight;
    };
    auto make = [&](IPdfEngineXmlElement* element, int expectedType) {
        EngineAnnotRef annot(element ? PDSDK_NewAnnotFromXML(element, engineDoc) : nullptr);
        // The element's type must be what its dictionary holds.
        if (annot && annot->GetType() != expectedType)
            annot.reset();
        return annot;
    };
    std::vector<Made> made;
    for (const AnnotClipEntry& e : content.entries) {
        EngineAnnotRef annot = make(e.annot, e.annot->GetAttributeInt(QStringLiteral("Type")));
        if (!annot)
            continue;
        made.push_back({std::move(annot), make(e.popup, kPdfAnnotPopup), e.pageHeight});
    }
    if (made.empty())
        return 0;

    const float height = PageHeightOf(page);
    const PasteOffset offset = Offset();
    doc->ClearSelection();
    CUndoManager* undo = doc->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Paste Annots"), 1);
    // Placed on the page, the annotation belongs to the page's list; one not placed is given back
    // by its holder.
    auto place = [&](EngineAnnotRef& held, float dy) -> IPdfEngineAnnot* {
        if (!held || !list->Add(held.get()))
            return nullptr;
        IPdfEngineAnnot* annot = held.release();
        // A copy is a new annotation: it must not share its name with the original.
        annot->SetName(NewAnnotName());
        annot->Move(offset.dx, offset.dy + dy);
        return annot;
    };
    int pasted = 0;
    for (Made& m : made) {
        // Keep the distance from the top edge of the page.
        const float dy = m.pageHeight > 0 ? height - m.pageHeight : 0;
        IPdfEngineAnnot* annot = place(m.annot, dy);
        if (!annot)
            continue;
        if (IPdfEngineAnnot* popup = place(m.popup, dy))
            annot->SetPopup(popup);
        if (IPDFViewSite* site = GetViewSite(page))
            site->NotifyAnnotAdded(page, annot);
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(annot, page);
        doc->AddToSelection(&entry);
        undo->AddItem(NewAnnotItem<CAnnotAddUndo>(doc, page, annot));
        ++pasted;
    }
    undo->EndGroup();
    if (!pasted)
        return 0;
    Offset().dx += kPasteStep;
    Offset().dy -= kPasteStep;
    doc->SetModified(TRUE);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return 1;
}

int CAnnotSelection::OnKeyDown(IDocServices* doc, ISelItem* entry, UINT key, UINT)
{
    if (!doc)
        return 0;
    // Delete and the arrow keys change the selection's annotations: recordings called off first.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    if (key == VK_DELETE) {
        DeleteSelected(doc, entry);
        return 1;
    }
    float dx = 0, dy = 0;
    if (!NudgeOfKey(key, &dx, &dy))
        return 0;
    const std::vector<SelectedAnnot> selected = SelectedAnnots(doc);
    if (selected.empty())
        return 0;
    if (!CanAnnotate(doc)) {
        ShowProtected();
        return 1;
    }
    CUndoManager* undo = doc->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Move Annots"), 1);
    int moved = 0;
    for (const SelectedAnnot& s : selected) {
        if (!s.page || IsAnnotLocked(s.annot))
            continue;
        PdfRectF before;
        s.annot->GetRect(&before);
        // Recorded on the annotation's own page, whichever page is current.
        EngineRef<CAnnotMoveUndo> item(NewAnnotItem<CAnnotMoveUndo>(doc, s.page, s.annot));
        item->KeepBefore(s.annot);
        if (!s.annot->Move(dx, dy))
            continue;
        item->dx = dx;
        item->dy = dy;
        item->KeepAfter(s.annot);
        undo->AddItem(item.release());
        ++moved;
        PdfRectF after;
        s.annot->GetRect(&after);
        if (IPDFViewSite* site = GetViewSite(s.page)) {
            CRect area = s.page->PageToDevice(before);
            area.UnionRect(area, s.page->PageToDevice(after));
            area.InflateRect(kRefreshMargin, kRefreshMargin);
            site->InvalidateRect(area.left, area.top, area.right, area.bottom);
        }
    }
    undo->EndGroup();
    if (moved)
        doc->SetModified(TRUE);
    return moved ? 1 : 0;
}
