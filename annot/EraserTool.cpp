/*
 * Cuts ink away under the pointer while the button is down and turns the whole press into one undo
 * group. The press stores its page in m_page, moves over that page go through Erase, and Erase
 * keeps in m_before the shape an ink had before its first touch. EndStroke pairs those shapes with
 * the present ones, records them and removes inks that have no strokes left. It runs at the
 * release, but also at the next press and when the tool is put away, so a stroke whose release
 * never arrived is still recorded.
 */
#include "annot/EraserTool.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotDocument.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "annot/AnnotUndo.h"
#include "app/AppServices.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "resources/ResourceIds.h"

#include <algorithm>

CEraserTool::~CEraserTool() = default;

int CEraserTool::Activate(int)
{
    ClearToolSelection(m_host);
    return 1;
}

void CEraserTool::Deactivate(IPDFTool*)
{
    EndStroke();
    ClearToolSelection(m_host);
}

int CEraserTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    EndStroke();
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !CanAnnotate(doc))
        return 0;
    m_page = page;
    Erase(page, pt);
    return 1;
}

int CEraserTool::OnMouseMove(CBrxEdtPage* page, UINT, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_ERASER);
    // m_page is set only between a press and EndStroke, so plain hovering just changes the cursor,
    // and moves over another page erase nothing there.
    if (m_page && page == m_page)
        Erase(page, pt);
    return 1;
}

int CEraserTool::OnLButtonUp(CBrxEdtPage*, UINT, CPoint)
{
    EndStroke();
    return 1;
}

void CEraserTool::Erase(CBrxEdtPage* page, CPoint pt)
{
    // Every step of the stroke may change the page: its recordings are called off before its reads.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    IPdfEngineAnnotList* list = page->GetAnnotList();
    if (!list || list->GetCount() <= 0)
        return;
    // A pointer at (100, 50) gives the pixels 90 to 110 across and 40 to 60 down.
    const PdfRectF square =
        page->DeviceToPage(CRect(pt.x - kHalfSide, pt.y - kHalfSide, pt.x + kHalfSide, pt.y + kHalfSide));
    // The conversion to page coordinates can swap top and bottom, so the edges are sorted before
    // they are used for hit tests and cutting.
    const PdfRectF box{std::min(square.left, square.right), std::min(square.bottom, square.top),
                       std::max(square.left, square.right), std::max(square.bottom, square.top)};
    bool erased = false;
    for (int i = 0; i < list->GetCount(); ++i) {
        IPdfEngineAnnot* annot = list->GetAt(i);
        if (!annot || annot->GetType() != kPdfAnnotInk || IsAnnotLocked(annot) || !annot->HitsInkRect(box))
            continue;
        // The shape before the stroke first touched it is what one undo brings back.
        if (m_before.find(annot) == m_before.end())
            m_before.emplace(annot, CaptureAnnotShape(annot));
        if (annot->EraseInkRect(box))
            erased = true;
    }
    if (!erased)
        return;
    page->GetDocServices()->SetModified(TRUE);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
}

void CEraserTool::EndStroke()
{
    // The members are emptied before anything is recorded, so a second call finds no page and no
    // shapes and cannot record the stroke twice.
    CBrxEdtPage* page = m_page;
    auto before = std::move(m_before);
    m_before.clear();
    m_page = nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    if (!doc || !list || before.empty())
        return;
    CUndoManager* undo = doc->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Erase Ink"), 1);
    IPDFViewSite* site = GetViewSite(page);
    for (auto& [annot, shape] : before) {
        auto* item = NewAnnotItem<CAnnotReshapeUndo>(doc, page, annot);
        item->oldShape = std::move(shape);
        item->newShape = CaptureAnnotShape(annot);
        const bool empty = item->newShape.strokes.empty();
        if (!empty)
            annot->UpdateAppearance();
        undo->AddItem(item);
        if (!empty)
            continue;
        // Nothing is left of it: it goes from the page like a deleted annotation.
        if (site)
            site->NotifyAnnotRemoved(page, annot);
        // The pop-up is looked up and the delete record made while the annotation is still in the
        // list; the pop-up then leaves with its ink.
        IPdfEngineAnnot* popup = annot->GetPopup();
        undo->AddItem(NewAnnotItem<CAnnotDeleteUndo>(doc, page, annot));
        list->Remove(annot);
        if (popup)
            list->Remove(popup);
    }
    undo->EndGroup();
    doc->SetModified(TRUE);
    if (site)
        site->Invalidate();
}
