// wait-find: waits until a step of the active page view's find pane has ended (the pages it
// left to the worker threads are counted and the match shown, or none found).
#include "docview/FindPane.h"
#include "docview/PageViewInput.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

VOREL_DRIVER_STEP("wait-find", "wait-find", [](drive::Context& ctx, const QStringList&) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    CPageViewInput* input = view ? CPageViewInput::Of(view) : nullptr;
    CFindTextDlg* pane = input ? input->GetFindPane() : nullptr;
    if (!pane)
        return drive::Result::Fail("the find pane was never opened");
    if (!pane->IsSearching())
        return drive::Result::Ok(QStringLiteral("search page %1").arg(pane->GetSearchPage() + 1));
    return drive::WaitFor(ctx, "the search did not end");
});

} // namespace
