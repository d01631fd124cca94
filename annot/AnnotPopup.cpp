#include "annot/AnnotPopup.h"

#include "annot/AnnotDocument.h"
#include "annot/AnnotNames.h"
#include "app/interfaces/BrxEdtPage.h"
#include "engine/PdfAnnot.h"

#include <algorithm>

namespace {

constexpr int kPopupWidth = 360;
constexpr int kPopupHeight = 200;
constexpr int kRightMargin = 20;
constexpr int kGapBelowParent = 32;

// Moves a box (page points) onto the page's bounds, shrinking it only where the page is smaller.
PdfRectF FitOnPage(const PdfRectF& box, const PdfRectF& bounds)
{
    const float w = std::min(box.right - box.left, bounds.right - bounds.left);
    const float h = std::min(box.top - box.bottom, bounds.top - bounds.bottom);
    const float left = std::clamp(box.left, bounds.left, bounds.right - w);
    const float bottom = std::clamp(box.bottom, bounds.bottom, bounds.top - h);
    return PdfRectF{left, bottom, left + w, bottom + h};
}

// The box in page points: through the page view when the page is shown, else at 1 point per pixel;
// below the parent, or above it where the page ends first, and always on the page.
PdfRectF PopupRect(IPdfEngineAnnot* parent, CBrxEdtPage* page)
{
    PdfRectF parentRect;
    parent->GetRect(&parentRect);
    parentRect = parentRect.Normalised();
    CRect pageDevice;
    page->GetDeviceRect(&pageDevice, 1);
    if (page->GetViewWnd() && !pageDevice.IsRectEmpty()) {
        const CRect parentDevice = page->PageToDevice(parentRect);
        CRect box;
        box.left = pageDevice.right - (kPopupWidth + kRightMargin);
        box.right = pageDevice.right - kRightMargin;
        box.top = parentDevice.bottom + kGapBelowParent;
        box.bottom = box.top + kPopupHeight;
        if (box.bottom > pageDevice.bottom)
            box.OffsetRect(0, parentDevice.top - kGapBelowParent - box.bottom);
        return FitOnPage(page->DeviceToPage(box).Normalised(), page->DeviceToPage(pageDevice).Normalised());
    }
    float width = 0, height = 0;
    page->GetSize(&width, &height);
    float top = parentRect.bottom - kGapBelowParent;
    if (top - kPopupHeight < 0)
        top = parentRect.top + kGapBelowParent + kPopupHeight;
    return FitOnPage(PdfRectF{width - (kPopupWidth + kRightMargin), top - kPopupHeight, width - kRightMargin, top},
                     PdfRectF{0, 0, width, height});
}

} // namespace

IPdfEngineAnnot* CreateAnnotPopup(IPdfEngineAnnot* parent, CBrxEdtPage* page)
{
    if (!parent || !page)
        return nullptr;
    // A change: the page's recordings are called off before the parent is read.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    IPdfEngineAnnotList* list = page->GetAnnotList();
    if (!list)
        return nullptr;
    const PdfRectF rect = PopupRect(parent, page);
    IPdfEngineAnnot* popup = list->Create(kPdfAnnotPopup);
    if (!popup)
        return nullptr;
    popup->SetRect(rect);
    popup->SetFlags(kPdfAnnotFlagPrint | kPdfAnnotFlagNoZoom | kPdfAnnotFlagNoRotate);
    popup->SetName(NewAnnotName());
    for (int which : {int(kPdfAnnotCreationDate), int(kPdfAnnotModDate)}) {
        const QByteArray date = parent->GetDate(which);
        if (!date.isEmpty())
            popup->SetDate(date, which);
    }
    popup->SetAuthor(parent->GetAuthor());
    parent->SetPopup(popup);
    return popup;
}
