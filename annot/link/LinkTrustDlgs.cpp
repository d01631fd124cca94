/*
 * Prepares the two confirmation dialogs shown before a link is followed. Each one adds a warning
 * icon, then reads its sentence from the dialog template, fills in the target and the button
 * captions, and puts the result back as plain text. The caller has to set the path or address
 * before DoModal, as it is read during initialization.
 */
#include "annot/link/LinkTrustDlgs.h"

#include "resources/ResourceIds.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

void ShowWarningIcon(CDialog* dlg)
{
    CWnd* slot = dlg->GetDlgItem(IDC_LINK_TRUST_ICON_SLOT);
    if (!slot)
        return;
    auto* icon = new QLabel(slot);
    // Takes the longer side of the slot, or 32 if either side is zero: 20 by 30 gives 30, 0 by 40
    // gives 32.
    const int side = std::min(slot->width(), slot->height()) > 0 ? std::max(slot->width(), slot->height()) : 32;
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->setGeometry(0, 0, side, side);
    slot->resize(side, side);
    icon->show();
}

// Fills the %s of a sentence one after another with the arguments, which stay plain text (a %s
// inside an argument is not filled again).
QString FillIn(const QString& sentence, const QStringList& args)
{
    // The search runs over the sentence and never over the output. "Open %s? %s" with "a%s.pdf"
    // and "Yes" gives "Open a%s.pdf? Yes". Surplus arguments are dropped, and surplus placeholders
    // stay as they are.
    QString out;
    int from = 0;
    for (const QString& arg : args) {
        const int at = sentence.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        out += sentence.mid(from, at - from) + arg;
        from = at + 2;
    }
    return out + sentence.mid(from);
}

// Removes the & that marks a button's shortcut key, so the sentence names the button as the user
// sees it.
QString Caption(CDialog* dlg, int id)
{
    QString text = dlg->GetDlgItemText(id);
    return text.remove(QLatin1Char('&'));
}

// Labels show the target as plain text, never as markup.
void SetPlainText(CDialog* dlg, int id, const QString& text)
{
    if (CWnd* w = dlg->GetDlgItem(id))
        for (QLabel* label : w->findChildren<QLabel*>()) {
            // Set before the text arrives, because a label left on automatic detection could take
            // a file name or address for rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
        }
    dlg->SetDlgItemText(id, text);
}

} // namespace

CBrxEdt_TrustLanchFileDlg::CBrxEdt_TrustLanchFileDlg(CWnd* parent) : CDialogEx(IDD_TRUST_LAUNCH_FILE, parent) {}

BOOL CBrxEdt_TrustLanchFileDlg::OnInitDialog()
{
    ShowWarningIcon(this);
    // A path ending in a slash has no file name, so the whole path is shown instead.
    const QString name = QFileInfo(m_filePath).fileName().isEmpty() ? m_filePath : QFileInfo(m_filePath).fileName();
    SetPlainText(this, IDC_LINK_TRUST_FILE_SENTENCE,
                 FillIn(GetDlgItemText(IDC_LINK_TRUST_FILE_SENTENCE), {name, Caption(this, IDOK)}));
    SetPlainText(this, IDC_LINK_TRUST_FILE_PATH, m_filePath);
    return TRUE;
}

CBrxEdt_TrustWebSiteDlg::CBrxEdt_TrustWebSiteDlg(CWnd* parent) : CDialogEx(IDD_TRUST_WEB_SITE, parent) {}

BOOL CBrxEdt_TrustWebSiteDlg::OnInitDialog()
{
    ShowWarningIcon(this);
    SetPlainText(
        this, IDC_LINK_TRUST_WEB_SENTENCE,
        FillIn(GetDlgItemText(IDC_LINK_TRUST_WEB_SENTENCE), {m_address, Caption(this, IDOK), Caption(this, IDCANCEL)}));
    return TRUE;
}

#include "moc_LinkTrustDlgs.cpp"
