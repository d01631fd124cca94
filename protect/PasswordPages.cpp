/*
 * Runs the two password pages. The shared base fills the password boxes, the algorithm combo and
 * the collapsible lower section; each derived page names its controls through PageIds, and the
 * permission page adds the rights. Initial values must be set before OnInitDialog runs, because it
 * moves them into the controls. From then on the getters read the controls themselves, so they
 * reflect the latest edit. On Apply the protection dialog checks GetEntry on both pages before it
 * takes passwords, algorithm and rights, and then wipes the boxes.
 */
#include "protect/PasswordPages.h"

#include "app/Language.h"
#include "document/PendingSecurity.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/EyeToggle.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/SkinIcons.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>

namespace {

// Algorithm items: text and the code Apply hands back.
constexpr std::pair<UINT, int> kAlgorithms[] = {
    {IDS_ALGORITHM_RC4_128, 1}, {IDS_ALGORITHM_AES_128, 2}, {IDS_ALGORITHM_AES_256, 3}};

void FillCombo(CComboBox* combo, std::initializer_list<std::pair<UINT, int>> items)
{
    if (!combo)
        return;
    combo->ResetContent();
    // The index AddString returns ties each code to its own item, wherever the combo places the
    // text.
    for (const auto& [text, data] : items)
        combo->SetItemData(combo->AddString(LoadLangString(text)), quintptr(data));
}

void SelectData(CComboBox* combo, int data)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            return;
        }
    // A code that no item carries leaves the combo without a choice, which SelectedData reports as
    // its "none" value.
    combo->SetCurSel(-1);
}

int SelectedData(const CComboBox* combo, int none)
{
    const int sel = combo ? combo->GetCurSel() : -1;
    return sel < 0 ? none : int(combo->GetItemData(sel));
}

} // namespace

CPasswordPage::CPasswordPage(UINT templateId, CWnd* parent)
    : CDialogEx(templateId, parent), m_frames(new CGroupFrames(this))
{
}

void CPasswordPage::OnPaint()
{
    QPainter painter(this);
    m_frames->Paint(painter, palette().color(QPalette::Window));
}

// Covers a page destroyed before OnInitDialog, which otherwise wipes this copy itself.
CPasswordPage::~CPasswordPage() { WipeSecret(m_initialPassword); }

BOOL CPasswordPage::OnInitDialog()
{
    const Ids ids = PageIds();
    // Both heights are taken while the page still has its full template size; the resize at the
    // end would spoil the first one.
    m_expandedHeight = height();
    if (CWnd* more = GetDlgItem(IDC_PASSWORD_PAGE_MORE_OPTIONS)) {
        // QRect::bottom() is top + height - 1, so a button at y 100 that is 20 high gives 119, and
        // a collapsed height of 125.
        m_collapsedHeight = more->geometry().bottom() + 6;
        // The arrow picture: its first page while the section is closed, its pressed page open.
        auto* button = GetDlgItemAs<CButton>(IDC_PASSWORD_PAGE_MORE_OPTIONS)
                           ? GetDlgItemAs<CButton>(IDC_PASSWORD_PAGE_MORE_OPTIONS)->GetQtButton()
                           : nullptr;
        if (button && LoadStateIcons(SkinPath(QStringLiteral("Protection/MoreOptions.pdf")), 12, 12, m_arrow)) {
            more->SetWindowText(LoadLangString(IDS_MORE_OPTIONS));
            button->setIconSize(QSize(12, 12));
            // Right-to-left layout puts the icon after the text instead of before it.
            button->setLayoutDirection(Qt::RightToLeft);
        } else {
            // Without the pictures the arrow is part of the caption. ShowArrow then changes
            // nothing, so it looks the same open and closed.
            more->SetWindowText(LoadLangString(IDS_MORE_OPTIONS) + QStringLiteral(" \u25BE"));
        }
    }
    for (int eye : {ids.passwordEye, ids.confirmEye})
        if (auto* button = GetDlgItemAs<CButton>(eye))
            MakeEyeToggle(button->GetQtButton());
    for (const auto& [box, eye] : {std::pair{ids.password, ids.passwordEye}, {ids.confirm, ids.confirmEye}})
        if (auto* edit = GetDlgItemAs<CEdit>(box))
            m_frames->Add(edit, GetDlgItem(eye), edit->GetLineEdit());
    if (auto* metadata = GetDlgItemAs<CButton>(IDC_PASSWORD_PAGE_PLAIN_METADATA))
        metadata->SetCheck(m_initialNoMetadata ? BST_CHECKED : BST_UNCHECKED);
    auto* algorithms = GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_ALGORITHM);
    FillCombo(algorithms, {kAlgorithms[0], kAlgorithms[1], kAlgorithms[2]});
    // A code outside 1-3 would match no item and leave the combo empty, so it is shown as 3.
    SelectData(algorithms, m_initialAlgorithm >= 1 && m_initialAlgorithm <= 3 ? m_initialAlgorithm : 3);
    // The known password goes into both boxes, so a page left alone reads as Set and not as
    // Mismatch. The member is wiped only after the second box is filled.
    SetDlgItemText(ids.password, m_initialPassword);
    SetDlgItemText(ids.confirm, m_initialPassword);
    WipeSecret(m_initialPassword);
    OnControlNotify(IDC_PASSWORD_PAGE_MORE_OPTIONS, BN_CLICKED, [this] { ToggleSection(); });
    OnControlNotify(ids.passwordEye, BN_CLICKED, [this, ids] { ToggleEcho(ids.password); });
    OnControlNotify(ids.confirmEye, BN_CLICKED, [this, ids] { ToggleEcho(ids.confirm); });
    // The page starts closed, matching m_collapsed. No resize handler is called here: the dialog
    // reads the page's height after Create and fits itself to it.
    resize(width(), m_collapsedHeight);
    ShowArrow();
    return TRUE;
}

