#include "navpanes/attachments/AttachmentDescDlg.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QLineEdit>
#include <QPainter>

namespace {
} // namespace

CAttachmentDescDlg::CAttachmentDescDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_ATTACHMENT_DESC, parent)
{
    m_bDimOwner = 0;
}

BOOL CAttachmentDescDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    TranslateDialog("VorelPDF", this, IDD_ATTACHMENT_DESC);
    // The caption bar shows the dialog's title, on the body's grey; the controls go below it.
    SetCaption(GetWindowText());
    SetCaptionBarStyle(kCaptionHeight, Background());
    MoveBodyBelowCaption();
    if (CWnd* label = GetDlgItem(IDC_ATTACHMENT_DESC_LABEL))
        label->setFont(m_labelFont);
    if (CWnd* line = GetDlgItem(IDC_ATTACHMENT_DESC_SEPARATOR))
        line->hide();
    SetDlgItemText(IDC_ATTACHMENT_DESCRIPTION, m_strDescription);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ATTACHMENT_DESCRIPTION))) {
        edit->deselect();
        edit->setCursorPosition(int(m_strDescription.size()));
        edit->setFocus();
    } else if (CWnd* e = GetDlgItem(IDC_ATTACHMENT_DESCRIPTION)) {
        e->setFocus();
    }
    // Beside the row, even when that is partly off the screen.
    if (!m_rcAnchor.IsRectEmpty())
        move(m_rcAnchor.right, m_rcAnchor.top);
    return FALSE;
}

void CAttachmentDescDlg::OnOK()
{
    m_strDescription = GetDlgItemText(IDC_ATTACHMENT_DESCRIPTION);
    CSkinnedDialogFrame::OnOK();
}

void CAttachmentDescDlg::PaintBody(QPainter& painter)
{
    // The separator line along the top of the hidden static.
    if (CWnd* line = GetDlgItem(IDC_ATTACHMENT_DESC_SEPARATOR)) {
        const QRect r = line->geometry();
        painter.setPen(QColor(213, 213, 213));
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
    }
}

#include "moc_AttachmentDescDlg.cpp"
