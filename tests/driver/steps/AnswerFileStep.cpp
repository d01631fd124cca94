// answer-file <path>|cancel: waits for a file dialog (open or save) and answers it
// with the path (relative paths: beside the script when there, else below the output folder) or
// cancels it.
#include "tests/common/FileDialogAnswer.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

VOREL_DRIVER_STEP("answer-file", "answer-file <path>|cancel", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected a path or cancel");
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            dialog = d;
    if (!dialog)
        return drive::WaitFor(ctx, "no file dialog appeared");
    if (args[0] == QLatin1String("cancel")) {
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return drive::Result::Ok();
    }
    const QString path =
        dialog->acceptMode() == QFileDialog::AcceptOpen ? drive::ResolveInput(ctx, args[0]) : ctx.Resolve(args[0]);
    // The answer is the user's final choice: a file left by an earlier run is replaced without
    // the dialog's own question.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    vtest::TypeIntoFileDialog(dialog, path);
    QTimer::singleShot(0, dialog, &QDialog::accept);
    return drive::Result::Ok(path);
});
