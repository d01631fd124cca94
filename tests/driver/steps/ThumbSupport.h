#pragma once
// The thumbnails a user sees of the active document: its organiser when shown, else its
// thumbnails pane when shown; and whether those in view are drawn.

#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanelView.h"
#include "navpanes/ThumbnailItem.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace drive {

inline CBrxEdt_NavPageThumbnView* ActiveThumbnails(Context& ctx)
{
    CVorelPDFDoc* doc = ActiveDocument(ctx);
    CVorelPDFDocTemplate* t = DocTemplate(ctx);
    CVorelPDFView* host = doc && t ? t->FindView(doc) : nullptr;
    if (!host)
        return nullptr;
    if (auto* organiser = qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
        organiser && organiser->isVisible())
        return organiser;
    auto* panel =
        host->GetShowView() ? qobject_cast<CBrxEdt_NavPanelView*>(host->GetShowView()->GetNavPanel()) : nullptr;
    auto* pane = panel ? qobject_cast<CBrxEdt_NavPageThumbnView*>(panel->GetPaneView(0)) : nullptr;
    return pane && pane->isVisible() ? pane : nullptr;
}

// The thumbnails in view are drawn: some are laid out (before that the viewer has nothing to
// draw), their viewer has every one and no drawing is due.
inline bool ThumbnailsDrawn(CBrxEdt_NavPageThumbnView* view)
{
    IPdfEngineViewer* viewer = view->GetViewer();
    if (!viewer || !viewer->IsRenderComplete() || view->HasTimer(CBrxEdt_NavPageThumbnView::kTimerRender))
        return false;
    bool laidOut = false;
    view->FindInView([&](CThumbnailItem&) {
        laidOut = true;
        return true;
    });
    return laidOut;
}

} // namespace drive
