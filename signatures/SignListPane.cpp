/*
 * Offers the stored signatures in a drop-down and reports the chosen one to the host by its file
 * path. Each showing reads the store again and hands every button its slot's path, from which the
 * button renders its own picture. A click on a filled button, or a signature newly made in the
 * dialog, hides the pane and ends in the same host notification. With nothing stored, a note and a
 * picture take the buttons' place.
 */
#include "signatures/SignListPane.h"

#include "app/AppServices.h"
#include "engine/PdfBitmap.h"
#include "platform/Controls.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "signatures/PlaceSignDlg.h"
#include "signatures/SignatureStore.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QPainter>

namespace {

constexpr QRgb kFace = qRgb(0xF0, 0xF0, 0xF0);

// A null bitmap becomes a null QImage, which the paint code tests for before drawing.
QImage ToImage(const EngineRef<IPdfEngineBitmap>& bitmap) { return bitmap ? bitmap->ToImage() : QImage(); }

} // namespace

// ---- signature button -----------------------------------------------------------------------

CSignItemButton::CSignItemButton(QWidget* parent) : CWnd(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CSignItemButton::SetSignature(const QString& path)
{
    if (path.isEmpty()) {
        m_path.clear();
        return;
    }
    m_path = path;
    // Rendered once for the button's present size less a pixel on each side, so 120 by 50 gives
    // 118 by 48; painting only copies the result. The lower bound of 1 keeps a tiny button from
    // asking for an empty or negative size.
    m_picture = ToImage(RenderSignaturePreview(path, std::max(1, width() - 2), std::max(1, height() - 2)));
    update();
}

void CSignItemButton::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), QColor(kFace));
    // Without a picture only the fill remains, in the same grey as the pane's face, so the slot
    // looks blank.
    if (m_picture.isNull())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
    p.drawImage(1, 1, m_picture);
    // Hover is tested before pressed, so a button that is both has the purple frame.
    const QColor frame = m_hover     ? QColor(0xAA, 0x37, 0xBA) // purple (0xBA37AA as COLORREF)
                         : m_pressed ? QColor(0xE7, 0x4A, 0xFC) // violet (0xFC4AE7)
                                     : QColor(0xE1, 0xE1, 0xE1);
    p.setPen(QPen(frame, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -1, -1), 3, 3);
}

void CSignItemButton::OnLButtonDown(UINT, CPoint)
{
    m_pressed = true;
    update();
}

void CSignItemButton::OnLButtonUp(UINT, CPoint pt)
{
    // A click needs both the press and the release on this button; dragging off before letting go
    // cancels it. The callback runs last, after the pressed state is cleared, because it can hide
    // the whole pane.
    const bool click = m_pressed && rect().contains(pt.x, pt.y);
    m_pressed = false;
    update();
    if (click && m_onClick)
        m_onClick();
}

