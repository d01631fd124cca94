// zoom <percent | in | out | fit-width | fit-page | actual>: the zoom of the active page view.
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

// Makes one zoom change on the active page view and reports the zoom read back from it. It fails
// at once when no page view is there, and it does not wait for the pages to be drawn at the new
// zoom, which is left to wait-rendered.
VOREL_DRIVER_STEP("zoom", "zoom <percent|in|out|fit-width|fit-page|actual>",
                  [](drive::Context& ctx, const QStringList& args) {
                      CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
                      if (!view)
                          return drive::Result::Fail("no document is open");
                      if (args.isEmpty())
                          return drive::Result::Fail("zoom needs a value");
                      const QString a = args[0].toLower();
                      if (a == "in")
                          view->ZoomIn();
                      else if (a == "out")
                          view->ZoomOut();
                      else if (a == "fit-width")
                          view->SetZoomMode(kViewerZoomFitWidth, view->GetViewer()->GetFitZoom(kViewerZoomFitWidth));
                      else if (a == "fit-page")
                          view->SetZoomMode(kViewerZoomFitPage, view->GetViewer()->GetFitZoom(kViewerZoomFitPage));
                      else if (a == "actual")
                          view->SetZoomMode(kViewerZoomActualSize, 1.0f);
                      else {
                          bool ok = false;
                          // The copy is needed because remove() edits in place and a is const. A
                          // misspelt word also lands here and fails through ok.
                          const double percent = QString(a).remove('%').toDouble(&ok);
                          if (!ok || percent < 8 || percent > 6400)
                              return drive::Result::Fail("zoom takes a percentage from 8 to 6400");
                          // The view takes a factor, not a percentage: "150%" is parsed as 150 and
                          // set as 1.5.
                          view->SetZoomMode(kViewerZoomCustom, float(percent / 100.0));
                      }
                      return drive::Result::Ok(QStringLiteral("%1 %").arg(view->GetZoom() * 100.0, 0, 'f', 1));
                  });

} // namespace
