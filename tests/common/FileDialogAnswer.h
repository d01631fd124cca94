#pragma once
// Answers the toolkit's file dialog as a person does: by typing into its name box.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace vtest {

// Puts `name` in the dialog's name box: a name in the folder shown, several quoted names, or an
// absolute path (whose folder the dialog then shows). QFileDialog::selectFile alone leaves the box
// as it is while the box has the keyboard focus, so a dialog that took the focus before the
// answer came was accepted with an empty box, which it ignores: the test waited on it for ever.
inline void TypeIntoFileDialog(QFileDialog* dialog, const QString& name)
{
    dialog->selectFile(name);
    if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        box->setText(QDir::isRelativePath(name) ? name : QFileInfo(name).fileName());
}

} // namespace vtest
