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
#include "tests/driver/DriverStep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

CUnlockPwdDlg* OpenPrompt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<CUnlockPwdDlg*>(w); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

// The answered prompt and the windows that were up when it was answered, kept between the step's turns.
struct Answer {
    bool given = false;
    QPointer<CUnlockPwdDlg> prompt;
    std::vector<QPointer<QWidget>> shownBefore;
    QElapsedTimer clock;
};

Answer& PendingAnswer()
{
    static Answer answer;
    return answer;
}

bool WasShownBefore(const Answer& answer, const QWidget* w)
{
    return std::any_of(answer.shownBefore.begin(), answer.shownBefore.end(),
                       [w](const QPointer<QWidget>& p) { return p == w; });
}

} // namespace

VOREL_DRIVER_STEP(
    "answer-password", "answer-password <password|cancel>", [](drive::Context& ctx, const QStringList& args) {
        if (args.size() != 1)
            return drive::Result::Fail("expected a password or cancel");
        const bool cancel = args[0] == QLatin1String("cancel");
        Answer& answer = PendingAnswer();
        if (ctx.turn == 0)
            answer = Answer();
        if (answer.given) {
            const QString done = cancel ? QStringLiteral("cancelled") : QStringLiteral("answered");
            if (!answer.prompt)
                return drive::Result::Ok(done);
            QWidget* front = QApplication::activeModalWidget();
            if (!answer.prompt->isVisible() && front && front != answer.prompt && !WasShownBefore(answer, front))
                return drive::Result::Ok(done +
                                         QStringLiteral(", then %1 came up").arg(front->metaObject()->className()));
            if (answer.clock.elapsed() > 30000)
                return drive::Result::Fail("the password prompt did not close after the answer");
            return drive::Result::Again();
        }
        CUnlockPwdDlg* prompt = OpenPrompt();
        if (!prompt)
            return drive::WaitFor(ctx, "no password prompt appeared");
        if (!cancel)
            prompt->SetDlgItemText(IDC_PASSWORD_EDIT, args[0]);
        const int id = cancel ? IDCANCEL : IDOK;
        answer.given = true;
        answer.prompt = prompt;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != prompt)
                answer.shownBefore.emplace_back(w);
        answer.clock.start();
        // Pressed from the prompt's own loop, as a click would be.
        QTimer::singleShot(0, prompt, [prompt, id] { prompt->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
        return drive::Result::Again();
    });
