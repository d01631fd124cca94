// scroll <pixels | page-down | page-up | top | bottom>: scrolls the active page view as its scroll bar does.
#include "platform/ScrollBarCodes.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

// Turns one word or a signed number into the scroll-bar code that the view's own OnVScroll
// handles, so no position is set directly, and reports the 1-based page and the y read back after
// the call.
VOREL_DRIVER_STEP(
    "scroll", "scroll <pixels|page-down|page-up|top|bottom>", [](drive::Context& ctx, const QStringList& args) {
        QString why;
        CBrxEdt_PDFView* view = drive::ShownPageView(ctx, &why);
        if (!view || !view->GetViewer())
            return drive::Result::Fail(view ? QStringLiteral("no document is open") : why);
        if (args.isEmpty())
            return drive::Result::Fail("scroll needs an amount");
        const QString a = args[0].toLower();
        if (a == "page-down")
            view->OnVScroll(SB_PAGEDOWN, 0);
        else if (a == "page-up")
            view->OnVScroll(SB_PAGEUP, 0);
        else if (a == "top")
            view->OnVScroll(SB_TOP, 0);
        else if (a == "bottom")
            view->OnVScroll(SB_BOTTOM, 0);
        else {
            bool ok = false;
            const int dy = a.toInt(&ok);
            if (!ok)
                return drive::Result::Fail("scroll takes pixels or page-down/page-up/top/bottom");
            // The thumb code carries a position, not a distance, so the amount is added to the
            // current y: with y at 300, "-120" sends 180 and "50" sends 350.
            view->OnVScroll(SB_THUMBTRACK, view->GetViewer()->GetScrollY() + dy);
        }
        return drive::Result::Ok(
            QStringLiteral("page %1, y %2").arg(view->GetCurrentPage() + 1).arg(view->GetViewer()->GetScrollY()));
    });

} // namespace
