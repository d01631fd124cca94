// answer-folder <path>|cancel: waits for a destination-folder dialog (the folder box
// IDD_SELECT_FOLDER, or the desktop's folder browser) and answers it with the folder (relative paths:
// below the output folder; made when missing) or cancels it.
#include "tests/driver/steps/AnswerSupport.h"

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "tests/common/FileDialogAnswer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

VOREL_DRIVER_STEP("answer-folder", "answer-folder <path>|cancel", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected a folder or cancel");
    if (std::optional<drive::Result> done = drive::AnswerOutcome(ctx))
        return *done;
    drive::PendingAnswer& answer = drive::CurrentAnswer();
    CDialog* folderBox = nullptr;
    QFileDialog* browser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->fileMode() == QFileDialog::Directory)
            browser = d;
        else if (auto* box = dynamic_cast<CDialog*>(w); box && box->GetTemplateId() == IDD_SELECT_FOLDER)
            folderBox = box;
    }
    if (!folderBox && !browser)
        return drive::WaitFor(ctx, "no folder dialog appeared");
    const bool cancel = args[0] == QLatin1String("cancel");
    const QString folder = cancel ? QString() : QDir::cleanPath(ctx.Resolve(args[0]));
    // As a person would make a new folder in the chooser before picking it.
    if (!cancel)
        QDir().mkpath(folder);
    if (browser) {
        if (cancel) {
            answer.Give(browser, QStringLiteral("cancelled"));
            QTimer::singleShot(0, browser, &QDialog::reject);
            return drive::Result::Again();
        }
        browser->setDirectory(folder);
        vtest::TypeIntoFileDialog(browser, folder);
        answer.Give(browser, folder);
        QTimer::singleShot(0, browser, &QDialog::accept);
        return drive::Result::Again();
    }
    if (!cancel)
        folderBox->SetDlgItemText(IDC_SELECT_FOLDER_PATH, folder);
    const int button = cancel ? IDCANCEL : IDOK;
    answer.Give(folderBox, cancel ? QStringLiteral("cancelled") : folder);
    QTimer::singleShot(0, folderBox,
                       [folderBox, button] { folderBox->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); });
    return drive::Result::Again();
});
