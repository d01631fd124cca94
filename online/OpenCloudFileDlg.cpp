/*
 * Asks which copy of a cloud file to use and ends with the id of the button pressed. One template
 * serves both cases: m_bChangedInCloud, read once in OnInitDialog, decides whether the headline,
 * question and first button keep their template texts or get the cloud-changed ones.
 */
#include "online/OpenCloudFileDlg.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QPainter>

namespace {
} // namespace

COpenCloudFileDlg::COpenCloudFileDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_OPEN_CLOUD_FILE, parent) {}

BOOL COpenCloudFileDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The template's caption, in the interface language.
    SetCaption(GetWindowText());
    if (m_bChangedInCloud) {
        SetDlgItemText(IDC_OPEN_CLOUD_FILE_HEADLINE, LoadLangString(IDS_CLOUD_FILE_CHANGED));
        SetDlgItemText(IDC_OPEN_CLOUD_FILE_QUESTION, LoadLangString(IDS_CLOUD_FILE_CHANGED_QUESTION));
        SetDlgItemText(IDC_OPEN_CLOUD_FILE_FIRST, LoadLangString(IDS_CLOUD_DOWNLOAD));
    }
    if (CWnd* headline = GetDlgItem(IDC_OPEN_CLOUD_FILE_HEADLINE))
        headline->setFont(m_captionFont);
    // Hidden but kept in the dialog, because PaintBody takes the separator's position from its
    // control.
    for (int id : {IDC_OPEN_CLOUD_FILE_SEPARATOR, IDC_OPEN_CLOUD_FILE_PICTURE})
        if (CWnd* w = GetDlgItem(id))
            w->hide();
    return TRUE;
}

BOOL COpenCloudFileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == IDC_OPEN_CLOUD_FILE_FIRST || id == IDC_OPEN_CLOUD_FILE_OPEN_LOCAL ||
        id == IDC_OPEN_CLOUD_FILE_OPEN_CLOUD) {
        // The id itself is the dialog's result, so the caller must tell the first button's two
        // meanings apart by m_bChangedInCloud.
        EndDialog(id);
        return TRUE;
    }
    return CSkinnedDialogFrame::OnCommand(wParam, lParam);
}

void COpenCloudFileDlg::PaintBody(QPainter& painter)
{
    if (CWnd* separator = GetDlgItem(IDC_OPEN_CLOUD_FILE_SEPARATOR)) {
        const QRect r = separator->geometry();
        // A line one pixel high through the middle of the hidden control, over its full width.
        painter.fillRect(QRect(r.left(), r.center().y(), r.width(), 1), QColor(213, 213, 213));
    }
}

#include "moc_OpenCloudFileDlg.cpp"