void CPasswordPage::ShowArrow()
{
    auto* control = GetDlgItemAs<CButton>(IDC_PASSWORD_PAGE_MORE_OPTIONS);
    QAbstractButton* button = control ? control->GetQtButton() : nullptr;
    // Picture 0 is the closed state, 2 the open one; a null picture leaves the button as it is.
    const QImage& arrow = m_arrow[m_collapsed ? 0 : 2];
    if (button && !arrow.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(arrow)));
}

void CPasswordPage::ToggleEcho(int editId)
{
    auto* edit = GetDlgItemAs<CEdit>(editId);
    if (!edit || !edit->GetLineEdit())
        return;
    QLineEdit* line = edit->GetLineEdit();
    line->setEchoMode(line->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

// The page takes its new height first, then the dialog follows by the same difference: with
// heights 125 and 220 it grows by 95 on opening and shrinks by 95 on closing.
void CPasswordPage::ToggleSection()
{
    const int delta = m_expandedHeight - m_collapsedHeight;
    m_collapsed = !m_collapsed;
    resize(width(), m_collapsed ? m_collapsedHeight : m_expandedHeight);
    ShowArrow();
    if (m_resize)
        m_resize(m_collapsed ? -delta : delta);
}

void CPasswordPage::CollapseAndShow(bool resizeDialog)
{
    // A page already closed reports no change, otherwise the dialog would shrink again on each tab
    // switch. While the dialog is still initialising it passes false, as it has yet to settle its
    // own height.
    if (!m_collapsed) {
        m_collapsed = true;
        resize(width(), m_collapsedHeight);
        ShowArrow();
        if (resizeDialog && m_resize)
            m_resize(-(m_expandedHeight - m_collapsedHeight));
    }
    show();
}

PasswordEntry CPasswordPage::GetEntry() const
{
    const Ids ids = PageIds();
    QString password = GetDlgItemText(ids.password), confirm = GetDlgItemText(ids.confirm);
    PasswordEntry entry = PasswordEntry::Set;
    // The order of the tests decides the answer: one filled and one empty box is a Mismatch, and
    // length is judged only once both texts agree. The limit counts UTF-8 bytes, so 64 letters "é"
    // make 128 bytes and are TooLong.
    if (password.isEmpty() && confirm.isEmpty())
        entry = PasswordEntry::Empty;
    else if (password != confirm)
        entry = PasswordEntry::Mismatch;
    else if (password.toUtf8().size() > kMaxPasswordBytes)
        entry = PasswordEntry::TooLong;
    // There is a single return so that every outcome passes these wipes.
    WipeSecret(password);
    WipeSecret(confirm);
    return entry;
}

QString CPasswordPage::GetPassword() const { return GetDlgItemText(PageIds().password); }

int CPasswordPage::GetAlgorithm() const
{
    // Without a combo or a choice this gives 0, which is no algorithm code; the dialog's OnOK
    // hands nothing back for it.
    return SelectedData(GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_ALGORITHM), 0);
}

bool CPasswordPage::GetNoMetadata() const
{
    const auto* metadata = GetDlgItemAs<CButton>(IDC_PASSWORD_PAGE_PLAIN_METADATA);
    return metadata && metadata->GetCheck() == BST_CHECKED;
}

QString CPasswordPage::GetConfirmLabel() const { return GetDlgItemText(PageIds().confirmLabel); }

void CPasswordPage::WipePasswords()
{
    const Ids ids = PageIds();
    for (int id : {ids.password, ids.confirm})
        if (auto* edit = GetDlgItemAs<CEdit>(id); edit && edit->GetLineEdit()) {
            // QString data is implicitly shared, and writing to it while shared detaches a copy.
            // The box is therefore cleared before the text is wiped.
            QString text = edit->GetLineEdit()->text();
            edit->GetLineEdit()->clear();
            WipeSecret(text);
        }
}

COpenPwdDlg::COpenPwdDlg(CWnd* parent) : CPasswordPage(IDD_OPEN_PASSWORD_PAGE, parent) {}

CPasswordPage::Ids COpenPwdDlg::PageIds() const
{
    // The values are positional and must follow the field order of Ids; all are ints, so the
    // compiler would accept a swap.
    return {IDC_OPEN_PASSWORD_PAGE_DOCUMENT_OPEN_PASSWORD_EDIT,
            IDC_OPEN_PASSWORD_PAGE_CONFIRM_DOCUMENT_OPEN_EDIT,
            IDC_OPEN_PASSWORD_PAGE_SHOW_CHECK,
            IDC_OPEN_PASSWORD_PAGE_SHOW_CHECK_SECOND,
            IDC_OPEN_PASSWORD_PAGE_DOCUMENT_OPEN_PASSWORD_LABEL,
            IDC_OPEN_PASSWORD_PAGE_CONFIRM_DOCUMENT_OPEN_PASSWORD_LABEL};
}

CPermPwdDlg::CPermPwdDlg(CWnd* parent) : CPasswordPage(IDD_PERMISSION_PASSWORD_PAGE, parent) {}

CPasswordPage::Ids CPermPwdDlg::PageIds() const
{
    return {IDC_PERMISSION_PASSWORD_PAGE_PERMISSIONS_PASSWORD_EDIT,
            IDC_PERMISSION_PASSWORD_PAGE_CONFIRM_PERMISSIONS_PASSWORD_EDIT,
            IDC_PERMISSION_PASSWORD_PAGE_SHOW_CHECK,
            IDC_PERMISSION_PASSWORD_PAGE_SHOW_CHECK_SECOND,
            IDC_PERMISSION_PASSWORD_PAGE_PERMISSIONS_PASSWORD_LABEL,
            IDC_PERMISSION_PASSWORD_PAGE_CONFIRM_PERMISSIONS_PASSWORD_LABEL};
}

BOOL CPermPwdDlg::OnInitDialog()
{
    // The base fills the controls common to both pages; only the rights are left to do here.
    CPasswordPage::OnInitDialog();
    auto* print = GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_PRINT);
    auto* changes = GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_CHANGES);
    FillCombo(print, {{IDS_RIGHT_NONE, int(PrintRight::None)},
                      {IDS_PRINT_LOW_RESOLUTION, int(PrintRight::LowResolution)},
                      {IDS_PRINT_HIGH_RESOLUTION, int(PrintRight::HighResolution)}});
    FillCombo(changes, {{IDS_RIGHT_NONE, int(ChangeRight::None)},
                        {IDS_CHANGE_ASSEMBLY, int(ChangeRight::Assembly)},
                        {IDS_CHANGE_FILL_AND_SIGN, int(ChangeRight::FillAndSign)},
                        {IDS_CHANGE_COMMENT_FILL_AND_SIGN, int(ChangeRight::CommentFillAndSign)},
                        {IDS_CHANGE_ANY_EXCEPT_EXTRACTING, int(ChangeRight::AnyExceptExtracting)}});
    // The controls can show only the choices on offer, so the word may hold more than they
    // express. m_initialWord is kept for that reason, and RightsUntouched compares against this
    // same reading.
    const PermissionChoices shown = ReadPermissionWord(m_initialWord);
    SelectData(print, int(shown.print));
    SelectData(changes, int(shown.changes));
    CheckDlgButton(IDC_PERMISSION_COPY, shown.copy ? 1 : 0);
    CheckDlgButton(IDC_PERMISSION_ACCESSIBILITY, shown.access ? 1 : 0);
    return TRUE;
}

PermissionChoices CPermPwdDlg::GetChoices() const
{
    PermissionChoices c;
    c.print = PrintRight(SelectedData(GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_PRINT), 0));
    c.changes = ChangeRight(SelectedData(GetDlgItemAs<CComboBox>(IDC_PASSWORD_PAGE_CHANGES), 0));
    c.copy = IsDlgButtonChecked(IDC_PERMISSION_COPY) != 0;
    // Copying includes accessibility access, the same rule BuildPermissionWord applies, so the
    // choices agree with the word built from them.
    c.access = IsDlgButtonChecked(IDC_PERMISSION_ACCESSIBILITY) != 0 || c.copy;
    return c;
}

#include "moc_PasswordPages.cpp"
