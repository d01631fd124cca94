// answer-message <yes|no|ok|cancel|retry|abort|ignore> [text]: waits for a message
// box, checks that it says the text when one is given, and presses that button; it ends once the
// box is gone (or a window the answer brought up stands in front of it).
#include "platform/Messages.h"
#include "tests/driver/steps/AnswerSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <map>

namespace {

// Hidden boxes are skipped, so one that was already answered but not yet destroyed is not picked
// up again. With several visible, the first in Qt's list wins, which need not be the front one.
QMessageBox* OpenMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

VOREL_DRIVER_STEP("answer-message", "answer-message <yes|no|ok|cancel|retry|abort|ignore> [text]",
                  [](drive::Context& ctx, const QStringList& args) {
                      static const std::map<QString, int> kButtons = {
                          {"yes", IDYES},     {"no", IDNO},       {"ok", IDOK},        {"cancel", IDCANCEL},
                          {"retry", IDRETRY}, {"abort", IDABORT}, {"ignore", IDIGNORE}};
                      if (args.isEmpty() || !kButtons.count(args[0].toLower()))
                          return drive::Result::Fail("expected yes, no, ok, cancel, retry, abort or ignore");
                      // Once the button press is queued, later turns end here, so the box is
                      // searched for and clicked only once per step.
                      if (std::optional<drive::Result> done = drive::AnswerOutcome(ctx))
                          return *done;
                      drive::PendingAnswer& answer = drive::CurrentAnswer();
                      QMessageBox* box = OpenMessageBox();
                      if (!box)
                          return drive::WaitFor(ctx, "no message box appeared");
                      // Words are rejoined with single blanks, so unquoted runs of blanks in the
                      // script shrink to one. The match is a case-sensitive substring, and a
                      // mismatch fails at once instead of waiting for another box.
                      const QString want = args.mid(1).join(QLatin1Char(' '));
                      if (!want.isEmpty() && !box->text().contains(want))
                          return drive::Result::Fail(QStringLiteral("the message says \"%1\"").arg(box->text()));
                      const int id = kButtons.at(args[0].toLower());
                      // Buttons are found by object name, "id_" plus the numeric id, so the
                      // caption plays no part.
                      auto* button = box->findChild<QAbstractButton*>(QStringLiteral("id_%1").arg(id));
                      if (!button)
                          return drive::Result::Fail(QStringLiteral("the message has no %1 button").arg(args[0]));
                      const QString said = box->text();
                      // Recorded before the click, so that windows already up are not taken for
                      // ones the answer opened.
                      answer.Give(box, QStringLiteral("\"%1\"").arg(said.left(200)));
                      // The click waits for the event loop: run directly, whatever it opens would
                      // block inside this step.
                      QTimer::singleShot(0, button, &QAbstractButton::click);
                      return drive::Result::Again();
                  });
