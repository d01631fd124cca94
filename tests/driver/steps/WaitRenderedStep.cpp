// wait-rendered [page]: waits until a document is open in a page view and the pages in view are
// drawn at full resolution (or failed to draw), and so are the thumbnails in view of its organiser
// or thumbnails pane when one is shown: what the user sees of the document is drawn. With page,
// only the page view counts (the benches time the first drawn page, which the thumbnails follow).
// A document may still be on its way (downloaded, then opened), so no view yet is waited for too.
// The render timer is no sign of being drawn: it stops while the render threads work.
#include "tests/driver/steps/ThumbSupport.h"

namespace {

VOREL_DRIVER_STEP("wait-rendered", "wait-rendered [page]", [](drive::Context& ctx, const QStringList& args) {
    const bool pageOnly = args == QStringList{QStringLiteral("page")};
    if (!args.isEmpty() && !pageOnly)
        return drive::Result::Fail("expected nothing or page");
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::WaitFor(ctx, "no document is open");
    if (!view->IsRenderComplete())
        return drive::WaitFor(ctx, "the pages in view were not rendered");
    // A folded panel keeps its pane shown but shows nothing of it.
    if (CBrxEdt_NavPageThumbnView* thumbnails = pageOnly ? nullptr : drive::ActiveThumbnails(ctx);
        thumbnails && !thumbnails->visibleRegion().isEmpty() && !drive::ThumbnailsDrawn(thumbnails))
        return drive::WaitFor(ctx, QStringLiteral("the thumbnails in view were not drawn (%1x%2)")
                                       .arg(thumbnails->width())
                                       .arg(thumbnails->height()));
    return drive::Result::Ok(QStringLiteral("%1 page(s) in view").arg(view->LoadedPages().size()));
});

} // namespace
