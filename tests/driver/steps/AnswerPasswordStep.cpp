// answer-password <password|cancel>: waits (up to 10 s) for a password prompt of any kind (an
// open or a permission password, asked by opening a file, by a page command or by a search worker)
// and types the password into it and presses Unlock, or presses Cancel.
#include "docview/DocDialogs.h"
#include "platform/Messages.h"
#include "tests/driver/DriverStep.h"

#include <QApplication>
#include <QTimer>

namespace {

constexpr int kPasswordEdit = 1375;

CUnlockPwdDlg* OpenPrompt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<CUnlockPwdDlg*>(w); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

} // namespace

VOREL_DRIVER_STEP(
    "answer-password", "answer-password <password|cancel>", [](drive::Context& ctx, const QStringList& args) {
        if (args.size() != 1)
            return drive::Result::Fail("expected a password or cancel");
        CUnlockPwdDlg* prompt = OpenPrompt();
        if (!prompt)
            return ctx.Waited() < 10000 ? drive::Result::Again() : drive::Result::Fail("no password prompt appeared");
        const bool cancel = args[0] == QLatin1String("cancel");
        if (!cancel)
            prompt->SetDlgItemText(kPasswordEdit, args[0]);
        const int id = cancel ? IDCANCEL : IDOK;
        // Pressed from the prompt's own loop, as a click would be.
        QTimer::singleShot(0, prompt, [prompt, id] { prompt->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
        return drive::Result::Ok(cancel ? QStringLiteral("cancelled") : QStringLiteral("answered"));
    });
