/*
 * Drives a floating bar that works on one image at a time: buttons run commands on it, and two
 * fields resize it after a short pause in typing. SetTarget sets the page and image for later
 * commands but leaves the fields alone, so UpdateSizeFields has to follow it. The edits themselves
 * are made and recorded for undo in pageobj. After most commands the fields are filled from the
 * image again, so they show the size it really has.
 */
#include "edit/ImageEditPane.h"

#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "edit/EditPaneButton.h"
#include "edit/PageObjActions.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr EditPaneButton kImageBarButtons[] = {
    {IDC_IMAGE_BAR_ROTATE_LEFT, "EditPaneBtns/Img_RL_normal.pdf", IDS_IMAGE_BAR_ROTATE_LEFT},
    {IDC_IMAGE_BAR_ROTATE_RIGHT, "EditPaneBtns/Img_RR_normal.pdf", IDS_IMAGE_BAR_ROTATE_RIGHT},
    {IDC_IMAGE_BAR_EXPORT, "EditPaneBtns/Img_Export_normal.pdf", IDS_IMAGE_BAR_EXPORT},
    {IDC_IMAGE_BAR_CROP, "EditPaneBtns/Img_Clip_normal.pdf", IDS_IMAGE_BAR_CROP},
    {IDC_IMAGE_BAR_REPLACE, "EditPaneBtns/Img_Replace_normal.pdf", IDS_IMAGE_BAR_REPLACE},
    {IDC_IMAGE_BAR_DELETE, "EditPaneBtns/Img_Delete_normal.pdf", IDS_IMAGE_BAR_DELETE},
    {IDC_IMAGE_BAR_KEEP_RATIO, "EditPaneBtns/Img_EqualRatio_normal.pdf", IDS_IMAGE_BAR_KEEP_RATIO},
};

// A positive size in points from a field, or 0.
float ParseSize(const QString& text)
{
    // Empty or non-numeric text leaves ok false, NaN fails the test against 0 and infinity fails
    // the upper bound. Callers therefore only test for a result above 0: " 12.5 " gives 12.5,
    // while "-3" and "abc" give 0.
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok && v > 0 && v < 1e5f ? v : 0;
}

} // namespace

CImageEditPane::CImageEditPane(CWnd* parent) : CDialogEx(IDD_IMAGE_BAR, parent)
{
    // SizeEdited restarts this timer on each change, so typing "120" without a pause resizes once,
    // not to 1 and 12 on the way.
    m_apply.setSingleShot(true);
    m_apply.setInterval(300);
    connect(&m_apply, &QTimer::timeout, this, [this] { ApplySize(); });
    OnControlNotify(IDC_IMAGE_BAR_WIDTH, EN_CHANGE, [this] { SizeEdited(); });
    OnControlNotify(IDC_IMAGE_BAR_HEIGHT, EN_CHANGE, [this] { SizeEdited(); });
    for (int id : {IDC_IMAGE_BAR_ROTATE_LEFT, IDC_IMAGE_BAR_ROTATE_RIGHT, IDC_IMAGE_BAR_EXPORT, IDC_IMAGE_BAR_CROP,
                   IDC_IMAGE_BAR_REPLACE, IDC_IMAGE_BAR_DELETE, IDC_IMAGE_BAR_KEEP_RATIO})
        OnControlNotify(id, BN_CLICKED, [this, id] { Run(UINT(id)); });
}

CWnd* CImageEditPane::CreateControl(const DialogControlTemplate& item)
{
    // OnInitDialog and Run look these ids up as icon buttons, so they must be created as that type
    // here. Other controls are left to the base class.
    for (const EditPaneButton& b : kImageBarButtons)
        if (b.id == item.id)
            return new CBrxEdtIconButton(this);
    return CDialogEx::CreateControl(item);
}

