/*
 * Runs the modal folder prompt. The free BrowseForFolder copies the start folder and caption into
 * the dialog before DoModal, OnInitDialog moves them into the controls, and OnOK stores the edit
 * text in m_strFolder. The caller's string is written only after an OK with a non-empty folder.
 */
#include "ui/controls/SelectFolderDlg.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlText.h"

#include <QFileDialog>

CSelectFolderDlg::CSelectFolderDlg(CWnd* parent) : CDialogEx(IDD_SELECT_FOLDER, parent)
{
    OnControlNotify(IDC_SELECT_FOLDER_BROWSE, BN_CLICKED, [this] { Browse(); });
}

BOOL CSelectFolderDlg::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_SELECT_FOLDER);
    // Set after the translation call, so the caller's title is the one that stays.
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
    if (!m_strInitFolder.isEmpty())
        SetDlgItemText(IDC_SELECT_FOLDER_PATH, m_strInitFolder);
    return TRUE;
}

QString CSelectFolderDlg::BrowseForFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
}

void CSelectFolderDlg::Browse()
{
    const QString chosen =
        BrowseForFolder(ControlText(IDS_BROWSE_FOLDER_TITLE), GetDlgItemText(IDC_SELECT_FOLDER_PATH));
    SetDlgItemText(IDC_SELECT_FOLDER_PATH, chosen);
}

QString CSelectFolderDlg::WithTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty: adding a slash would turn it into the root and hide that
    // nothing was entered. "C:/out" becomes "C:/out/".
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

void CSelectFolderDlg::OnOK()
{
    m_strFolder = WithTrailingSeparator(GetDlgItemText(IDC_SELECT_FOLDER_PATH));
    EndDialog(IDOK);
}

bool BrowseForFolder(const QString& title, QString* folder, CWnd* owner)
{
    CSelectFolderDlg dialog(owner);
    if (folder)
        dialog.m_strInitFolder = *folder;
    dialog.m_strTitle = title;
    // OK on an empty box also ends with IDOK, so the folder has to be tested as well.
    if (dialog.DoModal() != IDOK || dialog.m_strFolder.isEmpty())
        return false;
    if (folder)
        *folder = dialog.m_strFolder;
    return true;
}

#include "moc_SelectFolderDlg.cpp"
