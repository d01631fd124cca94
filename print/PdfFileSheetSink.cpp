/*
 * Writes a print job into a PDF file through the engine's sheet writer. Begin asks for the path
 * and starts the writer; each sheet then runs from BeginSheet through DrawPage and DrawCommands to
 * EndSheet, and Finish or Abort ends the job and releases the writer. Positions arrive in layout
 * pixels at kDpi and are converted to points before they reach the writer. Errors go through Fail,
 * which keeps their text, while pages that cannot be read are noted in m_incomplete and do not
 * stop the job.
 */
#include "print/PdfFileSheetSink.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "engine/PdfSheetWriter.h"
#include "print/PrintAnnotations.h"
#include "resources/ResourceIds.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// At 720 dpi a layout pixel is 0.1 point. The 72.0 matters: an integer division would give 0.
constexpr double kPointsPerPixel = 72.0 / PdfFileSheetSink::kDpi;

QRectF ToPoints(const CRect& r)
{
    return QRectF(r.left * kPointsPerPixel, r.top * kPointsPerPixel, r.Width() * kPointsPerPixel,
                  r.Height() * kPointsPerPixel);
}

QTransform ToTransform(const IPdfEngineMatrix& m)
{
    float a, b, c, d, e, f;
    m.GetValues(&a, &b, &c, &d, &e, &f);
    return QTransform(a, b, c, d, e, f);
}

} // namespace

// The document is held as a plain pointer and used in Begin, so it must live at least until then.
PdfFileSheetSink::PdfFileSheetSink(std::function<QString()> choosePath, IPdfEngineDocument* protectionOf)
    : m_choosePath(std::move(choosePath)), m_protectionOf(protectionOf)
{
}

// Gives up a job that is still running; after Finish there is no writer left and Abort does
// nothing.
PdfFileSheetSink::~PdfFileSheetSink() { Abort(); }

// Returns false so that a caller can store the text and fail in one statement. m_state is not
// changed here.
bool PdfFileSheetSink::Fail(const QString& text)
{
    m_error = text;
    return false;
}

bool PdfFileSheetSink::Begin(const QString&, const PrinterSettings&)
{
    m_state = PrintJobState::Active;
    m_incomplete.Clear();
    m_path = m_choosePath ? m_choosePath() : QString();
    if (m_path.isEmpty())
        return Fail(LoadLangString(IDS_PRINT_NO_TARGET));
    m_writer.reset(PDSDK_NewSheetWriter());
    if (!m_writer)
        return Fail(LoadLangString(IDS_ENGINE_UNAVAILABLE));
    bool begun = false;
    {
        // The print's start (the user's) reads the document's protection with its recordings called off.
        const RecordingsCalledOff off(m_protectionOf);
        // The inner block ends the life of `off` right after this call, while `begun` carries the
        // result out.
        begun = m_writer->Begin(m_path, m_protectionOf);
    }
    if (!begun)
        return Fail(TranslateEngineReason(m_writer->GetLastError()));
    return true;
}

DeviceMetrics PdfFileSheetSink::SheetMetrics(const QPageSize& paper, int orientation)
{
    QSizeF inches = paper.size(QPageSize::Inch);
    if (orientation == 2)
        inches.transpose();
    return DeviceMetrics::ForSheet(inches.width(), inches.height(), kDpi, kDpi);
}

bool PdfFileSheetSink::BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics)
{
    // The same turn as in SheetMetrics: orientation 2 makes A4 297 x 210 mm. If the two differed,
    // the layout would not fit the PDF page.
    QSizeF points = paper.size(QPageSize::Point);
    if (orientation == 2)
        points.transpose();
    if (!m_writer || !m_writer->BeginSheet(points.width(), points.height()))
        return Fail(LoadLangString(IDS_PRINT_PDF_PAGE_START));
    m_sheet = QRectF(QPointF(0, 0), points);
    *metrics = SheetMetrics(paper, orientation);
    return true;
}

