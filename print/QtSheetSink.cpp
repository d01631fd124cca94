#include "print/QtSheetSink.h"

#include "app/EngineReasons.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "platform/ProcessLife.h"
#include "print/PrintAnnotations.h"
#include "print/PrintModule.h"
#include "print/PrintRenderTask.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace {

QPageLayout::Orientation ToQt(int orientation)
{
    return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Each pixel's gray (the toolkit's own conversion) written back into the colour pixels: the PDF
// writer takes a colour picture as it is, while a gray one it first widens to colour pixel by pixel.
void GrayInPlace(QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* from = gray.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = qRgb(from[x], from[x], from[x]);
    }
}

// The rectangle at `k` times its size, its corner and size rounded to whole pixels.
QRect ScaledRounded(const QRect& r, double k)
{
    return QRect(QPoint(int(std::lround(r.left() * k)), int(std::lround(r.top() * k))),
                 QSize(std::max(1, int(std::lround(r.width() * k))), std::max(1, int(std::lround(r.height() * k)))));
}

// The rectangle at `k` times its size, grown to whole pixels.
QRect ScaledOutward(const QRect& r, double k)
{
    const int left = int(std::floor(r.left() * k));
    const int top = int(std::floor(r.top() * k));
    const int right = int(std::ceil((r.right() + 1) * k));
    const int bottom = int(std::ceil((r.bottom() + 1) * k));
    return QRect(QPoint(left, top), QPoint(std::max(left + 1, right) - 1, std::max(top + 1, bottom) - 1));
}

} // namespace

QtSheetSink::QtSheetSink(const QString& printerName, const QString& outputFile, bool deviceCopies, int resolution)
    : m_spool(QDir::tempPath(), QStringLiteral("vorelpdf-print-")), m_deviceCopies(deviceCopies)
{
    QString why;
    IPrintModule* module = LoadPrintModule(&why);
    if (!module) {
        m_error = LoadLangString(IDS_PRINT_UNAVAILABLE).arg(TranslateEngineReason(why));
        return;
    }
    m_printer = module->NewDevice(printerName);
    if (printerName.isEmpty()) {
        // Written beside the target and put in its place only when complete.
        m_target = QFileInfo(outputFile).absoluteFilePath();
        m_output = std::make_unique<RecordedTempFile>();
        if (m_output->Create(QFileInfo(m_target).absolutePath(), QStringLiteral(".print-"), QStringLiteral(".pdf"))) {
            m_output->close(); // the printer writes it by its name
            m_temp = m_output->fileName();
        }
        m_printer->SetPdfOutput(m_temp);
    } else {
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (!lp.isEmpty() && m_spool.isValid()) {
            // Qt hands a job to the queue when its painter ends, even after an abort. So the sheets
            // go into a private file first, and the queue gets it only once the run is complete.
            m_temp = m_spool.filePath(QStringLiteral("job.pdf"));
            m_printer->SetPdfOutput(m_temp);
            m_lp = lp;
            m_queue = printerName;
        }
    }
    if (resolution > 0)
        m_printer->SetResolution(resolution);
}