BOOL CImageEditPane::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_IMAGE_BAR);
    if (CWnd* sep = GetDlgItem(IDC_IMAGE_BAR_SEPARATOR))
        sep->ShowWindow(SW_HIDE);
    for (const EditPaneButton& b : kImageBarButtons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id)) {
            button->SetIcon(SkinPath(QString::fromLatin1(b.icon)));
            button->SetColors(RGB(240, 240, 240), RGB(216, 216, 216), RGB(192, 192, 192));
            // A click on a button leaves the keyboard focus where it was, for instance in the
            // width field.
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(LoadLangString("VorelPDF", b.tip));
            // A button without a loaded icon gets the address of this dialog's own font, not a
            // copy of it.
            if (button->GetImage(CBrxEdtIconButton::kNormal).isNull())
                button->m_pTextFont = &font();
        }
    for (int id : {IDC_IMAGE_BAR_WIDTH, IDC_IMAGE_BAR_HEIGHT})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit())
            edit->GetLineEdit()->setMaxLength(9);
    UpdateSizeFields();
    return TRUE;
}

void CImageEditPane::SetTarget(CBrxEdtPage* page, IPdfEnginePageObject* image)
{
    // A size typed for the previous image must not land on the new one. Both pointers are
    // borrowed, and null for either makes Run and ApplySize do nothing.
    m_apply.stop();
    m_page = page;
    m_image = image;
}

void CImageEditPane::UpdateSizeFields()
{
    if (!m_image)
        return;
    const PdfRectF b = m_image->GetBounds();
    // Writing the fields raises the same change notices as typing. The flag makes SizeEdited
    // ignore them, or showing a size would start a resize.
    m_filling = true;
    SetDlgItemText(IDC_IMAGE_BAR_WIDTH, QString::number(double(b.Width()), 'f', 2));
    SetDlgItemText(IDC_IMAGE_BAR_HEIGHT, QString::number(double(b.Height()), 'f', 2));
    m_filling = false;
    m_apply.stop();
}

void CImageEditPane::SizeEdited()
{
    // What the bar writes itself is no request to resize.
    if (m_filling)
        return;
    // The old countdown ends even when the new text is unusable: clearing the width right after
    // typing "120" applies nothing.
    m_apply.stop();
    if (ParseSize(GetDlgItemText(IDC_IMAGE_BAR_WIDTH)) > 0 && ParseSize(GetDlgItemText(IDC_IMAGE_BAR_HEIGHT)) > 0)
        m_apply.start();
}

bool CImageEditPane::ApplySize()
{
    // Enter comes here directly, so a countdown still running is stopped to keep the same size
    // from being applied twice.
    m_apply.stop();
    const float w = ParseSize(GetDlgItemText(IDC_IMAGE_BAR_WIDTH)), h = ParseSize(GetDlgItemText(IDC_IMAGE_BAR_HEIGHT));
    if (!m_image || !m_page || w <= 0 || h <= 0)
        return false;
    // A change: the page's recordings are called off before the image is read.
    IPdfEnginePage* engine = m_page->GetEnginePage();
    // Held until the function returns, so it also covers reading the bounds back in
    // UpdateSizeFields.
    const RecordingsCalledOff off(engine ? engine->GetDocument() : nullptr);
    const bool done = pageobj::SetSize(m_page, m_image, w, h);
    // Done after a refusal too: the fields then return to the image's actual size.
    UpdateSizeFields();
    return done;
}

