// control-text <id>: reports the text of the first shown control with that id in the window the
// user looks at (its open dialog, popup or panes included).
// expect-control-text <id> <text>: that control shows exactly the text (the rest of the line).
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ControlSupport.h"

#include <QWidget>

VOREL_DRIVER_STEP("control-text", "control-text <id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a control id");
    CWnd* w = drive::ShownControl(ctx, id);
    if (!w)
        return drive::Result::Fail(QStringLiteral("no shown control %1").arg(id));
    return drive::Result::Ok(QStringLiteral("\"%1\"").arg(w->GetWindowText()));
});

VOREL_DRIVER_STEP("expect-control-text", "expect-control-text <id> <text>",
                  [](drive::Context& ctx, const QStringList& args) {
                      unsigned id = 0;
                      if (args.isEmpty() || !drive::ParseUInt(args[0], &id))
                          return drive::Result::Fail("expected a control id and a text");
                      CWnd* w = drive::ShownControl(ctx, id);
                      if (!w)
                          return drive::Result::Fail(QStringLiteral("no shown control %1").arg(id));
                      const QString want = args.mid(1).join(QLatin1Char(' '));
                      const QString got = w->GetWindowText();
                      return got == want ? drive::Result::Ok()
                                         : drive::Result::Fail(QStringLiteral("the control shows \"%1\"").arg(got));
                  });
