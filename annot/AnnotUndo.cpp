/*
 * Carries out undo and redo of annotation changes. An item stores a page index, a page handle and
 * annotation ids, and looks the live objects up again through FindPage, FindList and FindAnnot
 * each time it runs. Change items restore the state kept by KeepBefore or KeepAfter through
 * PutBack, and those with fields of their own fall back on Apply or MoveBy when none was kept. Add
 * and delete items take the annotation and its pop-up out of the page's list and reinsert them by
 * id. KeepBefore has to run before the change, KeepAfter once it is done.
 */
#include "annot/AnnotUndo.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotSelItem.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfPage.h"

#include <algorithm>

// Without a page the index stays -1 and the handle null, which FindPage later takes as not found.
// Positions are -1 when the page has no list.
AnnotItemKey AnnotItemKeyOf(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    AnnotItemKey k;
    if (page) {
        k.pageIndex = page->GetPageIndex();
        if (IPdfEnginePage* ep = page->GetEnginePage())
            k.pageHandle = ep->GetHandle();
    }
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    if (annot) {
        k.annotId = annot->GetId();
        k.annotPos = list ? list->IndexOf(annot) : -1;
        if (IPdfEngineAnnot* popup = annot->GetPopup()) {
            k.popupId = popup->GetId();
            k.popupPos = list ? list->IndexOf(popup) : -1;
        }
    }
    return k;
}

CBrxEdtPage* CAnnotUndoItem::FindPage() const
{
    if (!m_doc || !m_pageHandle || m_annotId == 0)
        return nullptr;
    // The remembered index is only a first guess: after a page is inserted in front it names a
    // different page, and the handle comparison shows it.
    CBrxEdtPage* page = m_doc->GetPage(m_pageIndex);
    IPdfEnginePage* ep = page ? page->GetEnginePage() : nullptr;
    if (!ep || ep->GetHandle() != m_pageHandle) {
        // The page moved (or the index is gone): find it by its engine page.
        page = m_doc->FindPageByEnginePage(m_pageHandle);
        ep = page ? page->GetEnginePage() : nullptr;
    }
    return ep && ep->GetHandle() == m_pageHandle ? page : nullptr;
}

IPdfEngineAnnotList* CAnnotUndoItem::FindList(CBrxEdtPage** page) const
{
    *page = FindPage();
    return *page ? (*page)->GetAnnotList() : nullptr;
}

IPdfEngineAnnot* CAnnotUndoItem::FindAnnot(CBrxEdtPage** page) const
{
    IPdfEngineAnnotList* list = FindList(page);
    return list ? list->GetById(m_annotId) : nullptr;
}

void CAnnotUndoItem::Refresh(CBrxEdtPage* page)
{
    if (IPDFViewSite* site = GetViewSite(page)) {
        site->NotifyAnnotChanged(page, nullptr);
        site->Invalidate();
    }
}

void CAnnotUndoItem::RemoveFromPage()
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnotList* list = FindList(&page);
    if (!list) {
        Refresh(page);
        return;
    }
    IPdfEngineAnnot* annot = list->GetById(m_annotId);
    if (annot) {
        IPdfEngineAnnot* popup = m_popupId ? list->GetById(m_popupId) : nullptr;
        // Both places are read before either removal, because taking one entry out shifts those
        // behind it. They replace the recorded ones, which later edits may have made stale.
        SetListPositions(list->IndexOf(annot), popup ? list->IndexOf(popup) : -1);
        // Entries must not outlive the annotation's place on the page.
        m_doc->ClearSelection();
        m_doc->SetCachedObject(nullptr);
        if (IPDFViewSite* site = GetViewSite(page))
            site->NotifyAnnotRemoved(page, annot);
    }
    if (m_popupId)
        list->RemoveById(m_popupId);
    list->RemoveById(m_annotId);
    Refresh(page);
}

void CAnnotUndoItem::PutBackOnPage()
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnotList* list = FindList(&page);
    if (!list) {
        Refresh(page);
        return;
    }
    // Back where they stood, the lower place first so that the other one's place still holds.
    const int n = list->GetCount();
    // An annotation with no known place goes to the end of the list, and a pop-up with none goes
    // right after its annotation.
    const int annotAt = m_annotPos >= 0 ? m_annotPos : n;
    const int popupAt = m_popupPos >= 0 ? m_popupPos : annotAt + 1;
    // With the pop-up at 2 and the annotation at 5, the pop-up goes in first; the other way round,
    // its later insertion would push the annotation to 6.
    if (m_popupId && popupAt < annotAt) {
        list->ReinsertById(popupAt, m_popupId);
        list->ReinsertById(annotAt, m_annotId);
    } else {
        list->ReinsertById(annotAt, m_annotId);
        if (m_popupId)
            list->ReinsertById(popupAt, m_popupId);
    }
    IPdfEngineAnnot* annot = list->GetById(m_annotId);
    if (m_popupId) {
        IPdfEngineAnnot* popup = list->GetById(m_popupId);
        // Links to the pop-up do not survive a save while the pair is off the page.
        if (annot && popup && annot->GetPopup() != popup)
            annot->SetPopup(popup);
    }
    if (annot) {
        m_doc->ClearSelection();
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(annot, page);
        m_doc->AddToSelection(&entry);
        if (IPDFViewSite* site = GetViewSite(page))
            site->NotifyAnnotAdded(page, annot);
    }
    Refresh(page);
}

