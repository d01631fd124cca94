/*
 * Fills, paints and ends three modal prompts: one takes a password, one reports a file that did
 * not open, one asks whether changes are kept. The caller sets the texts before the dialog runs,
 * because OnInitDialog reads them once when it fills the controls. Hover buttons come from
 * CreateControl, which handles the template's items by id. Icon controls in the password and save
 * prompts only mark a place: they are hidden and OnPaint draws the picture there. Both prompts can
 * hold an overlay on the main window in m_overlay, and the answer leaves as the EndDialog code,
 * with a password in m_strPassword.
 */
#include "docview/DocDialogs.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "ui/ElidedText.h"
#include "ui/PdfIcon.h"
#include "ui/controls/EyeToggle.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/OverlayWnd.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include "document/PendingSecurity.h"
#include "resources/ResourceIds.h"
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
// Counted in UTF-8 bytes, not characters: 64 letters of two bytes each make 128 and are refused.
constexpr int kMaxPasswordBytes = 127;

// A prompt's message that names a file: the name is shortened until the message fits its label;
// when even a short name leaves too little room, the label and the dialog grow downwards.
void SetNamingMessage(CDialog* dialog, int labelId, const QString& format, const QString& name)
{
    CWnd* label = dialog->GetDlgItem(labelId);
    if (!label) {
        // Without a label there is no width to fit, so the name goes in at full length. The format
        // is copied first because replace() changes the string it is called on.
        dialog->SetDlgItemText(labelId, QString(format).replace(QLatin1String("%s"), name));
        return;
    }
    // Receives the height the fitted text needs. With a label 40 high and a need of 56, grow is
    // 16: the controls below move down by 16 and the dialog gets 16 taller.
    int needed = 0;
    label->SetWindowText(FitNameInMessage(format, name, label->font(), label->width(), label->height(), &needed));
    const int grow = needed - label->height();
    if (grow <= 0)
        return;
    // Read before the label is resized, so it marks the old lower edge. A label at y 20 and 40
    // high has bottom() 59: a control at y 60 moves, one beside the label stays. Only direct
    // children are moved, since deeper ones travel with their parents.
    const int below = label->geometry().bottom();
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != label && child->y() > below)
            child->move(child->x(), child->y() + grow);
    label->resize(label->width(), needed);
    dialog->setFixedSize(dialog->width(), dialog->height() + grow);
}
} // namespace

CUnlockPwdDlg::CUnlockPwdDlg(CWnd* parent) : CDialogEx(IDD_PASSWORD, parent), m_frames(new CGroupFrames(this)) {}

// The password is wiped with the dialog, so the caller has to take m_strPassword while the dialog
// still exists.
CUnlockPwdDlg::~CUnlockPwdDlg() { WipeSecret(m_strPassword); }

CWnd* CUnlockPwdDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id != IDOK && item.id != IDCANCEL)
        return CDialogEx::CreateControl(item);
    return MakeOkCancelHoverButton(this, item.id == IDOK, {RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255)});
}

void CUnlockPwdDlg::OnDestroy() { m_overlay.reset(); }

INT_PTR CUnlockPwdDlg::DoModal()
{
    const INT_PTR result = CDialogEx::DoModal();
    // Not left to the destructor: the dialog object outlives the modal loop while the caller reads
    // the password. A second reset after OnDestroy does nothing.
    m_overlay.reset();
    return result;
}

// Must run before DoModal to have an effect. The third argument is ignored.
void CUnlockPwdDlg::SetStrings(const QString& fileName, const QString& message, const QString&)
{
    m_fileName = fileName;
    m_message = message;
}

BOOL CUnlockPwdDlg::OnInitDialog()
{
    if (m_bDimOwner && !m_overlay)
        m_overlay = DimMainWindow();
    // An explicit message wins over the mode: with m_nMode 1 and a message set, the message is
    // shown. The file name is used only when neither applies.
    if (!m_message.isEmpty())
        SetDlgItemText(IDC_DOC_PROMPT_MESSAGE, m_message);
    else if (m_nMode == 1)
        SetDlgItemText(IDC_DOC_PROMPT_MESSAGE, LoadLangString(IDS_ENTER_PERMISSION_PASSWORD));
    else // the name is an argument of the text, never part of the format
        SetNamingMessage(this, IDC_DOC_PROMPT_MESSAGE, LoadLangString(IDS_OPEN_PASSWORD_PROMPT), m_fileName);
    if (CWnd* iconSlot = GetDlgItem(IDC_DOC_PROMPT_ICON)) {
        // Rendered at the slot's size. The control is then hidden so that it does not cover what
        // OnPaint draws, but its geometry stays usable.
        m_padlock =
            RenderSkinIcon(SkinPath(QStringLiteral("SecurityIcon.pdf")), 0, iconSlot->width(), iconSlot->height());
        iconSlot->ShowWindow(SW_HIDE);
    }
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD_EDIT))
        edit->SetFocus();
    // The eye: shows the typed password as plain text while checked.
    if (auto* eye = GetDlgItemAs<CButton>(IDC_PASSWORD_SHOW))
        MakeEyeToggle(eye->GetQtButton());
    // The box and its eye share one rounded frame, which shows the box's focus.
    if (auto* edit = GetDlgItemAs<CEdit>(IDC_PASSWORD_EDIT))
        m_frames->Add(edit, GetDlgItem(IDC_PASSWORD_SHOW), edit->GetLineEdit());
    // Switching the echo mode changes only how the text is displayed, not the text. The box is
    // looked up again at each click, so a template without it is tolerated.
    OnControlNotify(IDC_PASSWORD_SHOW, BN_CLICKED, [this] {
        auto* edit = GetDlgItemAs<CEdit>(IDC_PASSWORD_EDIT);
        if (edit && edit->GetLineEdit())
            edit->GetLineEdit()->setEchoMode(IsDlgButtonChecked(IDC_PASSWORD_SHOW) ? QLineEdit::Normal
                                                                                   : QLineEdit::Password);
    });
    return TRUE;
}

