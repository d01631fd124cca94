// expect-visible <template-id|control-id|pane-name> <0|1>: whether a window is shown: a dialog or
// floating pane made from that template, else a control with that id, else a window of that
// class name ("CAnnotColorPane"). Waits for the state, as a pane shows or hides after
// the events that led to it.
#include "platform/Dialog.h"
#include "tests/driver/DriverStep.h"

#include <QApplication>

#include <algorithm>

namespace {

// -1 when no window answers to the name, else whether one of them is shown.
int ShownState(const QString& name)
{
    unsigned id = 0;
    const bool numeric = drive::ParseUInt(name, &id);
    int state = -1;
    const auto note = [&](QWidget* w) { state = std::max(state, w->isVisible() ? 1 : 0); };
    if (numeric) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* dlg = dynamic_cast<CDialog*>(w); dlg && dlg->GetTemplateId() == id && dlg->GetTemplate())
                note(w);
        if (state >= 0)
            return state;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* wnd = dynamic_cast<CWnd*>(w); wnd && wnd->GetDlgCtrlID() == int(id))
                note(w);
        return state;
    }
    for (QWidget* w : QApplication::allWidgets())
        if (name == QLatin1String(w->metaObject()->className()) || name == w->objectName())
            note(w);
    return state;
}

} // namespace

VOREL_DRIVER_STEP("expect-visible", "expect-visible <template-id|control-id|pane-name> <0|1>",
                  [](drive::Context& ctx, const QStringList& args) {
                      unsigned want = 0;
                      if (args.size() != 2 || !drive::ParseUInt(args[1], &want) || want > 1)
                          return drive::Result::Fail("expected a template id, control id or name, and 0 or 1");
                      const int state = ShownState(args[0]);
                      if (state == int(want))
                          return drive::Result::Ok();
                      // Nothing of that name is hidden too, as far as a user can tell.
                      if (state < 0 && want == 0)
                          return drive::Result::Ok(QStringLiteral("none exists"));
                      if (!ctx.Hung())
                          return drive::Result::Again();
                      return drive::Result::Fail(state < 0 ? QStringLiteral("no window %1").arg(args[0])
                                                           : QStringLiteral("shown is %1").arg(state));
                  });
