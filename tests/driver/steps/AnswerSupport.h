#pragma once
// What the answer-* steps share: a step that answers a dialog ends only when the dialog is gone, or
// when a window that was not up before stands in front of it (a message about the answer, the
// prompt asking again). The program's dialogs run their own loop, and the script's next step
// would otherwise run inside that loop, before the code after the dialog (the open of the file
// chosen, the save to the folder typed) has run: it would see the state before the answer.

#include "tests/driver/DriverStep.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace drive {

class PendingAnswer {
public:
    // Called on the step's first turn.
    void Reset() { *this = PendingAnswer(); }
    bool Given() const { return given_; }

    // Notes the dialog about to be answered and the windows up beside it.
    void Give(QWidget* dialog, const QString& done)
    {
        given_ = true;
        dialog_ = dialog;
        done_ = done;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != dialog)
                shownBefore_.emplace_back(w);
    }

    // Ok once the answered dialog is gone or a new window stands in front of it; waits until then.
    Result Outcome(const Context& ctx) const
    {
        if (!dialog_)
            return Result::Ok(done_);
        QWidget* front = QApplication::activeModalWidget();
        if (!dialog_->isVisible() && front && front != dialog_ && !WasShownBefore(front))
            return Result::Ok(done_ + QStringLiteral(", then %1 came up").arg(front->metaObject()->className()));
        return WaitFor(ctx, QStringLiteral("the %1 answered did not close").arg(dialog_->metaObject()->className()));
    }

private:
    bool WasShownBefore(const QWidget* w) const
    {
        return std::any_of(shownBefore_.begin(), shownBefore_.end(),
                           [w](const QPointer<QWidget>& p) { return p == w; });
    }

    bool given_ = false;
    QPointer<QWidget> dialog_;
    QString done_;
    std::vector<QPointer<QWidget>> shownBefore_;
};

// The answer of the step running now (one step runs at a time, and each resets it on its first turn).
inline PendingAnswer& CurrentAnswer()
{
    static PendingAnswer answer;
    return answer;
}

// For an answer step's turn: on its first turn the answer starts afresh (nothing is returned);
// once the step has given its answer, what the answer led to (Outcome).
inline std::optional<Result> AnswerOutcome(const Context& ctx)
{
    PendingAnswer& answer = CurrentAnswer();
    if (ctx.turn == 0)
        answer.Reset();
    if (answer.Given())
        return answer.Outcome(ctx);
    return std::nullopt;
}

} // namespace drive
