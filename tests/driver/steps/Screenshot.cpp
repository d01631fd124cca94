// screenshot <file.png> [main|screen]: saves the window the user would look at (the open dialog,
// popup or the main window; "main" forces the main window; "screen" the main window with the
// shown popups and floating panes drawn over it where they are, as the screen shows them) as PNG.
// Relative paths go below --out. A dialog or window without a title fails the step: task switchers
// and screen readers name windows by it. A page-design preview still drawing is waited for.
#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/PreviewDrawing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// The main window with every other shown top-level window of the program over it.
QPixmap GrabScreen(QWidget* main)
{
    QPixmap shot = main->grab();
    QPainter g(&shot);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && top->isWindow())
            g.drawPixmap(main->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    return shot;
}

} // namespace

VOREL_DRIVER_STEP("screenshot", "screenshot <file.png> [main|screen]",
                  [](drive::Context& ctx, const QStringList& args) {
                      if (args.isEmpty())
                          return drive::Result::Fail("expected a file name");
                      const QString mode = args.value(1);
                      QWidget* w = mode == QLatin1String("main") || mode == QLatin1String("screen")
                                       ? ctx.app->m_pMainWnd
                                       : ctx.TopWindow();
                      if (!w || !w->isVisible())
                          return drive::Result::Fail("no visible window");
                      if (drive::PreviewDrawing())
                          return drive::WaitFor(ctx, "the page-design preview's picture was not drawn");
                      const QPixmap shot = mode == QLatin1String("screen") ? GrabScreen(w) : w->grab();
                      if (shot.isNull())
                          return drive::Result::Fail("the window gave no picture");
                      const Qt::WindowType kind = w->windowType();
                      if ((kind == Qt::Dialog || kind == Qt::Window) && w->windowTitle().isEmpty())
                          return drive::Result::Fail(
                              QStringLiteral("%1 has no window title").arg(w->metaObject()->className()));
                      const QString path = ctx.Resolve(args[0]);
                      QDir().mkpath(QFileInfo(path).path());
                      if (!shot.save(path, "PNG"))
                          return drive::Result::Fail("cannot write " + path);
                      return drive::Result::Ok(QStringLiteral("%1x%2 %3 -> %4")
                                                   .arg(shot.width())
                                                   .arg(shot.height())
                                                   .arg(w->metaObject()->className(), path));
                  });
