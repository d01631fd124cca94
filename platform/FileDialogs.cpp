/*
 * Runs one modal Qt file dialog through Ask, which the three public functions call with different
 * modes.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QPointer>

namespace {

QStringList Ask(QWidget* parent, const QString& caption, const QString& name, const QString& filter, bool save,
                bool several = false)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet; the opening modes accept existing
    // files only.
    dialog.setFileMode(save ? QFileDialog::AnyFile : several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!name.isEmpty())
        dialog.selectFile(name);
    // The parent may be destroyed while exec runs its own event loop; the pointer then reads null
    // and focus is left alone.
    QPointer<QWidget> owner(parent);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The keyboard goes back to the window the dialog was asked for.
    if (owner) {
        owner->window()->activateWindow();
        owner->setFocus(Qt::OtherFocusReason);
    }
    return accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // An empty list yields an empty string here, so cancelling needs no case of its own.
    return Ask(parent, caption, QString(), filter, false).value(0);
}

QStringList AskOpenFileNames(QWidget* parent, const QString& caption, const QString& filter)
{
    return Ask(parent, caption, QString(), filter, false, true);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter)
{
    return Ask(parent, caption, proposedName, filter, true).value(0);
}
