// hover <x> <y>: moves the pointer over a point of the main window (its coordinates).
// hover-button <id>: moves the pointer over the main window's shown drawn button of a command.
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"

VOREL_DRIVER_STEP("hover", "hover <x> <y>", [](drive::Context& ctx, const QStringList& args) {
    unsigned x = 0, y = 0;
    if (args.size() != 2 || !drive::ParseUInt(args[0], &x) || !drive::ParseUInt(args[1], &y))
        return drive::Result::Fail("expected x and y");
    QWidget* top = ctx.app->m_pMainWnd;
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible main window");
    QPoint local;
    QWidget* w = drive::WidgetAt(top, QPoint(int(x), int(y)), &local);
    drive::Hover(w, local);
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("hover-button", "hover-button <command id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a command id");
    QWidget* host = nullptr;
    QPoint centre;
    if (!drive::FindButton(ctx.app->m_pMainWnd, id, &host, &centre))
        return drive::Result::Fail(QStringLiteral("no shown drawn button %1").arg(id));
    drive::Hover(host, centre);
    return drive::Result::Ok();
});
