// screenshot <file.png> [main]: saves the window the user would look at (the open dialog, popup
// or the main window; "main" forces the main window) as PNG. Relative paths go below --out.
#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

VOREL_DRIVER_STEP("screenshot", "screenshot <file.png> [main]", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty())
        return drive::Result::Fail("expected a file name");
    QWidget* w = args.value(1) == QLatin1String("main") ? ctx.app->m_pMainWnd : ctx.TopWindow();
    if (!w || !w->isVisible())
        return drive::Result::Fail("no visible window");
    const QPixmap shot = w->grab();
    if (shot.isNull())
        return drive::Result::Fail("the window gave no picture");
    const QString path = ctx.Resolve(args[0]);
    QDir().mkpath(QFileInfo(path).path());
    if (!shot.save(path, "PNG"))
        return drive::Result::Fail("cannot write " + path);
    return drive::Result::Ok(
        QStringLiteral("%1x%2 %3 -> %4").arg(shot.width()).arg(shot.height()).arg(w->metaObject()->className(), path));
});
