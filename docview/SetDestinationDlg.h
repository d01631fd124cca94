#pragma once
// The "Set Destination" prompt: a small modeless window over a page view. The user scrolls the view
// to the place a link (or a bookmark) should lead to and confirms; the place the view then shows is
// handed to the caller. Cancel, Esc or closing the prompt hands over nothing and tells the caller,
// who may take back what it made for the prompt; closing the view hands over nothing.

#include "engine/PdfAnnot.h"
#include "platform/Dialog.h"

#include <QPointer>
#include <functional>

class CBrxEdt_PDFView;

class CSetDestinationDlg : public CDialogEx {
    Q_OBJECT
public:
    using ConfirmFn = std::function<void(const PdfDestination& place)>;
    using CancelFn = std::function<void()>;

    // Opens the prompt over the view, centred on it. The prompt belongs to the view (it closes with
    // it); the caller may keep the pointer to close an earlier prompt before opening the next.
    static QPointer<CSetDestinationDlg> Open(CBrxEdt_PDFView* view, ConfirmFn onConfirm, CancelFn onCancel = nullptr);

    // The place the view shows: its current page and the page point at the view's top left.
    static PdfDestination CurrentPlace(CBrxEdt_PDFView* view);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void wheelEvent(QWheelEvent* event) override;
    void OnCancel() override;

private:
    CSetDestinationDlg(CBrxEdt_PDFView* view, ConfirmFn onConfirm, CancelFn onCancel);

    QPointer<CBrxEdt_PDFView> m_view;
    ConfirmFn m_onConfirm;
    CancelFn m_onCancel;
};
