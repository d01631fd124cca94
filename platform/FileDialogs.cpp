#include "platform/FileDialogs.h"

#include <QFileDialog>

namespace {

QString Ask(QWidget* parent, const QString& caption, const QString& name, const QString& filter, bool save)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return Ask(parent, caption, QString(), filter, false);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter)
{
    return Ask(parent, caption, proposedName, filter, true);
}
