// expect-page-pixels <page>: the visible part of that page (1-based) in the active view has the pixels `mutool draw`
// gives for the document's file at the view's resolution. What a reader sees is judged by a renderer we did not write.
#include "tests/driver/steps/DocDriverSupport.h"

#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// A channel difference above this is a wrong pixel, not anti-aliasing on a tile seam.
constexpr int kPixelTolerance = 64;

bool NearWhite(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }

VOREL_DRIVER_STEP("expect-page-pixels", "expect-page-pixels <page>", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    unsigned page = 0;
    if (!view || !doc || !view->GetViewer())
        return drive::Result::Fail("no document is open");
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page < 1 || int(page) > view->GetPageCount())
        return drive::Result::Fail("expect-page-pixels needs a page number of the document");
    if (view->GetViewRotation() != 0)
        return drive::Result::Fail("the view is rotated");
    CRect rect;
    view->GetViewer()->GetPageRect(int(page) - 1, &rect, 0);
    CRect visible;
    if (!visible.IntersectRect(rect, view->ViewClientRect()))
        return drive::Result::Fail("the page is not in view");

    // The view alone: the floating page bar and other child windows are not the page's pixels.
    if (view->devicePixelRatioF() != 1.0)
        return drive::Result::Fail("the view is not at one pixel per point of the screen");
    QImage shot(view->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    view->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);

    QTemporaryDir dir;
    const QString out = dir.filePath("page.png");
    const double resolution = double(view->GetZoom()) * std::max(view->logicalDpiX(), 1);
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {"draw", "-q", "-o", out, "-r", QString::number(resolution, 'f', 4),
                                            doc->GetPathName(), QString::number(page)});
    if (!mutool.waitForFinished(60000) || mutool.exitCode() != 0)
        return drive::Result::Fail("mutool draw failed: " + QString::fromLocal8Bit(mutool.readAllStandardError()));
    const QImage reference = QImage(out).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull() || std::abs(reference.width() - rect.Width()) > 1 ||
        std::abs(reference.height() - rect.Height()) > 1)
        return drive::Result::Fail(QStringLiteral("mutool drew %1x%2 pixels, the view shows the page at %3x%4")
                                       .arg(reference.width())
                                       .arg(reference.height())
                                       .arg(rect.Width())
                                       .arg(rect.Height()));

    // Compared where both have pixels; ink is what the reference draws that is not paper.
    const int x0 = visible.left, y0 = visible.top;
    const int x1 = std::min<int>({visible.right, rect.left + reference.width(), shot.width()});
    const int y1 = std::min<int>({visible.bottom, rect.top + reference.height(), shot.height()});
    long ink = 0, wrong = 0, compared = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* seen = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const auto* want = reinterpret_cast<const QRgb*>(reference.constScanLine(y - rect.top));
        for (int x = x0; x < x1; ++x) {
            const QRgb s = seen[x], w = want[x - rect.left];
            ink += NearWhite(w) ? 0 : 1;
            const int d =
                std::max({std::abs(qRed(s) - qRed(w)), std::abs(qGreen(s) - qGreen(w)), std::abs(qBlue(s) - qBlue(w))});
            wrong += d > kPixelTolerance ? 1 : 0;
            ++compared;
        }
    }
    const QString seen = QStringLiteral("%1 of %2 pixels differ (%3 ink pixels) at %4 dpi")
                             .arg(wrong)
                             .arg(compared)
                             .arg(ink)
                             .arg(resolution, 0, 'f', 1);
    if (compared == 0)
        return drive::Result::Fail("nothing of the page to compare");
    if (wrong > 64 + ink / 200)
        return drive::Result::Fail(seen);
    return drive::Result::Ok(seen);
});

} // namespace
