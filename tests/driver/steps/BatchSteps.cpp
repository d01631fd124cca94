// answer-files <path>...: waits for a file dialog that takes several files and answers
// it with them (relative paths: beside the script when there, else below the output folder; all in
// one folder, as a person picks them). expect-batch <done> <failed>: waits for the
// batch dialog's run to end and compares how many files ended done and failed.
#include "batch/MultiplDlg.h"
#include "tests/common/FileDialogAnswer.h"
#include "tests/driver/steps/AnswerSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

VOREL_DRIVER_STEP("answer-files", "answer-files <path>...", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty())
        return drive::Result::Fail("expected one or more paths");
    if (std::optional<drive::Result> done = drive::AnswerOutcome(ctx))
        return *done;
    drive::PendingAnswer& answer = drive::CurrentAnswer();
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && d->fileMode() == QFileDialog::ExistingFiles)
            dialog = d;
    if (!dialog)
        return drive::WaitFor(ctx, "no dialog for several files appeared");
    QStringList names;
    QString folder;
    for (const QString& arg : args) {
        const QFileInfo file(drive::ResolveInput(ctx, arg));
        if (!folder.isEmpty() && file.absolutePath() != folder)
            return drive::Result::Fail("the files must lie in one folder");
        folder = file.absolutePath();
        names << QStringLiteral("\"%1\"").arg(file.fileName());
    }
    dialog->setDirectory(folder);
    vtest::TypeIntoFileDialog(dialog, names.join(QLatin1Char(' ')));
    answer.Give(dialog, names.join(QLatin1Char(' ')));
    QTimer::singleShot(0, dialog, &QDialog::accept);
    return drive::Result::Again();
});

VOREL_DRIVER_STEP("expect-batch", "expect-batch <done> <failed>", [](drive::Context& ctx, const QStringList& args) {
    unsigned done = 0, failed = 0;
    if (args.size() != 2 || !drive::ParseUInt(args[0], &done) || !drive::ParseUInt(args[1], &failed))
        return drive::Result::Fail("expected the numbers of done and failed files");
    CMultiplDlg* batch = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CMultiplDlg*>(w); d && d->isVisible())
            batch = d;
    if (!batch || !batch->IsFinished())
        return drive::WaitFor(ctx, batch ? "the batch did not end" : "no batch dialog");
    const BatchSummary& s = batch->GetSummary();
    const QString seen = QStringLiteral("%1 done, %2 failed, %3 skipped").arg(s.done).arg(s.failed).arg(s.skipped);
    if (s.done != int(done) || s.failed != int(failed))
        return drive::Result::Fail(seen);
    return drive::Result::Ok(seen);
});
