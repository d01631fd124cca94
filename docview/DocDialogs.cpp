#include "docview/DocDialogs.h"

#include "app/Language.h"
#include "docview/PendingSecurity.h"

namespace {
constexpr UINT kIdPasswordDlg = 323;
constexpr UINT kIdOpenErrorDlg = 489;
constexpr UINT kIdSavePromptDlg = 573;
constexpr int kIdMessage = 1374;
constexpr int kIdPasswordEdit = 1375;
constexpr int kIdIcon = 1372;
} // namespace

CUnlockPwdDlg::CUnlockPwdDlg(CWnd* parent) : CDialogEx(kIdPasswordDlg, parent) {}

CUnlockPwdDlg::~CUnlockPwdDlg() { WipeSecret(m_strPassword); }

void CUnlockPwdDlg::SetStrings(const QString& fileName, const QString& message, const QString&)
{
    m_fileName = fileName;
    m_message = message;
}

BOOL CUnlockPwdDlg::OnInitDialog()
{
    QString text = m_message;
    if (text.isEmpty()) {
        // The name is an argument of the text, never part of the format.
        text = m_nMode == 1 ? LoadLangString(34901) : LoadLangString(34050).replace(QLatin1String("%s"), m_fileName);
    }
    SetDlgItemText(kIdMessage, text);
    if (CWnd* edit = GetDlgItem(kIdPasswordEdit))
        edit->SetFocus();
    return TRUE;
}

void CUnlockPwdDlg::OnOK()
{
    m_strPassword = GetDlgItemText(kIdPasswordEdit);
    SetDlgItemText(kIdPasswordEdit, QString());
    EndDialog(IDOK);
}

CBrxEdt_OpenPDFErroDlg::CBrxEdt_OpenPDFErroDlg(CWnd* parent) : CDialogEx(kIdOpenErrorDlg, parent) {}

CBrxEdt_SavePromptDlg::CBrxEdt_SavePromptDlg(const QString& documentName, CWnd* parent)
    : CDialogEx(kIdSavePromptDlg, parent), m_documentName(documentName)
{
}

BOOL CBrxEdt_SavePromptDlg::OnInitDialog()
{
    QString text = LoadLangString(34134);
    const int at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, m_documentName);
    SetDlgItemText(kIdMessage, text);
    if (CWnd* icon = GetDlgItem(kIdIcon))
        icon->ShowWindow(SW_HIDE);
    CCmdTarget::OnCommand(IDNO, [this] { EndDialog(IDNO); });
    return TRUE;
}
