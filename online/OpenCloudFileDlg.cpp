#include "online/OpenCloudFileDlg.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QPainter>

namespace {
constexpr int kIdSeparator = 1489, kIdHeadline = 1724, kIdQuestion = 1374, kIdPicture = 1723;
} // namespace

COpenCloudFileDlg::COpenCloudFileDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_OPEN_CLOUD_FILE, parent) {}

BOOL COpenCloudFileDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The template's caption, in the interface language.
    SetCaption(GetWindowText());
    if (m_bChangedInCloud) {
        SetDlgItemText(kIdHeadline, LoadLangString(34438));
        SetDlgItemText(kIdQuestion, LoadLangString(34439));
        SetDlgItemText(kFirst, LoadLangString(34440));
    }
    if (CWnd* headline = GetDlgItem(kIdHeadline))
        headline->setFont(m_captionFont);
    for (int id : {kIdSeparator, kIdPicture})
        if (CWnd* w = GetDlgItem(id))
            w->hide();
    return TRUE;
}

BOOL COpenCloudFileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == kFirst || id == kOpenLocal || id == kOpenCloud) {
        EndDialog(id);
        return TRUE;
    }
    return CSkinnedDialogFrame::OnCommand(wParam, lParam);
}

void COpenCloudFileDlg::PaintBody(QPainter& painter)
{
    if (CWnd* separator = GetDlgItem(kIdSeparator)) {
        const QRect r = separator->geometry();
        painter.fillRect(QRect(r.left(), r.center().y(), r.width(), 1), QColor(213, 213, 213));
    }
}