void CUnlockPwdDlg::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    m_frames->Paint(painter, QColor(240, 240, 240));
    if (CWnd* iconSlot = GetDlgItem(IDC_DOC_PROMPT_ICON); iconSlot && !m_padlock.isNull()) {
        const QRect slot = iconSlot->geometry();
        const QSize size = PictureSize(m_padlock);
        // Centred on the slot: a 32 by 32 picture in a 48 by 48 slot at 10, 10 has its centre at
        // 33, 33 and is drawn from 17, 17.
        painter.drawImage(QRect(slot.center() - QPoint(size.width() / 2, size.height() / 2), size), m_padlock);
    }
}

// A refused password leaves the dialog open with the text still in the box, so the user can
// shorten it. An empty entry is accepted and ends the dialog with IDOK like any other.
void CUnlockPwdDlg::OnOK()
{
    QString entered = GetDlgItemText(IDC_PASSWORD_EDIT);
    // The format stores at most 127 bytes of a password: a longer one can never be right.
    if (entered.toUtf8().size() > kMaxPasswordBytes) {
        WipeSecret(entered);
        AfxMessageBox(LoadLangString(IDS_PASSWORD_TOO_LONG), MB_OK | MB_ICONWARNING);
        return;
    }
    // The old value is wiped before the move, which would otherwise just drop it. The box is then
    // emptied so that the control does not keep the password after the dialog ends.
    WipeSecret(m_strPassword);
    m_strPassword = std::move(entered);
    SetDlgItemText(IDC_PASSWORD_EDIT, QString());
    EndDialog(IDOK);
}

CBrxEdt_OpenPDFErroDlg::CBrxEdt_OpenPDFErroDlg(CWnd* parent) : CDialogEx(IDD_OPEN_ERROR, parent) {}

BOOL CBrxEdt_OpenPDFErroDlg::OnInitDialog()
{
    if (!m_message.isEmpty())
        SetDlgItemText(IDC_DOC_PROMPT_MESSAGE, m_message);
    // Appended to whatever the label shows by now, either the given message or the template's
    // text, so this step has to come second.
    if (!m_path.isEmpty())
        SetDlgItemText(IDC_DOC_PROMPT_MESSAGE, GetDlgItemText(IDC_DOC_PROMPT_MESSAGE) + QStringLiteral("\n\n") +
                                                   QDir::toNativeSeparators(m_path));
    // The error icon beside the message.
    if (CWnd* place = GetDlgItem(IDC_DOC_PROMPT_OPEN_ERROR_ICON)) {
        auto* icon = new QLabel(place);
        icon->setObjectName(QStringLiteral("errorIcon"));
        // The shorter side keeps the icon square: a place of 32 by 40 gives 32 by 32. The label
        // belongs to the place control and is deleted with it.
        const int side = std::min(place->width(), place->height());
        icon->setGeometry(0, 0, side, side);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side));
        icon->show();
    }
    return TRUE;
}

CBrxEdt_SavePromptDlg::CBrxEdt_SavePromptDlg(const QString& documentName, CWnd* parent)
    : CDialogEx(IDD_SAVE_PROMPT, parent), m_documentName(documentName)
{
    // Without a system frame there is no title bar to close the window, hence the drawn cross.
    // Mouse tracking delivers moves with no button held, which the cross needs to react to the
    // pointer.
    setWindowFlag(Qt::FramelessWindowHint);
    setMouseTracking(true);
    m_messageFont = InterfaceFont(22, QFont::Bold);
}

CBrxEdt_SavePromptDlg::~CBrxEdt_SavePromptDlg() { DestroyOverlay(); }

