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

// The box in page points: through the page view when the page is shown, else at 1 point per pixel.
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
        return page->DeviceToPage(box).Normalised();
    }
    float width = 0, height = 0;
    page->GetSize(&width, &height);
    const float top = parentRect.bottom - kGapBelowParent;
    return PdfRectF{width - (kPopupWidth + kRightMargin), top - kPopupHeight, width - kRightMargin, top};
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
