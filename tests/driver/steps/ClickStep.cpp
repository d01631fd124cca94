// click <x> <y> [main]: a left click at a point of the window the user looks at (the open
// dialog or popup, else the main window; "main" forces the main window), in its coordinates.
// click-button <id>: a left click on the main window's shown drawn button of that command
// (title bar, tabs of the tool pane, tool buttons of the shown page).
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"

VOREL_DRIVER_STEP("click", "click <x> <y> [main]", [](drive::Context& ctx, const QStringList& args) {
    unsigned x = 0, y = 0;
    if (args.size() < 2 || !drive::ParseUInt(args[0], &x) || !drive::ParseUInt(args[1], &y))
        return drive::Result::Fail("expected x and y");
    QWidget* top = args.value(2) == QLatin1String("main") ? ctx.app->m_pMainWnd : ctx.TopWindow();
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible window");
    QPoint local;
    QWidget* w = drive::WidgetAt(top, QPoint(int(x), int(y)), &local);
    drive::ClickLater(w, local);
    return drive::Result::Ok(
        QStringLiteral("%1 at %2,%3").arg(w->metaObject()->className()).arg(local.x()).arg(local.y()));
});

VOREL_DRIVER_STEP("click-button", "click-button <command id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a command id");
    QWidget* host = nullptr;
    QPoint centre;
    if (!drive::FindButton(ctx.app->m_pMainWnd, id, &host, &centre))
        return drive::Result::Fail(QStringLiteral("no shown drawn button %1").arg(id));
    drive::ClickLater(host, centre);
    return drive::Result::Ok(
        QStringLiteral("%1 at %2,%3").arg(host->metaObject()->className()).arg(centre.x()).arg(centre.y()));
});
