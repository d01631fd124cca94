// answer-file <path>|cancel: waits for a file dialog (open or save) and answers it
// with the path (relative paths: beside the script when there, else below the output folder) or
// cancels it. The step ends once the dialog is gone: the file chosen is then open or saved (or a
// window the choice brought up, a password prompt or a message, stands in front).
#include "tests/common/FileDialogAnswer.h"
#include "tests/driver/steps/AnswerSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

VOREL_DRIVER_STEP("answer-file", "answer-file <path>|cancel", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected a path or cancel");
    if (std::optional<drive::Result> done = drive::AnswerOutcome(ctx))
        return *done;
    drive::PendingAnswer& answer = drive::CurrentAnswer();
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            dialog = d;
    if (!dialog)
        return drive::WaitFor(ctx, "no file dialog appeared");
    if (args[0] == QLatin1String("cancel")) {
        answer.Give(dialog, QStringLiteral("cancelled"));
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return drive::Result::Again();
    }
    const QString path =
        dialog->acceptMode() == QFileDialog::AcceptOpen ? drive::ResolveInput(ctx, args[0]) : ctx.Resolve(args[0]);
    // The answer is the user's final choice: a file left by an earlier run is replaced without
    // the dialog's own question.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    vtest::TypeIntoFileDialog(dialog, path);
    answer.Give(dialog, path);
    QTimer::singleShot(0, dialog, &QDialog::accept);
    return drive::Result::Again();
});