void CSignItemButton::OnMouseMove(UINT, CPoint)
{
    // Only the first move after entering repaints; later ones change nothing visible.
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CSignItemButton::OnMouseLeave()
{
    m_hover = false;
    update();
}

// ---- list pane ------------------------------------------------------------------------------

CSignListPane::CSignListPane(IAppServices* host) : CDialogEx(IDD_SIGN_LIST_PANE, nullptr), m_host(host)
{
    // A popup window is closed by Qt when the user clicks outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    OnControlNotify(IDC_SIGN_LIST_PANE_CREATE_BUTTON, BN_CLICKED, [this] { OnCreate(); });
}

CWnd* CSignListPane::CreateControl(const DialogControlTemplate& item)
{
    // The ids of the signature buttons must be consecutive: the offset from the first is the slot
    // in the store's listing, so first + 2 shows and reports files[2].
    if (item.id >= IDC_SIGN_LIST_PANE_FIRST_BUTTON &&
        item.id < IDC_SIGN_LIST_PANE_FIRST_BUTTON + CSignatureStore::kMaxSignatures) {
        auto* button = new CSignItemButton(this);
        const int index = item.id - IDC_SIGN_LIST_PANE_FIRST_BUTTON;
        button->SetOnClick([this, index] { OnSignatureButton(index); });
        return button;
    }
    return CDialogEx::CreateControl(item);
}

BOOL CSignListPane::OnInitDialog()
{
    m_fontEmpty = font();
    m_fontEmpty.setPixelSize(18);
    m_fontEmpty.setBold(true);
    // The picture's control is never shown: it only marks the position and size at which OnPaint
    // draws the picture. The text's control is shown by showEvent when the list is empty.
    for (int id : {IDC_SIGN_LIST_PANE_NO_SIGNER_PICTURE, IDC_SIGN_LIST_PANE_NO_SIGNER_TEXT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    // The empty list's note is its label, shown in the type it is drawn in, so that it wraps (and
    // is measured) as the user sees it.
    if (CWnd* text = GetDlgItem(IDC_SIGN_LIST_PANE_NO_SIGNER_TEXT))
        text->setFont(m_fontEmpty);
    if (CWnd* place = GetDlgItem(IDC_SIGN_LIST_PANE_NO_SIGNER_PICTURE))
        m_noSigner = ToImage(
            RenderSignaturePreview(SkinPath(QStringLiteral("Sign/nosigner.pdf")), place->width(), place->height()));
    LoadSignatures();
    return TRUE;
}

CSignItemButton* CSignListPane::Button(int index) const
{
    // Null when the dialog has no such control or it is of another type, so callers check the
    // result.
    return dynamic_cast<CSignItemButton*>(GetDlgItem(IDC_SIGN_LIST_PANE_FIRST_BUTTON + index));
}

int CSignListPane::LoadSignatures()
{
    const CSignatureStore::Listing list = CSignatureStore().List();
    // Runs over every slot, not just the filled ones, so that a button whose signature is gone
    // loses its path and no longer responds.
    for (int i = 0; i < CSignatureStore::kMaxSignatures; ++i)
        if (CSignItemButton* b = Button(i))
            b->SetSignature(list.files[size_t(i)]);
    return list.count;
}

void CSignListPane::showEvent(QShowEvent* e)
{
    CDialogEx::showEvent(e);
    m_bEntered = false;
    // Read again at every showing, since the store may have changed while the pane was hidden.
    // This is also the only place the count is set, and OnPaint relies on it.
    m_nFileCount = LoadSignatures();
    // The buttons are shown or hidden together: with two signatures stored the remaining slots
    // stay visible, but a click on them does nothing.
    for (int i = 0; i < CSignatureStore::kMaxSignatures; ++i)
        if (CSignItemButton* b = Button(i))
            b->setVisible(m_nFileCount != 0);
    if (CWnd* text = GetDlgItem(IDC_SIGN_LIST_PANE_NO_SIGNER_TEXT))
        text->setVisible(m_nFileCount == 0);
    update();
}

void CSignListPane::hideEvent(QHideEvent* e)
{
    m_bEntered = false;
    CDialogEx::hideEvent(e);
}

void CSignListPane::OnMouseMove(UINT, CPoint pt)
{
    // Leaving the pane after having come in hides it.
    const QRect inner = rect().adjusted(6, 6, -6, -6);
    // In a pane 200 wide, x from 6 to 193 counts as inside. Until the pointer has been there,
    // moves over the border are ignored, so the pane does not close just as it opens.
    if (inner.contains(pt.x, pt.y))
        m_bEntered = true;
    else if (m_bEntered)
        ShowWindow(SW_HIDE);
}

void CSignListPane::OnSignatureButton(int index)
{
    CSignItemButton* b = Button(index);
    // The path is copied before the pane is hidden and the host is called. An empty slot leaves
    // the pane open.
    const QString path = b ? b->GetSignaturePath() : QString();
    if (path.isEmpty())
        return;
    // The next click goes to the page, where the chosen signature is placed.
    ShowWindow(SW_HIDE);
    if (m_host)
        m_host->NotifySignatureFileChosen(path);
}

void CSignListPane::OnCreate()
{
    // The dialog takes the input: the drop-down closes first.
    ShowWindow(SW_HIDE);
    // Owned by the main window, which has the input back when the dialog closes.
    CWnd* main = AfxGetMainWnd();
    CPlaceSignDlg dialog(main);
    const INT_PTR result = dialog.DoModal();
    // Done before the result is looked at, so the main window is activated after a cancel too.
    if (main)
        main->activateWindow();
    if (result != IDOK || dialog.m_strSignaturePath.isEmpty())
        return;
    // Updates the buttons' paths and pictures only; which controls are visible is settled by
    // showEvent the next time the pane opens.
    LoadSignatures();
    if (m_host)
        m_host->NotifySignatureFileChosen(dialog.m_strSignaturePath);
}

void CSignListPane::OnPaint()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CRect client(rect());
    CRect face = client;
    face.DeflateRect(4, 4);
    // The face is filled first, then the picture, and the shadow last, around a rectangle 2 pixels
    // further in than the face.
    FillRoundRegion(p, face, 24, RGB(0xF0, 0xF0, 0xF0));
    if (m_nFileCount == 0) {
        if (CWnd* place = GetDlgItem(IDC_SIGN_LIST_PANE_NO_SIGNER_PICTURE); place && !m_noSigner.isNull())
            p.drawImage(place->geometry().topLeft(), m_noSigner);
    }
    CRect inner = client;
    inner.DeflateRect(6, 6);
    DrawPopupShadow(p, client, inner);
}

#include "moc_SignListPane.cpp"