CWnd* CBrxEdt_SavePromptDlg::CreateControl(const DialogControlTemplate& item)
{
    // Chooses the member that will remember the button, so OnInitDialog can colour it and set the
    // focus. A null slot means an ordinary control, left to the base class.
    CBrxEdtHoverButton** slot = item.id == IDOK       ? &m_saveButton
                                : item.id == IDNO     ? &m_noButton
                                : item.id == IDCANCEL ? &m_cancelButton
                                                      : nullptr;
    if (!slot)
        return CDialogEx::CreateControl(item);
    *slot = new CBrxEdtHoverButton(this);
    return *slot;
}

BOOL CBrxEdt_SavePromptDlg::OnInitDialog()
{
    if (!m_overlay)
        m_overlay = DimMainWindow();

    // Font, wrapping and width are settled here because SetNamingMessage measures the name against
    // them afterwards.
    if (CWnd* message = GetDlgItem(IDC_DOC_PROMPT_MESSAGE)) {
        message->setFont(m_messageFont);
        if (QLabel* label = message->findChild<QLabel*>())
            label->setWordWrap(true);
        // The message keeps clear of the close cross in the top right corner.
        const int crossLeft = GetCloseRect().left - 4;
        // In a dialog 400 wide the cross starts at 348 and crossLeft is 344: a message at x 80 is
        // cut to 264 wide and ends at pixel 343.
        if (message->geometry().right() >= crossLeft)
            message->resize(crossLeft - message->x(), message->height());
    }
    // The name is an argument of the message, never part of its format.
    SetNamingMessage(this, IDC_DOC_PROMPT_MESSAGE, LoadLangString(IDS_SAVE_CHANGES_PROMPT), m_documentName);

    for (CBrxEdtHoverButton* b : {m_saveButton, m_noButton}) {
        if (!b)
            continue;
        b->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        b->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
    }
    if (m_cancelButton) {
        m_cancelButton->SetBkColors(RGB(247, 247, 247), RGB(234, 234, 234), RGB(234, 234, 234));
        m_cancelButton->SetTextColors(RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0));
    }

    if (CWnd* iconSlot = GetDlgItem(IDC_DOC_PROMPT_ICON)) {
        const QString path = SkinPath(QStringLiteral("SavePromptIcon.pdf"));
        // The loader fills four states; this picture is not a button, so only the first is kept.
        QImage hover, pressed, disabled;
        LoadPdfStateIcons(path, iconSlot->width(), iconSlot->height(), &m_icon, &hover, &pressed, &disabled);
        iconSlot->ShowWindow(SW_HIDE);
    }
    CCmdTarget::OnCommand(IDNO, [this] { EndDialog(IDNO); });
    // Keys start on Cancel, the choice that loses nothing: Enter keeps the document open, and
    // Tab from there reaches Save before No.
    if (m_cancelButton)
        m_cancelButton->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

// A box of 32 by 32, 20 from the right edge and 12 from the top. QRect::right() is the last pixel,
// so 1 is added to get the width: at 400 wide the box runs from 348 to 380. It is worked out at
// each call and so follows a change of size.
CRect CBrxEdt_SavePromptDlg::GetCloseRect() const
{
    const QRect c = rect();
    return CRect(c.right() + 1 - 52, c.top() + 12, c.right() + 1 - 20, c.top() + 44);
}

void CBrxEdt_SavePromptDlg::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    if (CWnd* iconSlot = GetDlgItem(IDC_DOC_PROMPT_ICON); iconSlot && !m_icon.isNull()) {
        const QRect slot = iconSlot->geometry();
        painter.drawImage(slot.center() - QPoint(m_icon.width() / 2, m_icon.height() / 2), m_icon);
    }
    m_closeBox.Paint(painter, GetCloseRect());
}

// A mask does not follow the window's size, so it is rebuilt here. SetNamingMessage can make the
// dialog taller, and the old mask would cut off the added strip.
void CBrxEdt_SavePromptDlg::OnSize(UINT, int cx, int cy)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, cx, cy), 5, 5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CBrxEdt_SavePromptDlg::OnLButtonDown(UINT, CPoint pt) { m_closeBox.ButtonDown(GetCloseRect(), pt); }

void CBrxEdt_SavePromptDlg::OnLButtonUp(UINT, CPoint pt)
{
    // The dialog ends on release, not on press, and gives the same answer as the Cancel button.
    if (m_closeBox.ButtonUp(GetCloseRect(), pt))
        EndDialog(IDCANCEL);
}

void CBrxEdt_SavePromptDlg::OnMouseMove(UINT, CPoint pt)
{
    const CRect close = GetCloseRect();
    // Only the cross is repainted, and only when the box reports that the move matters.
    if (m_closeBox.MouseMove(close, pt))
        InvalidateRect(&close);
}

void CBrxEdt_SavePromptDlg::OnDestroy() { DestroyOverlay(); }

// Reached from both OnDestroy and the destructor; resetting an empty pointer does nothing, so
// either may come first.
void CBrxEdt_SavePromptDlg::DestroyOverlay() { m_overlay.reset(); }

#include "moc_DocDialogs.cpp"
