// expect-view <page> [percent]: the active page view shows that page (1-based) at that zoom (within 0.5 %).
#include "tests/driver/steps/DocDriverSupport.h"

#include <cmath>

namespace {

VOREL_DRIVER_STEP("expect-view", "expect-view <page> [percent]", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::Result::Fail("no document is open");
    unsigned page = 0;
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page))
        return drive::Result::Fail("expect-view needs a page number");
    const QString seen =
        QStringLiteral("page %1 at %2 %").arg(view->GetCurrentPage() + 1).arg(view->GetZoom() * 100.0, 0, 'f', 1);
    if (view->GetCurrentPage() + 1 != int(page))
        return drive::Result::Fail(seen);
    if (args.size() > 1 && std::fabs(view->GetZoom() * 100.0 - QString(args[1]).remove('%').toDouble()) > 0.5)
        return drive::Result::Fail(seen);
    return drive::Result::Ok(seen);
});

} // namespace