bool QtSheetSink::SubmitToQueue()
{
    // The printer name comes from the system's own list and every value is one argument: no shell.
    QStringList args{QStringLiteral("-d"), m_queue, QStringLiteral("-t"), m_printer->DocName()};
    args << QStringLiteral("-n") << QString::number(m_deviceCopies ? std::max(1, m_settings.copies) : 1);
    args << QStringLiteral("-o")
         << (m_settings.collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
    static const char* const sides[] = {"sides=one-sided", "sides=two-sided-long-edge", "sides=two-sided-short-edge"};
    args << QStringLiteral("-o") << QString::fromLatin1(sides[int(m_settings.duplex) - 1]);
    args << QStringLiteral("-o")
         << (m_settings.color ? QStringLiteral("print-color-mode=color")
                              : QStringLiteral("print-color-mode=monochrome"));
    // Without it the queue fits the job onto its own default paper.
    if (m_settings.pageSize.isValid() && !m_settings.pageSize.key().isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("media=") + m_settings.pageSize.key();
    args << QStringLiteral("--") << m_temp;
    // A queue that is moving may take long on a busy machine; only a silent one is given up.
    QProcess lp;
    QByteArray errors;
    const ProcessEnd end = RunWhileAlive(lp, m_lp, args, m_queueStallMs, &errors);
    if (end == ProcessEnd::Hung)
        return Fail(LoadLangString(IDS_PRINT_QUEUE_SILENT).arg(m_queue).arg(m_queueStallMs / 1000));
    if (end != ProcessEnd::Finished || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        return Fail(LoadLangString(IDS_PRINT_JOB_REFUSED).arg(m_queue, QString::fromLocal8Bit(errors).trimmed()));
    QFile::remove(m_temp);
    return true;
}

QtSheetSink::~QtSheetSink()
{
    if (m_painter.isActive())
        Abort();
}

bool QtSheetSink::Fail(const QString& text)
{
    m_error = text;
    return false;
}

std::vector<PrintPaper> QtSheetSink::Papers() const
{
    std::vector<QPageSize> sizes;
    if (!m_printer || !m_printer->PrinterPapers(&sizes))
        return StandardPapers();
    std::vector<PrintPaper> papers;
    for (const QPageSize& size : sizes) {
        const int code = PaperCodeForPageSize(size);
        if (code >= 0) {
            const QSizeF mm = size.size(QPageSize::Millimeter);
            papers.push_back({code, mm.width(), mm.height()});
        }
    }
    return papers;
}

bool QtSheetSink::Begin(const QString& documentName, const PrinterSettings& settings)
{
    m_settings = settings;
    m_incomplete.Clear();
    if (!m_printer)
        return false; // the reason was kept when the module did not load
    m_printer->SetDocName(documentName);
    m_printer->SetPageSize(settings.pageSize);
    m_printer->SetOrientation(ToQt(settings.orientation));
    m_printer->SetJob(settings);
    if (!m_printer->IsValid())
        return Fail(LoadLangString(IDS_PRINT_PRINTER_GONE).arg(settings.name));
    m_started = false;
    m_aborted = false;
    return true;
}

DeviceMetrics QtSheetSink::MetricsOf(IPrinterDevice& printer)
{
    const int dpi = printer.Resolution();
    const QPageLayout layout = printer.PageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    DeviceMetrics m;
    m.dpiX = m.dpiY = dpi;
    m.sheetWidth = full.width();
    m.sheetHeight = full.height();
    m.printable = paint;
    return m;
}

bool QtSheetSink::BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics)
{
    if (!m_printer)
        return false;
    m_printer->SetPageSize(paper);
    m_printer->SetOrientation(ToQt(orientation));
    if (!m_started) {
        // The first sheet's paper must be set before the painter starts the job.
        if (!m_painter.begin(m_printer->PaintDevice()))
            return Fail(LoadLangString(IDS_PRINT_START_FAILED));
        m_started = true;
    } else if (!m_printer->NewPage()) {
        return Fail(LoadLangString(IDS_PRINT_SHEET_FAILED));
    }
    *metrics = MetricsOf(*m_printer);
    return true;
}

bool QtSheetSink::DrawPage(const SheetPage& page, const std::atomic<int>& cancel)
{
    if (!page.page) {
        m_incomplete.Unreadable(page.pageIndex); // its place stays blank; the job names it
        return true;
    }
    const QRect rect(page.rect.left, page.rect.top, page.rect.Width(), page.rect.Height());
    const QRect clip =
        page.clip.IsRectEmpty() ? rect : QRect(page.clip.left, page.clip.top, page.clip.Width(), page.clip.Height());
    // Only what can show is rendered: the page inside its clip, on the printable area.
    const DeviceMetrics m = MetricsOf(*m_printer);
    const QRect area = rect.intersected(clip).intersected(QRect(QPoint(0, 0), m.printable.size()));
    if (area.isEmpty())
        return true;
    m_incomplete.Check(page);
    const int printWhat = page.printWhat;
    const auto list = PdfDisplayList::BuildForPrint(page.page, printWhat != 3, [printWhat](int type, int flags) {
        return IsAnnotationPrintedWithFlags(type, flags, printWhat);
    });
    if (!list) {
        m_incomplete.Unreadable(page.pageIndex); // its place stays blank; the job names it
        return true;
    }
    // A page that may print only at low resolution is drawn that coarse and scaled up to its place.
    const int dpi = std::max(m.dpiX, m.dpiY);
    const double k = (page.maxImageDpi > 0 && page.maxImageDpi < dpi) ? double(page.maxImageDpi) / dpi : 1.0;
    const QRect drawnRect = k == 1.0 ? rect : ScaledRounded(rect, k);
    const QRect drawnArea = k == 1.0 ? area : ScaledOutward(area, k).intersected(drawnRect);
    if (drawnArea.isEmpty())
        return true;
    CPrintRenderTask task;
    task.page = page.page;
    task.pageValue = page.pageIndex;
    task.renderer = list;
    task.matrix.reset(PDSDK_NewMatrix());
    page.page->GetDisplayMatrix(task.matrix.get(), drawnRect.left(), drawnRect.top(), drawnRect.width(),
                                drawnRect.height(), page.rotation);
    // Bands bound the memory of large pages at high resolutions; each is drawn onto white. A page
    // that takes long tells how far it got once a time slice has passed.
    // All bands are drawn into one picture: at printer resolutions a band is tens of megabytes, and
    // fresh memory for each costs the kernel more than the drawing.
    const int bands = (drawnArea.height() + kBandRows - 1) / kBandRows;
    const int bandRows = std::min(kBandRows, drawnArea.height());
    QImage canvas;
    if ((long long)drawnArea.width() * bandRows <= kPdfMaxBitmapPixels)
        canvas = QImage(drawnArea.width(), bandRows, QImage::Format_RGB32);
    if (canvas.isNull())
        return Fail(LoadLangString(IDS_PAGE_NOT_DRAWN).arg(page.pageIndex + 1));
    const auto pause = m_pauseClock ? std::make_unique<CRenderPause>(m_pauseClock) : std::make_unique<CRenderPause>();
    pause->Start(CRenderPause::kSliceMs);
    // The coarse picture covers a little more than the area: the painter keeps to it.
    m_painter.save();
    if (k != 1.0)
        m_painter.setClipRect(area);
    for (int b = 0; b < bands; ++b) {
        if (cancel)
            return m_painter.restore(), false;
        const int top = drawnArea.top() + b * kBandRows;
        const QRect band(drawnArea.left(), top, drawnArea.width(), std::min(kBandRows, drawnArea.bottom() + 1 - top));
        QImage image(canvas.bits(), band.width(), band.height(), canvas.bytesPerLine(), QImage::Format_RGB32);
        if (!task.renderer->RasteriseInto(image, task.matrix.get(), band.topLeft(), &cancel)) {
            m_painter.restore();
            return cancel ? false : Fail(LoadLangString(IDS_PAGE_NOT_DRAWN).arg(page.pageIndex + 1));
        }
        if (page.grayscale)
            GrayInPlace(image);
        if (k == 1.0)
            m_painter.drawImage(band.topLeft(), image);
        else
            m_painter.drawImage(QRectF(band.left() / k, band.top() / k, band.width() / k, band.height() / k), image);
        if (page.onBands && b + 1 < bands && pause->NeedToPause()) {
            page.onBands(b + 1, bands);
            pause->Start(CRenderPause::kSliceMs);
        }
    }
    m_painter.restore();
    return true;
}

bool QtSheetSink::DrawCommands(const PrintDrawList& commands)
{
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, 0)); // cosmetic: one device pixel
    for (const PrintDrawCommand& c : commands) {
        if (c.kind == PrintDrawCommand::kLine) {
            m_painter.drawLine(c.from, c.to);
        } else {
            const QFont font = InterfaceFont(int(c.fontPixels), QFont::Normal);
            m_painter.setFont(font);
            m_painter.drawText(QPointF(c.from.x(), c.from.y() + QFontMetricsF(font).ascent()), c.text);
        }
    }
    m_painter.restore();
    return true;
}

