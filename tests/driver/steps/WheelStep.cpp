// wheel <x> <y> <notches>: turns the mouse wheel over a point of the main window (its
// coordinates), positive notches down the page, negative up; the widget there gets the wheel
// and passes it on to its parents when it does not scroll, as the window system delivers it.
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"

#include <QApplication>
#include <QWheelEvent>

VOREL_DRIVER_STEP("wheel", "wheel <x> <y> <notches>", [](drive::Context& ctx, const QStringList& args) {
    unsigned x = 0, y = 0;
    bool ok = false;
    const int notches = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!ok || !drive::ParseUInt(args[0], &x) || !drive::ParseUInt(args[1], &y))
        return drive::Result::Fail("expected x, y and a number of notches");
    QWidget* top = ctx.app->m_pMainWnd;
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible main window");
    QPoint local;
    QWidget* w = drive::WidgetAt(top, QPoint(int(x), int(y)), &local);
    if (!w)
        return drive::Result::Fail("no window at that point");
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(QPointF(local), w->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }
    return drive::Result::Ok(QString::fromLatin1(w->metaObject()->className()));
});
