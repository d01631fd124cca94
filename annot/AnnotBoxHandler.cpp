/*
 * Turns presses and drags on a rectangle-like annotation into moves and resizes, and draws its
 * selection frame. A press goes through PressToDrag, which selects the annotation and stores a
 * drag code on the page; UpdateDrag then only records a dashed preview rectangle in m_feedback,
 * and ApplyDrag makes the one real change. Both compute the outcome with DraggedRect, so the
 * preview and the result agree. Hit testing and painting share GetHandleSquares for the same
 * reason. Geometry is worked out in view pixels and converted to page points just before the
 * engine is changed.
 */
#include "annot/AnnotBoxHandler.h"

#include "annot/AnnotDragParts.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotUndo.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Drags shorter than this (page points) change nothing.
constexpr float kMinBoxDrag = 1.0f;

CRect ViewRectOf(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    PdfRectF r;
    annot->GetRect(&r);
    return page->PageToDevice(r);
}

} // namespace

// The order of the points is the order of the drag codes from kDragTopLeft to kDragTop; HitHandle,
// CursorAt and DraggedRect depend on it.
void CAnnotBoxHandler::GetHandleSquares(const CRect& r, CRect squares[8])
{
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const CPoint at[8] = {{r.left, r.top},     {r.left, my},  {r.left, r.bottom}, {mx, r.bottom},
                          {r.right, r.bottom}, {r.right, my}, {r.right, r.top},   {mx, r.top}};
    // Six pixels before the point and seven after make a square 13 wide with the point in its
    // middle: a corner at x = 100 gives 94 to 107.
    for (int i = 0; i < 8; ++i)
        squares[i] = CRect(at[i].x - 6, at[i].y - 6, at[i].x + 7, at[i].y + 7);
}

int CAnnotBoxHandler::HitHandle(const CRect& r, CPoint pt)
{
    CRect squares[8];
    GetHandleSquares(r, squares);
    // The array index plus 2 is the drag code: square 3, bottom middle, gives 5, kDragBottom. On a
    // box so small that squares overlap, the lowest code wins.
    for (int i = 0; i < 8; ++i)
        if (squares[i].PtInRect(pt))
            return kDragTopLeft + i;
    return 0;
}

// The result only says hit or no hit; callers must take the code from *handle. Handle 6 returns 1
// with *handle = 6, a press inside the box returns 1 with *handle = 1.
int CAnnotBoxHandler::HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle)
{
    *handle = 0;
    if (!page || !annot || !point)
        return 0;
    const CRect r = ViewRectOf(page, annot);
    if (const int h = Resizable() ? HitHandle(r, *point) : 0) {
        *handle = h;
        return 1;
    }
    *handle = r.PtInRect(*point) ? kDragMove : kDragNothing;
    return *handle;
}

int CAnnotBoxHandler::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    // Handle squares reach six pixels outside the annotation, where the base test can miss. They
    // count only while the annotation is selected, as that is when they are drawn.
    if (page && annot && point && Resizable() && page->IsSelected(annot) && HitHandle(ViewRectOf(page, annot), *point))
        return 1;
    return CAnnotHandlerBase::HitTest(page, annot, point);
}

UINT CAnnotBoxHandler::CursorAt(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    static constexpr UINT kHandleCursors[8] = {IDC_CURSOR_SIZE_F_DIAG, IDC_CURSOR_SIZE_HOR,    IDC_CURSOR_SIZE_B_DIAG,
                                               IDC_CURSOR_SIZE_VER,    IDC_CURSOR_SIZE_F_DIAG, IDC_CURSOR_SIZE_HOR,
                                               IDC_CURSOR_SIZE_B_DIAG, IDC_CURSOR_SIZE_VER};
    int handle = 0;
    // The table is indexed by code minus 2, so code 5 takes entry 3, the vertical cursor. Code 1
    // and misses fall through to the base, which picks the move cursor or the arrow.
    if (page->IsSelected(annot) && !IsAnnotLocked(annot) && HitTestHandle(page, annot, point, &handle) &&
        handle >= kDragTopLeft && handle <= kDragTop)
        return kHandleCursors[handle - kDragTopLeft];
    return CAnnotHandlerBase::CursorAt(page, annot, point);
}

