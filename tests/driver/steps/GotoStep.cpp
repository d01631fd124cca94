// goto <page>: the page view of the active document shows that page (1-based), as the page number box does.
#include "frame/FrameMessages.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

VOREL_DRIVER_STEP("goto", "goto <page number>", [](drive::Context& ctx, const QStringList& args) {
    unsigned page = 0;
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page == 0)
        return drive::Result::Fail("goto needs a page number from 1");
    QString why;
    CBrxEdt_PDFView* view = drive::ShownPageView(ctx, &why);
    if (!view)
        return drive::Result::Fail(why);
    if (int(page) > view->GetPageCount())
        return drive::Result::Fail(QStringLiteral("the document has %1 pages").arg(view->GetPageCount()));
    view->SendMessage(WM_GOTO_PAGE, 0, LPARAM(page));
    return drive::Result::Ok(QStringLiteral("page %1").arg(view->GetCurrentPage() + 1));
});

} // namespace
