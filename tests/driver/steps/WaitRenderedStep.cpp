// wait-rendered: waits until the active page view shows the pages in view drawn at full resolution (or
// failed to draw). The render timer is no sign of that: it stops while the render threads work.
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

VOREL_DRIVER_STEP("wait-rendered", "wait-rendered", [](drive::Context& ctx, const QStringList&) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::Result::Fail("no document is open");
    if (view->IsRenderComplete())
        return drive::Result::Ok(QStringLiteral("%1 page(s) in view").arg(view->LoadedPages().size()));
    return drive::WaitFor(ctx, "the pages in view were not rendered");
});

} // namespace
