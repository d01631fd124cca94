#include "docview/SetDestinationDlg.h"

#include "docview/PdfView.h"
#include "resources/ResourceIds.h"

CSetDestinationDlg::CSetDestinationDlg(CBrxEdt_PDFView* view, ConfirmFn onConfirm)
    : CDialogEx(IDD_SET_DESTINATION, view), m_view(view), m_onConfirm(std::move(onConfirm))
{
}

QPointer<CSetDestinationDlg> CSetDestinationDlg::Open(CBrxEdt_PDFView* view, ConfirmFn onConfirm)
{
    if (!view)
        return nullptr;
    auto* prompt = new CSetDestinationDlg(view, std::move(onConfirm));
    if (!prompt->Create(IDD_SET_DESTINATION, view)) {
        delete prompt;
        return nullptr;
    }
    // Modeless: the user keeps scrolling the view behind it.
    prompt->setWindowModality(Qt::NonModal);
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    prompt->move(area.center() - QPoint(prompt->width() / 2, prompt->height() / 2));
    prompt->show();
    return prompt;
}

PdfDestination CSetDestinationDlg::CurrentPlace(CBrxEdt_PDFView* view)
{
    PdfDestination place;
    if (!view)
        return place;
    place.page = view->GetCurrentPage();
    float zoom = 0;
    view->GetVisiblePosition(place.page, &zoom, &place.left, &place.top);
    place.kind = 1;
    place.zoom = 0; // the reader keeps its own zoom
    return place;
}

void CSetDestinationDlg::OnOK()
{
    if (m_view && m_onConfirm)
        m_onConfirm(CurrentPlace(m_view));
    m_onConfirm = nullptr;
    EndDialog(IDOK);
    deleteLater();
}

void CSetDestinationDlg::OnCancel()
{
    m_onConfirm = nullptr;
    EndDialog(IDCANCEL);
    deleteLater();
}
