// answer-password <password|cancel>: waits for a password prompt of any kind (an
// open or a permission password, asked by opening a file, by a page command or by a search worker)
// and types the password into it and presses Unlock, or presses Cancel. The step ends when the
// prompt is gone, or when a window that was not up before stands in front of it (a message about a
// wrong password, the prompt asking again): what the answer led to, such as the open of a document
// behind a dialog's button, has then run, and the next step sees its outcome rather than the state
// before the answer was taken.
#include "docview/DocDialogs.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"
#include "tests/driver/steps/AnswerSupport.h"

#include <QApplication>
#include <QTimer>

namespace {

CUnlockPwdDlg* OpenPrompt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<CUnlockPwdDlg*>(w); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

} // namespace

VOREL_DRIVER_STEP("answer-password", "answer-password <password|cancel>",
                  [](drive::Context& ctx, const QStringList& args) {
                      if (args.size() != 1)
                          return drive::Result::Fail("expected a password or cancel");
                      const bool cancel = args[0] == QLatin1String("cancel");
                      if (std::optional<drive::Result> done = drive::AnswerOutcome(ctx))
                          return *done;
                      drive::PendingAnswer& answer = drive::CurrentAnswer();
                      CUnlockPwdDlg* prompt = OpenPrompt();
                      if (!prompt)
                          return drive::WaitFor(ctx, "no password prompt appeared");
                      if (!cancel)
                          prompt->SetDlgItemText(IDC_PASSWORD_EDIT, args[0]);
                      const int id = cancel ? IDCANCEL : IDOK;
                      answer.Give(prompt, cancel ? QStringLiteral("cancelled") : QStringLiteral("answered"));
                      // Pressed from the prompt's own loop, as a click would be.
                      QTimer::singleShot(
                          0, prompt, [prompt, id] { prompt->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
                      return drive::Result::Again();
                  });
