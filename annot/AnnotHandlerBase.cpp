/*
 * Holds what the annotation handlers share: selecting on a press, starting drags, drawing through
 * the engine, and changing annotations with undo. PressToDrag selects, stores the drag part on the
 * page and leaves the pressed annotation as the document's cached object; TakesPart later reads
 * that object to decide who follows a handle. Each change runs in a fixed order: old state into an
 * undo item, engine change, new appearance, new state, then the item goes to the undo manager. The
 * setters also mark the document modified, while the two drag helpers leave that to their caller.
 */
#include "annot/AnnotHandlerBase.h"

#include "annot/AnnotDragParts.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotDocument.h"
#include "annot/AnnotSelItem.h"
#include "annot/AnnotSettings.h"
#include "annot/AnnotUndo.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PDFViewSite.h"
#include "engine/EngineHandles.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDevices.h"
#include "engine/PdfMatrix.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace {

// The page's other pictures (thumbnails, the comments list) follow a changed annotation.
void TellChanged(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    if (IPDFViewSite* site = GetViewSite(page))
        site->NotifyAnnotChanged(page, annot);
}

// The last step of a setter, called once the item holds both the old and the new state. The undo
// manager takes the item over, so it must not be used afterwards.
template <class Item> void Record(CBrxEdtPage* page, IPdfEngineAnnot* annot, Item* item)
{
    IDocServices* doc = page->GetDocServices();
    doc->GetUndoManager()->AddItem(item);
    doc->SetModified(TRUE);
    TellChanged(page, annot);
}

} // namespace

BOOL CAnnotHandlerBase::IsMine(void* annotation) const
{
    return annotation && static_cast<IPdfEngineAnnot*>(annotation)->GetType() == m_type;
}

int CAnnotHandlerBase::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    if (!page || !annot || !point)
        return 0;
    // The engine tests in page coordinates, so the view point is converted first.
    const PdfPointF p = page->DeviceToPage(*point);
    return annot->HitTest(p.x, p.y) ? 1 : 0;
}

bool CAnnotHandlerBase::IsEraserCurrent() const
{
    IPDFTool* tool = m_host ? m_host->GetCurrentTool() : nullptr;
    return tool && QString::fromLatin1(tool->GetName()).compare(QLatin1String("Eraser"), Qt::CaseInsensitive) == 0;
}

// Returns 1 for a handled press even when nothing can be dragged. The part stored on the page is
// then 0: after Ctrl took the annotation out of the selection, for a locked one, or when the point
// holds no part.
int CAnnotHandlerBase::PressToDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point,
                                   bool ctrlToggles)
{
    if (IsEraserCurrent() || !page || !annot || !page->GetDocServices())
        return 0;
    ClosePane();
    const bool selected = SelectOnPress(page, annot, flags, ctrlToggles);
    int handle = 0;
    if (selected && !IsAnnotLocked(annot))
        HitTestHandle(page, annot, point, &handle);
    else if (selected)
        page->GetDocServices()->SetCachedObject(nullptr); // locked: selectable, not draggable
    // Written on every handled press, so a part from an earlier drag can't carry over.
    page->SetDragPart(handle);
    ShowPressed(page, annot, selected);
    return 1;
}

// A move applies to any unlocked annotation it is asked for, but a handle only to the one that was
// pressed. With three rectangles selected and code 6 dragged on one of them, the other two get
// false here and keep their size.
bool CAnnotHandlerBase::TakesPart(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle)
{
    if (handle <= kDragNothing || IsAnnotLocked(annot))
        return false;
    if (handle == kDragMove)
        return true;
    IDocServices* doc = page->GetDocServices();
    ISelItem* anchor = doc ? doc->GetCachedObject() : nullptr;
    return anchor && anchor->GetObject() == annot;
}

bool CAnnotHandlerBase::MoveWithUndo(CBrxEdtPage* page, IPdfEngineAnnot* annot, float dx, float dy)
{
    IDocServices* doc = page->GetDocServices();
    // The reference frees the item if the engine refuses the move; release() hands it to the undo
    // manager only after success.
    EngineRef<CAnnotMoveUndo> item(NewAnnotItem<CAnnotMoveUndo>(doc, page, annot));
    item->KeepBefore(annot);
    if (!annot->Move(dx, dy))
        return false;
    item->dx = dx;
    item->dy = dy;
    item->KeepAfter(annot);
    doc->GetUndoManager()->AddItem(item.release());
    TellChanged(page, annot);
    return true;
}

