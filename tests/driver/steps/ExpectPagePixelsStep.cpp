// expect-page-pixels <page> [near] [password]: the visible part of that page (1-based) in the active view has the
// pixels `mutool draw` gives for the document's file (opened with the password) at the view's resolution. With `near`
// a pixel may match the reference one pixel away: lines of text placed a sub-pixel differently still pass, a blank or
// misdrawn page does not. What a reader sees is judged by a renderer we did not write.
// expect-preview-pixels [near]: the same for the page the shown page-design dialog's preview draws, while no mark is
// set (the preview of the page as it is).
#include "pagedesign/DynamicPreviewWnd.h"
#include "tests/common/ProcessRun.h"
#include "tests/driver/steps/DocDriverSupport.h"
#include "tests/driver/steps/PreviewDrawing.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// A channel difference above this is a wrong pixel, not anti-aliasing on a tile seam.
constexpr int kPixelTolerance = 64;

bool NearWhite(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }

int Difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether the reference has a pixel like `seen` at (x, y) or one of its eight neighbours.
bool MatchesNear(const QImage& reference, int x, int y, QRgb seen)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int rx = x + dx, ry = y + dy;
            if (rx >= 0 && ry >= 0 && rx < reference.width() && ry < reference.height() &&
                Difference(seen, reference.pixel(rx, ry)) <= kPixelTolerance)
                return true;
        }
    return false;
}

// The document's 1-based page as `mutool draw` draws it at that resolution, into `reference`; why not when it fails.
QString DrawReference(const QString& file, int page, double resolution, const QStringList& passwordArg,
                      QImage* reference)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("page.png");
    QStringList mutoolArgs{"draw", "-q", "-o", out, "-r", QString::number(resolution, 'f', 4)};
    if (!passwordArg.isEmpty())
        mutoolArgs << "-p" << passwordArg.front();
    const vtest::ProcessResult drawn =
        vtest::RunTool(QStringLiteral("mutool"), mutoolArgs << file << QString::number(page), int(drive::kStepLimitMs));
    if (drawn.exitCode != 0)
        return "mutool draw failed: " + drawn.err;
    *reference = QImage(out).convertToFormat(QImage::Format_RGB32);
    return reference->isNull() ? QStringLiteral("mutool drew nothing") : QString();
}

// Compares `shot` inside `area` (outside `covered`) with the reference placed at `origin` of the shot: Ok with the
// counts, or a failure when more pixels differ than anti-aliasing explains.
drive::Result Judge(const QImage& shot, const QRect& area, const QRegion& covered, const QImage& reference,
                    const QPoint& origin, bool near, double resolution)
{
    const int x0 = area.left(), y0 = area.top();
    const int x1 = std::min<int>({area.right() + 1, origin.x() + reference.width(), shot.width()});
    const int y1 = std::min<int>({area.bottom() + 1, origin.y() + reference.height(), shot.height()});
    long ink = 0, wrong = 0, compared = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* seen = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const auto* want = reinterpret_cast<const QRgb*>(reference.constScanLine(y - origin.y()));
        for (int x = x0; x < x1; ++x) {
            if (covered.contains(QPoint(x, y)))
                continue;
            const QRgb s = seen[x], w = want[x - origin.x()];
            ink += NearWhite(w) ? 0 : 1;
            if (Difference(s, w) > kPixelTolerance &&
                !(near && MatchesNear(reference, x - origin.x(), y - origin.y(), s)))
                ++wrong;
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
}

constexpr char kUsage[] = "expect-page-pixels <page> [near] [password]";

VOREL_DRIVER_STEP("expect-page-pixels", kUsage, [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    unsigned page = 0;
    if (!view || !doc || !view->GetViewer())
        return drive::Result::Fail("no document is open");
    if (args.isEmpty() || !drive::ParseUInt(args[0], &page) || page < 1 || int(page) > view->GetPageCount())
        return drive::Result::Fail("expect-page-pixels needs a page number of the document");
    const bool near = args.size() > 1 && args[1] == QLatin1String("near");
    const QStringList passwordArg = args.mid(near ? 2 : 1);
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
    // Where a child window (a scroll bar, the page bar) covers the view, the render leaves no page pixels to judge.
    QRegion covered;
    for (const QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            covered += child->geometry();

    const double resolution = double(view->GetZoom()) * std::max(view->logicalDpiX(), 1);
    QImage reference;
    if (const QString why = DrawReference(doc->GetPathName(), int(page), resolution, passwordArg, &reference);
        !why.isEmpty())
        return drive::Result::Fail(why);
    if (std::abs(reference.width() - rect.Width()) > 1 || std::abs(reference.height() - rect.Height()) > 1)
        return drive::Result::Fail(QStringLiteral("mutool drew %1x%2 pixels, the view shows the page at %3x%4")
                                       .arg(reference.width())
                                       .arg(reference.height())
                                       .arg(rect.Width())
                                       .arg(rect.Height()));
    // Compared where both have pixels; ink is what the reference draws that is not paper.
    return Judge(shot, QRect(visible.left, visible.top, visible.Width(), visible.Height()), covered, reference,
                 QPoint(rect.left, rect.top), near, resolution);
});

VOREL_DRIVER_STEP(
    "expect-preview-pixels", "expect-preview-pixels [near]", [](drive::Context& ctx, const QStringList& args) {
        QWidget* top = ctx.TopWindow();
        CDynamicPreviewWnd* preview = nullptr;
        for (CDynamicPreviewWnd* w : top ? top->findChildren<CDynamicPreviewWnd*>() : QList<CDynamicPreviewWnd*>())
            if (w->isVisible())
                preview = w;
        CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
        if (!preview || !doc || !doc->GetEngineDocument())
            return drive::Result::Fail("no page-design preview is shown");
        if (drive::PreviewDrawing())
            return drive::WaitFor(ctx, "the preview's picture was not drawn");
        const QImage picture = preview->GetPicture().convertToFormat(QImage::Format_RGB32);
        if (picture.isNull())
            return drive::Result::Fail("the preview shows no page");
        const int page = preview->GetPage();
        float width = 0, height = 0;
        if (doc->GetEngineDocument()->GetPageSizeRange(page, 1, &width, &height) != 1 || !(width > 0))
            return drive::Result::Fail("the page's size cannot be read");
        // The preview fits the page into its box: its resolution is the picture's width over the page's.
        const double scale = std::min(double(picture.width()) / width, double(picture.height()) / height);
        const double resolution = 72.0 * scale;
        QImage reference;
        if (const QString why = DrawReference(doc->GetPathName(), page + 1, resolution, {}, &reference); !why.isEmpty())
            return drive::Result::Fail(why);
        if (std::abs(reference.width() - picture.width()) > 1 || std::abs(reference.height() - picture.height()) > 1)
            return drive::Result::Fail(QStringLiteral("mutool drew %1x%2 pixels, the preview %3x%4")
                                           .arg(reference.width())
                                           .arg(reference.height())
                                           .arg(picture.width())
                                           .arg(picture.height()));
        const bool near = !args.isEmpty() && args[0] == QLatin1String("near");
        drive::Result judged = Judge(picture, picture.rect(), QRegion(), reference, QPoint(), near, resolution);
        judged.message = QStringLiteral("page %1: %2").arg(page + 1).arg(judged.message);
        return judged;
    });

} // namespace
