/*
 * Connects the host view's crop command to the crop dialog and the page change. RunCropCommand
 * stops early without a document, permission or pages, then shows the dialog and hands its margins
 * and pages to CropPages.
 */
#include "pages/CropCommand.h"

#include "document/VorelPDFDoc.h"
#include "docview/HostViewCommands.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "pages/CropPageDlg.h"
#include "pages/PageCrop.h"

#include "resources/ResourceIds.h"

#include <algorithm>
#include <memory>

void RunCropCommand(IDocServices* doc, int currentPage, CWnd* owner)
{
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine || !CheckDocPermission(doc, DocPermission::Assemble, owner))
        return;
    const int count = engine->GetPageCount();
    if (count <= 0)
        return;
    currentPage = std::clamp(currentPage, 0, count - 1);
    // Held until the function ends, because the dialog and its preview work with this page while
    // the dialog is open.
    const EngineRef<IPdfEnginePage> page(engine->GetPage(currentPage));
    CCropPageDlg dialog(engine, page.get(), owner);
    dialog.m_nCurPage = currentPage;
    if (dialog.DoModal() != IDOK)
        return;
    // CropMargins takes left, right, top, bottom, while the dialog's boxes go top, bottom, left,
    // right.
    CropPages(doc, dialog.m_arrPages, CropMargins{dialog.m_fLeft, dialog.m_fRight, dialog.m_fTop, dialog.m_fBottom});
}

void InstallCropCommand(CVorelPDFView& view)
{
    // Both handlers keep the view's address and ask it for the document and page at each call, so
    // they follow a change of document.
    CVorelPDFView* v = &view;
    v->AddCommand(
        ID_PAGES_CROP,
        [v] {
            CBrxEdt_PDFView* pageView = v->GetPDFView();
            if (pageView)
                RunCropCommand(v->GetDocument(), pageView->GetCurrentPage(), v);
        },
        [v](CCmdUI* ui) {
            CVorelPDFDoc* doc = v->GetDocument();
            ui->Enable(doc && doc->GetEngineDocument() && v->GetPDFView());
        });
}