void CImageEditPane::Run(UINT command)
{
    if (!m_image || !m_page)
        return;
    // The bar's changes (a turn, a removal) are made with the page's recordings called off. Not
    // while export's or replace's file dialog is up: the pages go on drawing meanwhile.
    IPdfEnginePage* engine = m_page->GetEnginePage();
    const bool change = command == IDC_IMAGE_BAR_ROTATE_LEFT || command == IDC_IMAGE_BAR_ROTATE_RIGHT ||
                        command == IDC_IMAGE_BAR_DELETE;
    const RecordingsCalledOff off(change && engine ? engine->GetDocument() : nullptr);
    switch (command) {
    case IDC_IMAGE_BAR_ROTATE_LEFT:
        pageobj::Rotate(m_page, m_image, -1);
        break;
    case IDC_IMAGE_BAR_ROTATE_RIGHT:
        pageobj::Rotate(m_page, m_image, 1);
        break;
    case IDC_IMAGE_BAR_CROP:
        // The handler takes over from here; the image is not changed yet, so the fields need no
        // refresh.
        if (m_crop)
            m_crop(m_page, m_image);
        return;
    case IDC_IMAGE_BAR_EXPORT:
        pageobj::ExportWithDialog(m_page, m_image);
        break;
    case IDC_IMAGE_BAR_REPLACE:
        pageobj::ReplaceWithDialog(m_page, m_image);
        break;
    case IDC_IMAGE_BAR_DELETE:
        // The target is cleared once the image is off the page, so no later command or timer can
        // use it. After a refused delete the bar stays up with its target.
        if (pageobj::Delete(m_page, m_image)) {
            SetTarget(nullptr, nullptr);
            ShowWindow(SW_HIDE);
        }
        return;
    case IDC_IMAGE_BAR_KEEP_RATIO:
        // Only the state returned by GetKeepRatio and the button's look change. Typed sizes are
        // applied as they stand either way.
        m_keepRatio = !m_keepRatio;
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(IDC_IMAGE_BAR_KEEP_RATIO))
            b->SetCheck(m_keepRatio);
        return;
    default:
        return;
    }
    UpdateSizeFields();
}

void CImageEditPane::PlaceFor(const CRect& frame, CPoint release)
{
    QWidget* view = parentWidget();
    if (!view)
        return;
    const int w = width(), h = height();
    CRect rc;
    // Above a frame taller than 400 pixels the bar could be far from the pointer, so it goes by
    // the release point. With a release at (500, 300) and a bar of 200 x 40, it spans 488 to 688
    // across and 248 to 288 down.
    if (frame.Height() > 400) {
        rc.left = std::max(0, release.x - 12);
        rc.right = rc.left + w;
        if (rc.right > view->width())
            rc.OffsetRect(view->width() - rc.right, 0);
        rc.bottom = release.y - 12;
        rc.top = rc.bottom - h;
        // No room above: with a release at y = 30 and a height of 40 the top would be -22, so the
        // bar moves below, from 42 to 82.
        if (rc.top < 0) {
            rc.top = release.y + 12;
            rc.bottom = rc.top + h;
        }
    } else {
        // Centred over the frame: a frame starting at 100 and 300 wide puts a 200 wide bar at 150.
        // The shift below goes no further left than 0, so a bar wider than the view keeps its left
        // end visible.
        rc.left = std::max(0, frame.left + frame.Width() / 2 - w / 2);
        rc.right = rc.left + w;
        // Kept inside the view, so the bar is never out of reach.
        if (rc.right > view->width())
            rc.OffsetRect(std::max(-rc.left, view->width() - rc.right), 0);
        rc.bottom = frame.top - 12;
        rc.top = rc.bottom - h;
        if (rc.top < 0) {
            rc.top = frame.bottom + 12;
            rc.bottom = rc.top + h;
        }
    }
    MoveWindow(rc);
}

void CImageEditPane::OnPaint()
{
    QPainter p(this);
    // The half-pixel inset keeps a one-pixel outline within the widget.
    DrawFloatingBarBody(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The control itself is hidden in OnInitDialog; only its place in the layout is used, to draw
    // the line.
    if (CWnd* sep = GetDlgItem(IDC_IMAGE_BAR_SEPARATOR)) {
        const QRect r = sep->geometry();
        p.setPen(QColor(0xCA, 0xCA, 0xCA));
        p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
    }
}

#include "moc_ImageEditPane.cpp"
