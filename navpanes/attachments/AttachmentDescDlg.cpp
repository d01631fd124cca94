#include "navpanes/attachments/AttachmentDescDlg.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kIdLabel = 1229, kIdEdit = 1644, kIdSeparator = 1538;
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
    if (CWnd* label = GetDlgItem(kIdLabel))
        label->setFont(m_labelFont);
    if (CWnd* line = GetDlgItem(kIdSeparator))
        line->hide();
    SetDlgItemText(kIdEdit, m_strDescription);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kIdEdit))) {
        edit->deselect();
        edit->setCursorPosition(int(m_strDescription.size()));
        edit->setFocus();
    } else if (CWnd* e = GetDlgItem(kIdEdit)) {
        e->setFocus();
    }
    // Beside the row, even when that is partly off the screen.
    if (!m_rcAnchor.IsRectEmpty())
        move(m_rcAnchor.right, m_rcAnchor.top);
    return FALSE;
}

void CAttachmentDescDlg::OnOK()
{
    m_strDescription = GetDlgItemText(kIdEdit);
    CSkinnedDialogFrame::OnOK();
}

void CAttachmentDescDlg::PaintBody(QPainter& painter)
{
    // The separator line along the top of the hidden static.
    if (CWnd* line = GetDlgItem(kIdSeparator)) {
        const QRect r = line->geometry();
        painter.setPen(QColor(213, 213, 213));
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
    }
}