void CAnnotBoxHandler::DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    // The annotation itself is painted first, selected or not, so that the frame and handles lie
    // on top of it.
    DrawWithEngine(annot, page, dc);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter || !page->IsSelected(annot))
        return;
    const QColor colour = FrameQColor(annot);
    const CRect r = ViewRectOf(page, annot);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
    if (Resizable()) {
        CRect squares[8];
        GetHandleSquares(r, squares);
        painter->setBrush(colour);
        // A one pixel pen paints one pixel more than the given width, so 12 here covers the same
        // 13 pixels that HitHandle tests.
        for (const CRect& s : squares)
            painter->drawRect(QRect(s.left, s.top, s.Width() - 1, s.Height() - 1));
    }
    // Several annotations can be dragged at once, each with its own preview frame under its
    // pointer.
    auto f = m_feedback.find(annot);
    if (f != m_feedback.end()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(colour, 1, Qt::DashLine));
        const CRect& d = f->second;
        // Normalised because a handle pulled past the opposite edge leaves left greater than right
        // or top greater than bottom.
        painter->drawRect(QRect(QPoint(d.left, d.top), QPoint(d.right, d.bottom)).normalized());
    }
    painter->restore();
}

int CAnnotBoxHandler::OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
{
    m_feedback.clear();
    return PressToDrag(page, annot, flags, point);
}

int CAnnotBoxHandler::OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    if (IsEraserCurrent())
        return 0;
    m_feedback.clear();
    OpenPaneAfterRelease(page, annot, point);
    return 1;
}

// A resize puts the grabbed edges at the pointer itself and ignores press. With r = (10, 10, 50,
// 40), code 6 and pt = (70, 60) the result is (10, 10, 70, 60). A move shifts by the distance from
// press. The result may be inverted, and callers deal with that.
CRect CAnnotBoxHandler::DraggedRect(const CRect& r, int handle, CPoint press, CPoint pt)
{
    CRect f = r;
    switch (handle) {
    case kDragMove:
        f.OffsetRect(pt.x - press.x, pt.y - press.y);
        break;
    case kDragTopLeft:
        f.left = pt.x;
        f.top = pt.y;
        break;
    case kDragLeft:
        f.left = pt.x;
        break;
    case kDragBottomLeft:
        f.left = pt.x;
        f.bottom = pt.y;
        break;
    case kDragBottom:
        f.bottom = pt.y;
        break;
    case kDragBottomRight:
        f.right = pt.x;
        f.bottom = pt.y;
        break;
    case kDragRight:
        f.right = pt.x;
        break;
    case kDragTopRight:
        f.right = pt.x;
        f.top = pt.y;
        break;
    case kDragTop:
        f.top = pt.y;
        break;
    default:
        break;
    }
    return f;
}

void CAnnotBoxHandler::UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                  const CPoint*, const CPoint* current, int)
{
    if (!page || !annot || !TakesPart(page, annot, handle))
        return;
    // Measured from the press against the annotation's stored rectangle, which stays as it was
    // until ApplyDrag, so steps don't add up rounding errors.
    m_feedback[annot] = DraggedRect(ViewRectOf(page, annot), handle, *press, *current);
    Refresh(page);
}

void CAnnotBoxHandler::ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                 const CPoint* release)
{
    // Dropped before any check, so that a refused or too short drag leaves no frame behind.
    m_feedback.erase(annot);
    if (!page || !annot || !TakesPart(page, annot, handle))
        return;
    if (IsClick(page, press, release))
        return;
    if (handle == kDragMove) {
        // Converting both points and subtracting gives the distance in page points, whatever the
        // page's zoom or rotation.
        const PdfPointF from = page->DeviceToPage(*press);
        const PdfPointF to = page->DeviceToPage(*release);
        if (!MoveWithUndo(page, annot, to.x - from.x, to.y - from.y))
            return;
    } else {
        const CRect r = DraggedRect(ViewRectOf(page, annot), handle, *press, *release);
        // Page y grows upwards and a handle may have crossed its opposite edge, so the corners are
        // put in order before the size is measured.
        const PdfRectF box = page->DeviceToPage(r).Normalised();
        // Written as a negated >= so that a NaN size is refused too.
        if (!(box.right - box.left >= kMinBoxDrag) || !(box.top - box.bottom >= kMinBoxDrag))
            return; // a rectangle without area would vanish
        if (!ReshapeWithUndo(page, annot, [&] { return ReshapeTo(annot, box); }))
            return;
    }
    // Needed here because MoveWithUndo and ReshapeWithUndo record the undo item but don't mark the
    // document as modified.
    page->GetDocServices()->SetModified(TRUE);
    Refresh(page);
}

// Called by ApplyDrag inside ReshapeWithUndo, which captures the shape around it and renews the
// appearance afterwards. The points are the lower left and upper right corners.
bool CAnnotBoxHandler::ReshapeTo(IPdfEngineAnnot* annot, const PdfRectF& box)
{
    const PdfPointF corners[2] = {{box.left, box.bottom}, {box.right, box.top}};
    return annot->SetPoints(corners, 2, 0) != 0;
}
