/*
 * Answers queries by asking the page view afresh each time, so results follow its current page,
 * zoom and rotation. The view pointer is used unchecked and must outlive the host. Where a
 * document, page or viewer is not there, the answer is null, an empty string, an empty rectangle
 * or no print right.
 */
#include "docview/ViewHost.h"

#include "app/VorelPDFApp.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfEngineViewer.h"
#include "engine/PdfMatrix.h"
#include "platform/WinApp.h"

IPdfEngineDocument* CBrxEdtViewHost::GetEngineDocument()
{
    CVorelPDFDoc* doc = m_view->GetDocument();
    return doc ? doc->GetEngineDocument() : nullptr;
}

void CBrxEdtViewHost::GetPrinterName(QString* name)
{
    const CVorelPDFApp* app = GetVorelApp();
    *name = app ? app->GetPrinterDeviceName() : QString();
}

CWnd* CBrxEdtViewHost::GetViewWindow() { return m_view; }

int CBrxEdtViewHost::GetCurrentPage() { return m_view->GetCurrentPage(); }

void CBrxEdtViewHost::GetPageRect(PdfRectF* rect, int page)
{
    *rect = PdfRectF{};
    CBrxEdtPage* object = m_view->GetPage(page);
    IPdfEnginePage* engine = object ? object->GetEnginePage() : nullptr;
    if (!engine)
        return;
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    m_view->GetPageMatrix(page, matrix.get(), m_view->GetViewRotation());
    // The crop box is turned from page points into view pixels and is not cut to the window, so
    // edges may lie outside it.
    PdfRectF box = engine->GetPageBox(kPdfCropBox);
    matrix->TransformRect(&box);
    *rect = box;
}

void CBrxEdtViewHost::GetVisiblePageRect(PdfRectF* rect, int page)
{
    *rect = PdfRectF{};
    IPdfEngineViewer* viewer = m_view->GetViewer();
    CBrxEdtPage* object = m_view->GetPage(page);
    if (!viewer || !object)
        return;
    CRect shown, visible;
    viewer->GetPageDisplayRect(page, &shown);
    // A page scrolled wholly out of view keeps the empty rectangle set above. One shown from y
    // -200 to 600 in a client area 500 high is cut to 0 to 500 before going back to page points.
    if (!visible.IntersectRect(shown, m_view->ViewClientRect()))
        return;
    *rect = object->DeviceToPage(visible);
}

void CBrxEdtViewHost::GetPathName(QString* path)
{
    CVorelPDFDoc* doc = m_view->GetDocument();
    *path = doc ? doc->GetPathName() : QString();
}

int CBrxEdtViewHost::GetPageLayout(int* option) { return m_view->GetPageLayout(option); }

int CBrxEdtViewHost::GetViewRotation() { return m_view->GetViewRotation(); }

// Every right other than None counts as printable; callers that need the degree ask GetPrintRight.
int CBrxEdtViewHost::CanPrint() { return GetPrintRight() != PdfPrintRight::None ? 1 : 0; }

PdfPrintRight CBrxEdtViewHost::GetPrintRight()
{
    CVorelPDFDoc* doc = m_view->GetDocument();
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine)
        return PdfPrintRight::None;
    // doc cannot be null here, since a null document also leaves engine null and has returned
    // above.
    return PdfComputePrintRight(engine->GetPermissions(), doc->HasOwnerAccess());
}

void GetUnitName(QString* name, int unit)
{
    // The position in the table is the unit code, so 3 gives "pica"; reordering would change the
    // codes, and the bound 5 below must match the length.
    static const char* const names[] = {"px", "in", "cm", "pica", "mm"};
    *name = (unit >= 0 && unit < 5) ? QString::fromLatin1(names[unit]) : QString();
}
