/*
 * Builds the small security prompts on one shared base. The base constructor takes the template
 * and whether there is a close box, and sets up the frame; OnInitDialog then renders the padlock
 * and sets the fonts, and PaintBody draws the padlock. The derived prompts pick a template, and
 * the save hint can also swap in a first line, which the caller has to set before DoModal.
 */
#include "protect/SecurityPrompts.h"

#include "app/InterfaceFonts.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QPainter>

namespace {
} // namespace

CSecurityPromptDlg::CSecurityPromptDlg(UINT templateId, bool closeBox, CWnd* parent)
    : CSkinnedDialogFrame(templateId, parent)
{
    SetCaptionBar(false);
    // The close box sits 20 pixels from the right edge and 12 below the top, 32 square.
    SetCloseBox(closeBox, 32, 20, 12);
    SetCornerRadius(2.5);
}

BOOL CSecurityPromptDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The icon control only marks a place: it is hidden, but its geometry still tells PaintBody
    // where the padlock goes.
    if (CWnd* icon = GetDlgItem(IDC_SECURITY_PROMPT_ICON)) {
        m_padlock = RenderSkinIcon(SkinPath(QStringLiteral("SecurityIcon.pdf")), 0, icon->width(), icon->height());
        icon->hide();
    }
    const QFont bold = InterfaceFont(15, QFont::Bold);
    const QFont regular = InterfaceFont(13, QFont::Normal);
    if (CWnd* first = GetDlgItem(IDC_SECURITY_PROMPT_FIRST_LINE))
        first->setFont(bold);
    if (CWnd* second = GetDlgItem(IDC_SECURITY_PROMPT_SECOND_LINE))
        second->setFont(regular);
    // Removing the security is the one answer here that gives something up: keys start on Cancel.
    if (GetTemplateId() == IDD_REMOVE_PASSWORD_PROMPT)
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void CSecurityPromptDlg::PaintBody(QPainter& painter)
{
    CWnd* icon = GetDlgItem(IDC_SECURITY_PROMPT_ICON);
    if (!icon || m_padlock.isNull())
        return;
    const QRect slot = icon->geometry();
    // Drawn at the size PictureSize gives, centred on the slot, not stretched to fill it.
    const QSize size = PictureSize(m_padlock);
    painter.drawImage(QRect(slot.center() - QPoint(size.width() / 2, size.height() / 2), size), m_padlock);
}

CChangeSecurityPromptDlg::CChangeSecurityPromptDlg(CWnd* parent)
    : CSecurityPromptDlg(IDD_CHANGE_SECURITY_PROMPT, false, parent)
{
}

CRemovePasswordPromptDlg::CRemovePasswordPromptDlg(CWnd* parent)
    : CSecurityPromptDlg(IDD_REMOVE_PASSWORD_PROMPT, true, parent)
{
}

CPasswordSaveHintDlg::CPasswordSaveHintDlg(CWnd* parent) : CSecurityPromptDlg(IDD_PASSWORD_SAVE_HINT, true, parent) {}

BOOL CPasswordSaveHintDlg::OnInitDialog()
{
    CSecurityPromptDlg::OnInitDialog();
    // An empty text keeps the template's own line; RunProtection passes one unless a new open
    // password was set.
    if (!m_strText.isEmpty())
        SetDlgItemText(IDC_SECURITY_PROMPT_FIRST_LINE, m_strText);
    return TRUE;
}

#include "moc_SecurityPrompts.cpp"
