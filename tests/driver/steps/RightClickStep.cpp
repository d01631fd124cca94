// right-click <x> <y>: a right-button press and release at a point of the main window, queued so
// that a context menu it opens lets the script go on (choose-menu picks from it).
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"

VOREL_DRIVER_STEP("right-click", "right-click <x> <y>", [](drive::Context& ctx, const QStringList& args) {
    unsigned x = 0, y = 0;
    if (args.size() != 2 || !drive::ParseUInt(args[0], &x) || !drive::ParseUInt(args[1], &y))
        return drive::Result::Fail("expected x and y");
    QWidget* top = ctx.app->m_pMainWnd;
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible window");
    QPoint local;
    QWidget* w = drive::WidgetAt(top, QPoint(int(x), int(y)), &local);
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, [guard, local] {
        if (!guard)
            return;
        drive::Hover(guard, local);
        drive::SendMouse(guard, QEvent::MouseButtonPress, local, Qt::RightButton, Qt::RightButton);
        if (guard)
            drive::SendMouse(guard, QEvent::MouseButtonRelease, local, Qt::RightButton, Qt::NoButton);
    });
    return drive::Result::Ok(
        QStringLiteral("%1 at %2,%3").arg(w->metaObject()->className()).arg(local.x()).arg(local.y()));
});
