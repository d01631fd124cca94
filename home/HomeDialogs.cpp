/*
 * Checks new file names and runs the start page's three small dialogs. The two naming dialogs fill
 * their edit field from a string the caller can set and change that string only on an accepted OK,
 * so a cancelled dialog leaves it as it was. The rename dialog itself refuses just an empty text;
 * the other name rules and the kept extension belong to RenameTarget, a separate step. The
 * progress window does not close itself: its mark leads to OnCancel, which only calls the owner's
 * callback.
 */
#include "home/HomeDialogs.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>

namespace {

// Covers the codes below 0x20 and 0x7f, so a tab or line break pasted into a name is found.
bool HasControlCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Clicks on the progress strip's "X".
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_click)
            m_click();
        // False lets the release go on to the watched control as well.
        return false;
    }

private:
    std::function<void()> m_click;
};

} // namespace

QString NameWithoutExtension(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot does not count: "a.b.pdf" gives "a.b", while ".profile" comes back whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString RenameTarget(const QString& path, const QString& newName, QString* error)
{
    // The name is tested as typed, not trimmed: " x" passes with its blank, blanks alone fail.
    // ".." is refused anywhere in the text, so "a..b" fails too.
    const bool bad = newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\')) ||
                     newName.contains(QLatin1String("..")) || newName == QLatin1String(".") ||
                     HasControlCharacter(newName) || newName.trimmed().isEmpty();
    if (bad) {
        if (error)
            *error = LoadLangString(IDS_RENAME_BAD_NAME);
        return {};
    }
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last suffix is kept: "/docs/a.tar.gz" with the new name "b" gives "/docs/b.gz".
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return QDir(info.path()).filePath(newName + ext);
}

// ---- Rename

CRenameDlg::CRenameDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_RENAME, parent)
{
    // The template's label heads the dialog; a caption bar would cover it.
    SetCaptionBar(false);
}

BOOL CRenameDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The template's caption, in the interface language.
    SetCaption(GetWindowText());
    // Kept apart from m_name so that OnNameChange can tell an edited name from the one the dialog
    // opened with.
    m_original = m_name;
    SetDlgItemText(IDC_HOME_DIALOG_NAME_EDIT, m_name);
    if (CWnd* control = GetDlgItem(IDC_HOME_DIALOG_NAME_EDIT))
        if (auto* edit = control->findChild<QLineEdit*>())
            edit->selectAll();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->setEnabled(false);
    // Connected after the field is filled and OK is greyed, so that filling it does not count as
    // an edit.
    OnControlNotify(IDC_HOME_DIALOG_NAME_EDIT, EN_CHANGE, [this] { OnNameChange(); });
    if (CWnd* edit = GetDlgItem(IDC_HOME_DIALOG_NAME_EDIT))
        edit->setFocus();
    // FALSE because the focus has been set here; TRUE would let the dialog choose the focused
    // control.
    return FALSE;
}

void CRenameDlg::OnNameChange()
{
    const QString text = GetDlgItemText(IDC_HOME_DIALOG_NAME_EDIT);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->setEnabled(!text.isEmpty() && text != m_original);
}

void CRenameDlg::OnOK()
{
    const QString text = GetDlgItemText(IDC_HOME_DIALOG_NAME_EDIT);
    if (text.isEmpty())
        return;
    m_name = text;
    EndDialog(IDOK);
}

// ---- New classification

CNewClassicDlg::CNewClassicDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_NEW_CLASSIC, parent)
{
    SetCaptionBar(false);
    SetCaption(LoadLangString(IDS_HOME_NEW_CLASSIFICATION));
}

BOOL CNewClassicDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    SetDlgItemText(IDC_HOME_DIALOG_NAME_EDIT, m_strName);
    if (CWnd* edit = GetDlgItem(IDC_HOME_DIALOG_NAME_EDIT))
        edit->setFocus();
    return FALSE;
}

void CNewClassicDlg::OnOK()
{
    // A name of blanks only is no name: it would make a group nobody can tell apart.
    const QString name = GetDlgItemText(IDC_HOME_DIALOG_NAME_EDIT).trimmed();
    if (name.isEmpty())
        return;
    m_strName = name;
    EndDialog(IDOK);
}

// ---- Upload progress

CUploadProgressDlg::CUploadProgressDlg(CWnd* owner, std::function<void()> cancel)
    : CDialogEx(IDD_UPLOAD_PROGRESS, owner), m_cancel(std::move(cancel))
{
}

BOOL CUploadProgressDlg::OnInitDialog()
{
    SetRange(0, 100);
    if (CWnd* mark = GetDlgItem(IDC_HOME_DIALOG_CLOSE_MARK)) {
        mark->setCursor(Qt::PointingHandCursor);
        mark->installEventFilter(new ClickFilter(mark, [this] { OnCancel(); }));
    }
    return TRUE;
}

QProgressBar* CUploadProgressDlg::Bar() const
{
    CWnd* control = GetDlgItem(IDC_HOME_DIALOG_PROGRESS);
    return control ? control->findChild<QProgressBar*>() : nullptr;
}

void CUploadProgressDlg::SetRange(int lower, int upper)
{
    // The cast gives null for a missing control or one of another class, and the call then does
    // nothing.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_HOME_DIALOG_PROGRESS)))
        bar->SetRange32(lower, upper);
}

void CUploadProgressDlg::SetPos(int value)
{
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_HOME_DIALOG_PROGRESS)))
        bar->SetPos(value);
}

void CUploadProgressDlg::OnCancel()
{
    // The owner ends the transfer and destroys this window.
    if (m_cancel)
        m_cancel();
}

BOOL CUploadProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A second way to the same cancel, for a mark that reports a command instead of a mouse
    // release.
    if (LOWORD(wParam) == IDC_HOME_DIALOG_CLOSE_MARK) {
        OnCancel();
        return TRUE;
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

#include "moc_HomeDialogs.cpp"