bool CAnnotHandlerBase::ReshapeWithUndo(CBrxEdtPage* page, IPdfEngineAnnot* annot, const std::function<bool()>& reshape)
{
    IDocServices* doc = page->GetDocServices();
    EngineRef<CAnnotReshapeUndo> item(NewAnnotItem<CAnnotReshapeUndo>(doc, page, annot));
    // Must be taken before reshape() runs, since the callback overwrites the shape that undo
    // needs.
    item->oldShape = CaptureAnnotShape(annot);
    item->KeepBefore(annot);
    if (!reshape())
        return false;
    // The appearance is rebuilt before the new state is captured, so that KeepAfter sees the
    // finished annotation.
    annot->UpdateAppearance();
    item->newShape = CaptureAnnotShape(annot);
    item->KeepAfter(annot);
    doc->GetUndoManager()->AddItem(item.release());
    TellChanged(page, annot);
    return true;
}

// Measured in page points, so the same pixel distance may be a click when zoomed in and a drag
// when zoomed out. Each axis is tested alone: 0.9 across and 0.9 up is still a click.
bool CAnnotHandlerBase::IsClick(CBrxEdtPage* page, const CPoint* press, const CPoint* release)
{
    const PdfPointF from = page->DeviceToPage(*press);
    const PdfPointF to = page->DeviceToPage(*release);
    return std::fabs(to.x - from.x) < 1.0f && std::fabs(to.y - from.y) < 1.0f;
}

void CAnnotHandlerBase::ShowPressed(CBrxEdtPage* page, IPdfEngineAnnot* annot, bool selected)
{
    IPDFViewSite* site = GetViewSite(page);
    if (!site)
        return;
    site->RightPanelNotify(page, annot, 1);
    if (selected) {
        // Selecting may have cleared other annotations' frames anywhere in the view, so all of it
        // is repainted.
        site->Invalidate();
        return;
    }
    PdfRectF box;
    annot->GetRect(&box);
    CRect r = page->PageToDevice(box);
    // After a deselection only this annotation's frame has to go; ten pixels more on each side
    // take in handles that stick out of the box.
    r.InflateRect(10, 10);
    site->InvalidateRect(r.left, r.top, r.right, r.bottom);
}

void CAnnotHandlerBase::Refresh(CBrxEdtPage* page)
{
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
}

// Returns whether the annotation is selected afterwards. Ctrl on a selected one removes it and
// clears the cached object; otherwise it ends up selected and cached as the drag's anchor. A plain
// press on one that is already selected keeps the others, so that a group can be dragged together.
bool CAnnotHandlerBase::SelectOnPress(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, bool ctrlToggles)
{
    IDocServices* doc = page->GetDocServices();
    CAnnotSelItem entry(annot, page);
    // OnKeyDown compares this name with its own and ignores entries that carry another.
    entry.SetName(QString::fromLatin1(m_selName));
    const bool ctrl = ctrlToggles && (flags & MK_CONTROL) != 0;
    const bool wasSelected = page->IsSelected(annot) != 0;
    if (wasSelected && ctrl) {
        doc->RemoveFromSelection(&entry);
        doc->SetCachedObject(nullptr);
        return false;
    }
    if (!wasSelected) {
        // Ctrl adds to the selection, while a plain press on an unselected annotation replaces it.
        if (!ctrl && doc->GetSelectionCount() > 0)
            doc->ClearSelection();
        doc->AddToSelection(&entry);
    }
    doc->SetCachedObject(&entry);
    return true;
}

void CAnnotHandlerBase::DrawWithEngine(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    IPdfEnginePage* enginePage = page ? page->GetEnginePage() : nullptr;
    if (!annot || !enginePage || !dc)
        return;
    // The identity values are only a start: GetDisplayMatrix fills in the page's view
    // transformation before drawing.
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPdfEngineWindowsDevice> device(PDSDK_CreateWindowsDevice());
    if (!matrix || !device || !device->Attach(dc, 0, 0, 2))
        return;
    page->GetDisplayMatrix(matrix.get());
    annot->DrawToDevice(enginePage, device.get(), matrix.get(), 0, PdfRenderOptions{0, 0xFFFFFF, 0, 1});
}

