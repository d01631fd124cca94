// window-size <w> <h>: restores the main window and gives it that outer size (the window's own
// minimum still holds, as when a person drags its border).
#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"

VOREL_DRIVER_STEP("window-size", "window-size <w> <h>", [](drive::Context& ctx, const QStringList& args) {
    bool okW = false, okH = false;
    const int w = args.value(0).toInt(&okW), h = args.value(1).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return drive::Result::Fail("expected a width and a height");
    CWnd* main = ctx.app->m_pMainWnd;
    if (!main)
        return drive::Result::Fail("no main window");
    if (main->isMaximized() || main->isFullScreen())
        main->showNormal();
    main->resize(w, h);
    if (main->width() != std::max(w, main->minimumWidth()) || main->height() != std::max(h, main->minimumHeight()))
        return drive::Result::Fail(QStringLiteral("the window is %1x%2").arg(main->width()).arg(main->height()));
    return drive::Result::Ok();
});
