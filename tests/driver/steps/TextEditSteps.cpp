// ime <text>: an input method's commit of the text to the focused widget, as a CJK input method
// or a dead key delivers it (not as keys).
// expect-caret <page> <paragraph> <index>: the touch-up tool has a paragraph entered on the
// 1-based page, the paragraph is the engine's 0-based paragraph of that page and the caret stands
// before that character.
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "edit/ParaEditSession.h"
#include "edit/TouchUpTool.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/InputQueue.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QWidget>

VOREL_DRIVER_STEP("ime", "ime <text>", [](drive::Context& ctx, const QStringList& args) {
    const QString text = args.join(QLatin1Char(' '));
    // Sent from the event loop: a refusal's message box is answered by the next step.
    static drive::InputQueue queue;
    static QString targetName;
    if (ctx.turn == 0 || targetName.isEmpty()) {
        QWidget* w = QApplication::focusWidget();
        targetName.clear();
        if (!w)
            return drive::WaitFor(ctx, "no focused window");
        targetName = QString::fromLatin1(w->metaObject()->className());
        queue.Start({[target = QPointer<QWidget>(w), text] {
            QInputMethodEvent event;
            event.setCommitString(text);
            if (target)
                QApplication::sendEvent(target, &event);
        }});
    }
    return queue.Turn(ctx, QStringLiteral("%1 committed to %2").arg(text, targetName));
});

VOREL_DRIVER_STEP("expect-caret", "expect-caret <page> <paragraph> <index>",
                  [](drive::Context&, const QStringList& args) {
                      bool ok[3] = {false, false, false};
                      const int page = args.size() == 3 ? args[0].toInt(&ok[0]) : 0;
                      const int para = args.size() == 3 ? args[1].toInt(&ok[1]) : 0;
                      const int index = args.size() == 3 ? args[2].toInt(&ok[2]) : 0;
                      if (!ok[0] || !ok[1] || !ok[2] || page < 1)
                          return drive::Result::Fail("expected a 1-based page, a paragraph and an index");
                      IAppServices* host = GetAppServices();
                      auto* tool = dynamic_cast<CTouchUpTool*>(host ? host->GetCurrentTool() : nullptr);
                      const auto session = tool ? tool->GetParaSession() : nullptr;
                      if (!session || !session->IsEntered())
                          return drive::Result::Fail("no paragraph is entered");
                      const QString seen = QStringLiteral("page %1 paragraph %2 caret %3")
                                               .arg(session->Page()->GetPageIndex() + 1)
                                               .arg(session->ParagraphIndex())
                                               .arg(session->Caret());
                      if (session->Page()->GetPageIndex() + 1 != page || session->ParagraphIndex() != para ||
                          session->Caret() != index)
                          return drive::Result::Fail(seen);
                      return drive::Result::Ok(seen);
                  });