COLORREF CAnnotHandlerBase::FrameColour(IPdfEngineAnnot* annot)
{
    std::uint32_t colour = 0x0000FF;
    if (!annot || !annot->GetColor(&colour))
        colour = 0x0000FF;
    // Flipping every other bit moves each channel by at least 86 steps, so the frame stands out
    // from the annotation's own colour. Red, 0x0000FF, becomes 0xAAAA55. The mask drops bits above
    // the three channels.
    return (colour ^ 0xAAAAAA) & 0xFFFFFF;
}

UINT CAnnotHandlerBase::CursorAt(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    int handle = 0;
    if (!page->IsSelected(annot) || IsAnnotLocked(annot) || !HitTestHandle(page, annot, point, &handle))
        return IDC_CURSOR_ARROW;
    // Handles get the arrow here because their meaning differs by shape; a handler with resize
    // handles overrides this to show their directions.
    return handle == kDragMove ? IDC_CURSOR_MOVE : IDC_CURSOR_ARROW;
}

int CAnnotHandlerBase::OnLButtonDblClk(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint*)
{
    if (!page || !annot)
        return 0;
    ClosePane();
    page->CreateNotePopup(annot, 1);
    return 1;
}

int CAnnotHandlerBase::OnMouseMove(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    // Returning 0 before the cursor is set leaves the eraser's cursor alone.
    if (IsEraserCurrent())
        return 0;
    if (page && annot && point)
        SetAnnotCursor(page, CursorAt(page, annot, point));
    return 1;
}

QColor CAnnotHandlerBase::FrameQColor(IPdfEngineAnnot* annot) { return ToQColor(FrameColour(annot)); }

int CAnnotHandlerBase::OnKeyDown(IDocServices* doc, ISelItem* entry, UINT key, UINT flags)
{
    if (!doc || !entry)
        return 0;
    QString name;
    entry->GetName(name);
    int index = -1;
    // The entry must carry this handler's selection name and the document must have a current
    // page; the index is fetched only because the call needs somewhere to put it.
    if (name.compare(QLatin1String(m_selName), Qt::CaseInsensitive) != 0 || !doc->GetCurrentPage(&index))
        return 0;
    ClosePane();
    return m_selection.OnKeyDown(doc, entry, key, flags);
}

void CAnnotHandlerBase::SetColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    // The null check can come after the line above because EngineDocumentOf accepts a null page.
    // All refusals come before the item is created, so none of them has to free it.
    if (!page || !annot || !IsShapeAnnotType(annot->GetType()) || IsAnnotLocked(annot))
        return;
    auto* item = NewAnnotItem<CAnnotColorUndo>(page->GetDocServices(), page, annot);
    item->type = annot->GetType();
    std::uint32_t old = 0;
    annot->GetColor(&old);
    item->oldColor = old;
    item->KeepBefore(annot);
    annot->SetColor(colour);
    annot->UpdateAppearance();
    item->newColor = colour;
    item->KeepAfter(annot);
    Record(page, annot, item);
    if (m_host)
        m_host->SetSetting(annot->GetType(), int(colour));
    Refresh(page);
}

void CAnnotHandlerBase::SetFillColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    if (!page || !annot || IsAnnotLocked(annot))
        return;
    const int t = annot->GetType();
    // Relies on the order of the type codes: square to polygon have an interior that is filled,
    // while notes and text markups take the colour as their own. Other types are refused.
    const bool interior = t >= kPdfAnnotSquare && t <= kPdfAnnotPolygon;
    const bool own = t == kPdfAnnotNote || (t >= kPdfAnnotHighlight && t <= kPdfAnnotCaret);
    if (!interior && !own)
        return;
    auto* item = NewAnnotItem<CAnnotFillColorUndo>(page->GetDocServices(), page, annot);
    item->type = t;
    std::uint32_t old = 0;
    // Kept before either branch, since both change the annotation.
    item->KeepBefore(annot);
    if (interior) {
        if (!annot->GetInteriorColor(&old))
            old = kNoAnnotFill; // undo takes the fill away again
        annot->SetInteriorColor(colour);
    } else {
        annot->GetColor(&old);
        annot->SetColor(colour);
    }
    item->oldColor = old;
    item->newColor = colour;
    annot->UpdateAppearance();
    item->KeepAfter(annot);
    Record(page, annot, item);
    if (m_host)
        m_host->SetSetting(t, int(colour));
    Refresh(page);
}

