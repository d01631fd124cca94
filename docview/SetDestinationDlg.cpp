/*
 * Shows a modeless prompt over a page view and reports the place the view shows when the user
 * confirms. Open creates and centres the prompt, wheel events over it are passed on to the view,
 * and OnOK or OnCancel ends it. Both drop the callbacks and delete the prompt later, so a caller's
 * answer is given at most once.
 */
#include "docview/SetDestinationDlg.h"

#include "docview/PdfView.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

CSetDestinationDlg::CSetDestinationDlg(CBrxEdt_PDFView* view, ConfirmFn onConfirm, CancelFn onCancel)
    : CDialogEx(IDD_SET_DESTINATION, view), m_view(view), m_onConfirm(std::move(onConfirm)),
      m_onCancel(std::move(onCancel))
{
}

QPointer<CSetDestinationDlg> CSetDestinationDlg::Open(CBrxEdt_PDFView* view, ConfirmFn onConfirm, CancelFn onCancel)
{
    if (!view)
        return nullptr;
    auto* prompt = new CSetDestinationDlg(view, std::move(onConfirm), std::move(onCancel));
    if (!prompt->Create(IDD_SET_DESTINATION, view)) {
        delete prompt;
        return nullptr;
    }
    // Modeless: the user keeps scrolling the view behind it.
    prompt->setWindowModality(Qt::NonModal);
    // The view's origin is mapped to screen coordinates while its size is kept, so subtracting
    // half the prompt's size from the centre puts the prompt in the middle of the view.
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    prompt->move(area.center() - QPoint(prompt->width() / 2, prompt->height() / 2));
    prompt->show();
    return prompt;
}

BOOL CSetDestinationDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (CWnd* place = GetDlgItem(IDC_SET_DESTINATION_ICON_SLOT)) {
        auto* icon = new QLabel(place);
        icon->setObjectName(QStringLiteral("destinationIcon"));
        // The shorter side keeps the icon square: a 40 by 32 slot gives a 32 by 32 icon.
        const int side = std::min(place->width(), place->height());
        icon->setGeometry(0, 0, side, side);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(side, side));
        icon->show();
    }
    return TRUE;
}

void CSetDestinationDlg::wheelEvent(QWheelEvent* event)
{
    // The wheel over the prompt scrolls the view behind it, where the user looks for the place.
    if (!m_view) {
        CDialogEx::wheelEvent(event);
        return;
    }
    const QPointF global = event->globalPosition();
    // The local position is recomputed for the view, since the event's own one is relative to the
    // prompt; the global position stays the same.
    QWheelEvent forwarded(m_view->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(m_view, &forwarded);
    event->accept();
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
    place.zoom = zoom; // the place is shown again at the zoom it was chosen at
    return place;
}

void CSetDestinationDlg::OnOK()
{
    // m_view turns null once the view is destroyed, and then no place is reported.
    if (m_view && m_onConfirm)
        m_onConfirm(CurrentPlace(m_view));
    m_onConfirm = nullptr;
    m_onCancel = nullptr;
    EndDialog(IDOK);
    // Deletion waits for the event loop because this handler still runs inside the object.
    deleteLater();
}

void CSetDestinationDlg::OnCancel()
{
    m_onConfirm = nullptr;
    // Taken out first: the caller's answer may close this prompt again.
    if (CancelFn cancelled = std::exchange(m_onCancel, nullptr); cancelled && m_view)
        cancelled();
    EndDialog(IDCANCEL);
    deleteLater();
}

#include "moc_SetDestinationDlg.cpp"