bool PdfFileSheetSink::DrawPage(const SheetPage& page, const std::atomic<int>& cancel)
{
    if (m_writer && !page.page) {
        m_incomplete.Unreadable(page.pageIndex); // its place stays blank; the job names it
        return true;
    }
    // Evaluates to true for an empty rectangle while a writer exists, and to false without a
    // writer.
    if (!m_writer || !page.page || page.rect.IsRectEmpty())
        return page.rect.IsRectEmpty() && m_writer; // nothing to draw is no failure
    const int printWhat = page.printWhat;
    const bool contents = printWhat != 3;
    const PdfDisplayList::AnnotFilter printAnnot = [printWhat](int type, int flags) {
        return IsAnnotationPrintedWithFlags(type, flags, printWhat);
    };
    // Comes before the two ways of drawing split, so a faulty page is named whether it is placed
    // as itself or as a picture.
    m_incomplete.Check(page);
    // A cancel returns false without Fail, so it leaves no error text behind.
    if (cancel)
        return false;
    // An empty clip means that the whole page rectangle shows.
    const QRectF clip = ToPoints(page.clip.IsRectEmpty() ? page.rect : page.clip);
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    if (!page.asImage) {
        // The page itself: its text stays text and everything it draws is kept.
        page.page->GetDisplayMatrix(matrix.get(), page.rect.left, page.rect.top, page.rect.Width(), page.rect.Height(),
                                    page.rotation);
        // QTransform applies the left factor first: the page goes to layout pixels, then to
        // points.
        const QTransform toSheet = ToTransform(*matrix) * QTransform::fromScale(kPointsPerPixel, kPointsPerPixel);
        if (!m_writer->PlacePage(page.page, contents, printAnnot, toSheet, clip, page.grayscale))
            return Fail(TranslateEngineReason(m_writer->GetLastError()));
        return true;
    }
    // As a picture of the part that shows: the page inside its clip, on the sheet (a poster tile
    // is a small part of a large page).
    const QRectF where = ToPoints(page.rect);
    // Limiting the part to the sheet as well avoids rasterising pixels that would fall outside the
    // paper.
    const QRectF shown = where.intersected(clip).intersected(m_sheet);
    if (shown.isEmpty())
        return true;
    const auto list = PdfDisplayList::BuildForPrint(page.page, contents, printAnnot);
    if (!list) {
        m_incomplete.Unreadable(page.pageIndex);
        return true;
    }
    if (cancel)
        return false;
    const ImagePart part = ImagePartOf(where, shown, ImageDpi(page.maxImageDpi));
    // The matrix describes the whole page picture from its own corner; RasteriseInto gets the
    // offset of the wanted part separately.
    page.page->GetDisplayMatrix(matrix.get(), 0, 0, part.pageSize.width(), part.pageSize.height(), page.rotation);
    // One canvas serves every picture of the job: fresh memory for each costs the kernel more than
    // the drawing.
    const QSize size = part.pixels.size();
    // Each side grows to the largest seen and never shrinks: 100 x 200 followed by 200 x 100
    // leaves a canvas of 200 x 200.
    if (m_canvas.width() < size.width() || m_canvas.height() < size.height())
        m_canvas = QImage(std::max(m_canvas.width(), size.width()), std::max(m_canvas.height(), size.height()),
                          QImage::Format_RGB32);
    if (m_canvas.isNull())
        return Fail(LoadLangString(IDS_PAGE_NOT_DRAWN).arg(page.pageIndex + 1));
    // A view of the canvas's top left corner, without pixels of its own. It needs the canvas's
    // bytesPerLine to step over the unused rest of each row, and m_canvas must not be replaced
    // while the view is in use.
    QImage image(m_canvas.bits(), size.width(), size.height(), m_canvas.bytesPerLine(), QImage::Format_RGB32);
    if (!list->RasteriseInto(image, matrix.get(), part.pixels.topLeft(), &cancel))
        return cancel ? false : Fail(LoadLangString(IDS_PAGE_NOT_DRAWN).arg(page.pageIndex + 1));
    if (page.grayscale)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    // part.where is widened to whole pixels and can reach a little past the visible part; the clip
    // cuts that off.
    if (!m_writer->DrawImage(image, part.where, clip))
        return Fail(TranslateEngineReason(m_writer->GetLastError()));
    return true;
}

// The limit can lower the resolution but not raise it: 150 gives 150, 600 stays at 300.
int PdfFileSheetSink::ImageDpi(int maxImageDpi)
{
    return maxImageDpi > 0 ? std::min(kImageDpi, maxImageDpi) : kImageDpi;
}