bool QtSheetSink::EndSheet()
{
    return m_printer->PrinterState() != IPrinterDevice::State::Error || Fail(LoadLangString(IDS_PRINT_PRINTER_ERROR));
}

bool QtSheetSink::Finish()
{
    if (!m_started || !m_painter.end() || m_printer->PrinterState() == IPrinterDevice::State::Error)
        return Fail(LoadLangString(IDS_PRINT_END_FAILED));
    if (!m_queue.isEmpty())
        return SubmitToQueue();
    if (m_output && !m_output->RenameOver(m_target)) {
        m_output->Remove();
        return Fail(LoadLangString(IDS_PRINT_NOT_REPLACED).arg(m_target));
    }
    return true;
}

void QtSheetSink::Abort()
{
    if (m_painter.isActive()) {
        m_printer->Abort();
        m_painter.end();
    }
    m_aborted = true;
    if (m_output)
        m_output->Remove();
    else if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}

PrintJobState QtSheetSink::State()
{
    if (m_aborted)
        return PrintJobState::Aborted;
    if (!m_printer)
        return PrintJobState::Failed;
    switch (m_printer->PrinterState()) {
    case IPrinterDevice::State::Error:
        return PrintJobState::Failed;
    case IPrinterDevice::State::Aborted:
        return PrintJobState::Aborted;
    default:
        return PrintJobState::Active;
    }
}