void StampModified(IPdfEngineAnnot* annot)
{
    if (annot)
        annot->SetDate(FormatPdfDateNow(), kPdfAnnotModDate);
}

void CAnnotUndoItem::KeepBefore(IPdfEngineAnnot* annot)
{
    if (annot)
        m_before.reset(annot->SaveState());
}

void CAnnotUndoItem::KeepAfter(IPdfEngineAnnot* annot)
{
    if (!annot)
        return;
    // The date goes in before the state is saved, so redo brings the new modification date back as
    // well.
    StampModified(annot);
    m_after.reset(annot->SaveState());
}

bool CAnnotUndoItem::PutBack(bool before)
{
    const EngineRef<IPdfEngineAnnotState>& state = before ? m_before : m_after;
    // Each direction is judged alone: with only the before state kept, undo restores it and redo
    // runs the item's own code.
    if (!state)
        return false;
    CBrxEdtPage* page = nullptr;
    if (IPdfEngineAnnot* annot = FindAnnot(&page)) {
        annot->RestoreState(state.get());
        page->RefreshNotePopupColor(annot);
    }
    Refresh(page);
    // True even when the annotation was not found: a kept state exists, so the item's own fields
    // are not applied instead.
    return true;
}

void CAnnotMoveUndo::MoveBy(float x, float y)
{
    if (x == 0 && y == 0)
        return;
    CBrxEdtPage* page = nullptr;
    if (IPdfEngineAnnot* annot = FindAnnot(&page))
        annot->Move(x, y);
    Refresh(page);
}

AnnotShape CaptureAnnotShape(IPdfEngineAnnot* annot)
{
    AnnotShape shape;
    if (!annot)
        return shape;
    const int n = annot->GetVertexCount();
    if (n <= 0)
        return shape;
    shape.points.resize(size_t(n));
    // Shrinks to the number GetVertices reports: 4 out of 5 leaves 4 points, and a negative result
    // leaves none.
    shape.points.resize(size_t(std::max(annot->GetVertices(shape.points.data(), n), 0)));
    if (annot->GetType() == kPdfAnnotInk) {
        // The first call, without a buffer, only asks for the number of strokes; the second fills
        // in the counts. Two strokes of 3 and 2 points give strokes {3, 2} beside 5 points.
        const int strokes = annot->GetStrokeCounts(nullptr, 0);
        shape.strokes.resize(size_t(std::max(strokes, 0)));
        if (strokes > 0)
            annot->GetStrokeCounts(shape.strokes.data(), strokes);
    }
    return shape;
}

bool ApplyAnnotShape(IPdfEngineAnnot* annot, const AnnotShape& shape)
{
    if (!annot || shape.IsEmpty())
        return false;
    int done;
    // SetInkStrokes needs the per-stroke counts to keep strokes apart; ink captured without counts
    // goes through SetPoints like the other types.
    if (annot->GetType() == kPdfAnnotInk && !shape.strokes.empty())
        done = annot->SetInkStrokes(shape.points.data(), shape.strokes.data(), int(shape.strokes.size()));
    else
        done = annot->SetPoints(shape.points.data(), int(shape.points.size()), 0);
    if (done)
        annot->UpdateAppearance();
    return done != 0;
}

void CAnnotReshapeUndo::Apply(const AnnotShape& shape)
{
    CBrxEdtPage* page = nullptr;
    if (!shape.IsEmpty())
        ApplyAnnotShape(FindAnnot(&page), shape);
    else
        FindPage();
    Refresh(page);
}

void CAnnotColorUndo::Apply(COLORREF colour)
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = FindAnnot(&page);
    if (annot && IsShapeAnnotType(annot->GetType())) {
        annot->SetColor(colour);
        annot->UpdateAppearance();
    }
    Refresh(page);
}

void CAnnotFillColorUndo::Apply(COLORREF colour)
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = FindAnnot(&page);
    if (annot) {
        const int t = annot->GetType();
        // Square to polygon take this colour as their interior, while notes and the range
        // highlight to caret take it as their main colour. Other types stay untouched and keep
        // their appearance. The ranges rely on the order of the type constants.
        bool changed = true;
        if (t >= kPdfAnnotSquare && t <= kPdfAnnotPolygon)
            annot->SetInteriorColor(colour);
        else if (t == kPdfAnnotNote || (t >= kPdfAnnotHighlight && t <= kPdfAnnotCaret))
            annot->SetColor(colour);
        else
            changed = false;
        if (changed)
            annot->UpdateAppearance();
    }
    Refresh(page);
}

void CAnnotLineEndingsUndo::Apply(int start, int end)
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = FindAnnot(&page);
    if (annot && annot->SetLineEndings(start, end))
        annot->UpdateAppearance();
    Refresh(page);
}

void CAnnotBorderWidthUndo::Apply(int width)
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = FindAnnot(&page);
    if (annot && IsShapeAnnotType(annot->GetType())) {
        annot->SetBorderWidth(float(width));
        annot->UpdateAppearance();
    }
    Refresh(page);
}

void CAnnotOpacityUndo::Apply(float opacity)
{
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = FindAnnot(&page);
    if (annot) {
        // Opacity has no type check, unlike the colour and border width items.
        annot->SetOpacity(opacity);
        annot->UpdateAppearance();
    }
    Refresh(page);
}