PdfFileSheetSink::ImagePart PdfFileSheetSink::ImagePartOf(const QRectF& where, const QRectF& shown, double dpi)
{
    // The drawn part stays within the engine's bitmap limit: a coarser picture for a vast sheet.
    const double area = (shown.width() / 72 * dpi + 2) * (shown.height() / 72 * dpi + 2);
    // The pixel count grows with the square of dpi, hence the root: an area four times the limit
    // halves dpi. The 2 added to each side above leaves room for rounding outwards.
    if (area > double(kPdfMaxBitmapPixels))
        dpi *= std::sqrt(double(kPdfMaxBitmapPixels) / area);
    // The whole page at that resolution, of which only the pixels under `shown` are drawn.
    const double pageW = std::clamp(std::round(where.width() / 72 * dpi), 1.0, double(INT_MAX / 2));
    // At least one pixel, and at most a size that converts to int without overflow.
    const double pageH = std::clamp(std::round(where.height() / 72 * dpi), 1.0, double(INT_MAX / 2));
    // Pixels per point after rounding, which may differ slightly from dpi / 72; using them in both
    // directions keeps the picture aligned. `where` must not be empty, or this divides by zero.
    const double kx = pageW / where.width();
    const double ky = pageH / where.height();
    // Rounding outwards takes in pixels covered in part. With 720 points at 300 dpi, pageW is
    // 3000; a part from 100 to 200 points spans 416.7 to 833.3 and takes pixels 416 up to 834. The
    // clamps keep at least one pixel, inside the page.
    const int left = int(std::clamp(std::floor((shown.left() - where.left()) * kx), 0.0, pageW - 1));
    const int top = int(std::clamp(std::floor((shown.top() - where.top()) * ky), 0.0, pageH - 1));
    const int right = int(std::clamp(std::ceil((shown.right() - where.left()) * kx), left + 1.0, pageW));
    const int bottom = int(std::clamp(std::ceil((shown.bottom() - where.top()) * ky), top + 1.0, pageH));
    ImagePart part;
    part.pageSize = QSize(int(pageW), int(pageH));
    // QRect's corner constructor includes the bottom right pixel, hence the 1 taken off.
    part.pixels = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    part.where = QRectF(where.left() + left / kx, where.top() + top / ky, (right - left) / kx, (bottom - top) / ky);
    return part;
}

bool PdfFileSheetSink::DrawCommands(const PrintDrawList& commands)
{
    if (!m_writer)
        return false;
    for (const PrintDrawCommand& c : commands) {
        // Lines are one layout pixel wide, 0.1 point; a command of another kind is drawn as text.
        // The first failure ends the list.
        const bool ok =
            c.kind == PrintDrawCommand::kLine
                ? m_writer->DrawLine(c.from.x() * kPointsPerPixel, c.from.y() * kPointsPerPixel,
                                     c.to.x() * kPointsPerPixel, c.to.y() * kPointsPerPixel, kPointsPerPixel)
                : m_writer->DrawText(c.from.x() * kPointsPerPixel, c.from.y() * kPointsPerPixel, c.text,
                                     c.fontPixels * kPointsPerPixel);
        if (!ok)
            return Fail(TranslateEngineReason(m_writer->GetLastError()));
    }
    return true;
}

bool PdfFileSheetSink::EndSheet()
{
    if (!m_writer || !m_writer->EndSheet())
        return Fail(LoadLangString(IDS_PRINT_PDF_PAGE_END));
    return true;
}

bool PdfFileSheetSink::Finish()
{
    // On failure the writer is kept, so a later Abort can still discard the job.
    if (!m_writer || !m_writer->Finish())
        return Fail(m_writer ? TranslateEngineReason(m_writer->GetLastError())
                             : LoadLangString(IDS_PRINT_PDF_NOT_STARTED));
    // With the writer gone, a later Abort, such as the destructor's, cannot turn Completed into
    // Aborted.
    m_writer.reset();
    m_canvas = QImage();
    m_state = PrintJobState::Completed;
    return true;
}

void PdfFileSheetSink::Abort()
{
    if (m_writer) {
        m_writer->Abort();
        m_writer.reset();
        m_canvas = QImage();
        m_state = PrintJobState::Aborted;
    }
}
