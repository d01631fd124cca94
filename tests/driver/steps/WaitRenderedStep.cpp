// wait-rendered [page]: waits until a document is open and what the user sees of it is drawn: the
// pages in view of its page view at full resolution (or failed to draw), and the thumbnails in
// view of its organiser or thumbnails pane when one is shown. A page view hidden behind the
// organiser has no pages in view: only the organiser counts then (whether the hidden view lays
// out a page of its own is up to its timers). With page, only the page view counts (the benches
// time the first drawn page, which the thumbnails follow). A document may still be on its way
// (downloaded, then opened), so no view yet is waited for too. The render timer is no sign of
// being drawn: it stops while the render threads work.
#include "tests/driver/steps/ThumbSupport.h"

namespace {

bool Shown(const QWidget* widget) { return widget && widget->isVisible() && !widget->visibleRegion().isEmpty(); }

VOREL_DRIVER_STEP("wait-rendered", "wait-rendered [page]", [](drive::Context& ctx, const QStringList& args) {
    const bool pageOnly = args == QStringList{QStringLiteral("page")};
    if (!args.isEmpty() && !pageOnly)
        return drive::Result::Fail("expected nothing or page");
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::WaitFor(ctx, "no document is open");
    // A folded panel keeps its pane shown but shows nothing of it.
    CBrxEdt_NavPageThumbnView* thumbnails = pageOnly ? nullptr : drive::ActiveThumbnails(ctx);
    const bool viewShown = Shown(view), thumbnailsShown = Shown(thumbnails);
    if (!viewShown && !thumbnailsShown)
        return drive::WaitFor(ctx, pageOnly ? "the page view is not shown" : "nothing of the document is shown");
    if (viewShown && !view->IsRenderComplete())
        return drive::WaitFor(ctx, "the pages in view were not rendered");
    if (thumbnailsShown && !drive::ThumbnailsDrawn(thumbnails))
        return drive::WaitFor(ctx, QStringLiteral("the thumbnails in view were not drawn (%1x%2)")
                                       .arg(thumbnails->width())
                                       .arg(thumbnails->height()));
    if (!viewShown)
        return drive::Result::Ok(QStringLiteral("the organiser's thumbnails in view"));
    return drive::Result::Ok(QStringLiteral("%1 page(s) in view").arg(view->LoadedPages().size()));
});

} // namespace
