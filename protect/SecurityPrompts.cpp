#include "protect/SecurityPrompts.h"

#include "resources/ResourceIds.h"

namespace {
constexpr int kIdIcon = 1372, kIdFirstLine = 1374;
} // namespace

CSecurityPromptDlg::CSecurityPromptDlg(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent) {}

BOOL CSecurityPromptDlg::OnInitDialog()
{
    if (CWnd* icon = GetDlgItem(kIdIcon))
        icon->hide();
    if (CWnd* first = GetDlgItem(kIdFirstLine)) {
        QFont bold = first->font();
        bold.setBold(true);
        first->setFont(bold);
    }
    return TRUE;
}

CChangeSecurityPromptDlg::CChangeSecurityPromptDlg(CWnd* parent)
    : CSecurityPromptDlg(IDD_CHANGE_SECURITY_PROMPT, parent)
{
}

CRemovePasswordPromptDlg::CRemovePasswordPromptDlg(CWnd* parent)
    : CSecurityPromptDlg(IDD_REMOVE_PASSWORD_PROMPT, parent)
{
}

CPasswordSaveHintDlg::CPasswordSaveHintDlg(CWnd* parent) : CSecurityPromptDlg(IDD_PASSWORD_SAVE_HINT, parent) {}

BOOL CPasswordSaveHintDlg::OnInitDialog()
{
    CSecurityPromptDlg::OnInitDialog();
    if (!m_strText.isEmpty())
        SetDlgItemText(kIdFirstLine, m_strText);
    return TRUE;
}
