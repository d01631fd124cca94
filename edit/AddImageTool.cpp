#include "edit/AddImageTool.h"

#include "app/AppServices.h"
#include "docview/BrxEdtPage.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "edit/PageObjActions.h"
#include "platform/FileDialogs.h"

int CAddImageTool::Activate(int flag) { return 1; }

void CAddImageTool::Deactivate(IPDFTool* next) {}

int CAddImageTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page || !pageobj::MayModify(page))
        return page ? 1 : 0;
    const PdfPointF at = page->DeviceToPage(pt);
    IPDFViewSite* site = GetViewSite(page);
    const QString path = AskOpenFileName(site ? site->GetView() : nullptr, QStringLiteral("Add Image"),
                                         QStringLiteral("Image Files (*.jpg *.jpeg *.png *.bmp);;All Files (*)"));
    if (path.isEmpty())
        return 1;
    if (pageobj::AddImage(page, path, at) && m_host)
        m_host->SetCurrentTool("EditPara", 1);
    return 1;
}
