// expect-view <page> [percent]: the active page view shows that page (1-based) at that zoom (within 0.5 %), and its
// page bar's box names that page of the page count.
#include "docview/PageBar.h"
#include "docview/PageViewInput.h"
#include "frame/ToolBoxes.h"
#include "resources/ResourceIds.h"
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
    // The box is read as the user reads it, shown or not: the bar comes back with what it holds.
    CPageViewInput* input = CPageViewInput::Of(view);
    CViewNavBar* bar = input ? input->GetPageBar() : nullptr;
    auto* box = bar ? dynamic_cast<CPageNumberBox*>(bar->FindButton(ID_GO_TO_PAGE)) : nullptr;
    if (!box)
        return drive::Result::Fail(seen + QStringLiteral(", and the view has no page box"));
    const QString boxText = QStringLiteral("%1 / %2").arg(box->GetPageNumber()).arg(box->GetPageCount());
    if (box->GetPageNumber() != int(page) || box->GetPageCount() != view->GetPageCount())
        return drive::Result::Fail(
            seen + QStringLiteral(" of %1, but the page box reads %2").arg(view->GetPageCount()).arg(boxText));
    return drive::Result::Ok(seen + QStringLiteral(", the page box reads ") + boxText);
});

} // namespace