void CAnnotHandlerBase::SetBorderWidth(CBrxEdtPage* page, IPdfEngineAnnot* annot, float width)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    // A width that is not finite is refused because converting it to int below would be undefined.
    if (!page || !annot || !IsShapeAnnotType(annot->GetType()) || IsAnnotLocked(annot) || !std::isfinite(width))
        return;
    const int w = int(width);
    // Widths are whole numbers cut off, not rounded: 2.7 becomes 2, and on a line already 2 wide
    // nothing changes and no undo item is made.
    if (w == int(annot->GetBorderWidth()))
        return;
    auto* item = NewAnnotItem<CAnnotBorderWidthUndo>(page->GetDocServices(), page, annot);
    item->type = annot->GetType();
    item->oldWidth = int(annot->GetBorderWidth());
    item->newWidth = w;
    item->KeepBefore(annot);
    annot->SetBorderWidth(float(w));
    annot->UpdateAppearance();
    item->KeepAfter(annot);
    Record(page, annot, item);
    if (annot->GetType() == kPdfAnnotLine) {
        CAnnotSettings* settings = CAnnotSettings::Instance();
        // For lines the width is also saved in the annotation settings.
        settings->GetRecord(kPdfAnnotLine)->borderWidth = w;
        settings->Save(kPdfAnnotLine);
    }
    Refresh(page);
}

void CAnnotHandlerBase::SetLineEndings(CBrxEdtPage* page, IPdfEngineAnnot* annot, int start, int end)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    if (!page || !annot || IsAnnotLocked(annot))
        return;
    int oldStart = 0, oldEnd = 0;
    // An annotation that reports no line endings is left alone, which stands in for a check of its
    // type; unchanged styles make no undo item.
    if (!annot->GetLineEndings(&oldStart, &oldEnd) || (oldStart == start && oldEnd == end))
        return;
    // Held by a reference because SetLineEndings can still refuse after the item exists; the early
    // return then frees it.
    EngineRef<CAnnotLineEndingsUndo> kept(NewAnnotItem<CAnnotLineEndingsUndo>(page->GetDocServices(), page, annot));
    kept->KeepBefore(annot);
    if (!annot->SetLineEndings(start, end))
        return; // a style out of range
    annot->UpdateAppearance();
    kept->KeepAfter(annot);
    auto* item = kept.release();
    item->oldStart = oldStart;
    item->oldEnd = oldEnd;
    item->newStart = start;
    item->newEnd = end;
    Record(page, annot, item);
    CAnnotSettings* settings = CAnnotSettings::Instance();
    AnnotSettingRecord* record = settings->GetRecord(annot->GetType());
    record->lineStartStyle = start;
    record->lineEndStyle = end;
    settings->Save(annot->GetType());
    Refresh(page);
}

void CAnnotHandlerBase::SetOpacity(CBrxEdtPage* page, IPdfEngineAnnot* annot, float opacity)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    if (!page || !annot || IsAnnotLocked(annot) || !std::isfinite(opacity))
        return;
    // Values outside the range are pulled to its ends, so 1.7 is stored as 1.0.
    const float value = std::clamp(opacity, 0.0f, 1.0f);
    const float old = annot->GetOpacity();
    // Opacity is a float that may not come back exactly as set, so near equality counts as no
    // change: 0.5 to 0.5004 is skipped, 0.5 to 0.51 is applied.
    if (std::fabs(old - value) < 0.0005f)
        return;
    auto* item = NewAnnotItem<CAnnotOpacityUndo>(page->GetDocServices(), page, annot);
    item->oldOpacity = old;
    item->newOpacity = value;
    item->KeepBefore(annot);
    annot->SetOpacity(value);
    annot->UpdateAppearance();
    item->KeepAfter(annot);
    Record(page, annot, item);
    Refresh(page);
}
