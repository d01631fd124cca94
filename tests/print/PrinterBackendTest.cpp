// Printer backends: Qt's printer writing PDF headless (paper per sheet, nothing left on cancel) and
// the printer manager's list.
#include "PrintTestSupport.h"

#include "engine/PdfEngine.h"
#include "print/PrinterManager.h"
#include "print/QtSheetSink.h"
#include "print/RecordingPrinterBackend.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

using namespace printtest;

namespace {

TEST(QtPrinter, EachSheetOnItsPagesPaper)
{
    if (!vtest::HaveTool("pdfinfo") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdfinfo and qpdf judge the output";
    JobFixture f({QSize(595, 842), QSize(612, 792)});
    f.options.m_bChoosePaperBySize = 1;
    const QString out = f.dir.filePath("qt.pdf");
    QtSheetSink sink(QString(), out, false, 150);
    PrinterSettings settings;
    f.job.SetDeviceMetrics(RecordingSheetSink().MetricsFor(settings.pageSize, 1));
    f.job.PreparePageList();
    f.job.SetPageSizes();
    f.job.AutoRotate();
    f.job.ComputePrintScales();
    ASSERT_EQ(f.job.Print(sink, settings), 1) << f.job.GetErrorText().toStdString();
    const QString info = vtest::RunTool("pdfinfo", {"-box", "-f", "1", "-l", "2", out}).out;
    QStringList sizes;
    const QRegularExpression re(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes << QString::number(qRound(m.captured(1).toDouble())) + "x" +
                     QString::number(qRound(m.captured(2).toDouble()));
    }
    EXPECT_EQ(sizes, (QStringList{"595x842", "612x792"})) << info.toStdString();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    // The page was drawn: its blue rectangle shows on the sheet.
    const QString png = f.dir.filePath("qt.png");
    if (vtest::HaveTool("mutool")) {
        vtest::RunTool("mutool", {"draw", "-r", "20", "-o", png, out, "1"});
        QImage image(png);
        bool blue = false;
        for (int y = 0; y < image.height() && !blue; ++y)
            for (int x = 0; x < image.width() && !blue; ++x)
                blue = image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 100;
        EXPECT_TRUE(blue);
    }
}

TEST(QtPrinter, CancelLeavesNoFile)
{
    JobFixture f(QList<QSize>(3, QSize(612, 792)));
    const QString out = f.dir.filePath("cancelled.pdf");
    QtSheetSink sink(QString(), out, false, 150);
    struct CancelAtOnce : IPrintProgressSink {
        CPrintJob* job;
        void OnProgress(int, int) override { job->Cancel(); }
    } cancel;
    cancel.job = &f.job;
    f.job.m_pSink = &cancel;
    f.job.SetDeviceMetrics(RecordingSheetSink().MetricsFor(QPageSize(QPageSize::A4), 1));
    f.job.PreparePageList();
    f.job.SetPageSizes();
    f.job.ComputePrintScales();
    EXPECT_EQ(f.job.Print(sink, {}), 0);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QDir(f.dir.path()).entryList({".print-*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(QtPrinter, APageInBandsReportsItsProgressInsideTheSheetAndCancelStopsIt)
{
    // At 600 dpi an A4 page is drawn in six or seven bands of 1,024 rows; a clock that moves on a
    // time slice at every look makes each band but the last report.
    struct Recorder : IPrintProgressSink {
        CPrintJob* job = nullptr;
        bool cancelAtFirst = false;
        std::vector<std::tuple<int, int, int>> parts;
        int sheetsDone = 0;
        void OnSheetProgress(int sheet, int count, int permille) override
        {
            EXPECT_EQ(sheetsDone, 0) << "inside the first sheet";
            parts.emplace_back(sheet, count, permille);
            if (cancelAtFirst)
                job->Cancel();
        }
        void OnProgress(int, int) override { ++sheetsDone; }
    };
    for (const bool cancel : {false, true}) {
        JobFixture f({QSize(595, 842)});
        const QString out = f.dir.filePath("bands.pdf");
        QtSheetSink sink(QString(), out, false, 600);
        std::uint32_t now = 0;
        sink.SetPauseClockForTesting([&now] { return now += CRenderPause::kSliceMs + 1; });
        Recorder recorder;
        recorder.job = &f.job;
        recorder.cancelAtFirst = cancel;
        f.job.m_pSink = &recorder;
        f.job.SetDeviceMetrics(RecordingSheetSink().MetricsFor(QPageSize(QPageSize::A4), 1));
        f.job.PreparePageList();
        f.job.SetPageSizes();
        f.job.ComputePrintScales();
        const int result = f.job.Print(sink, {});
        if (cancel) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(recorder.parts.size(), 1u) << "no band is drawn after the cancel";
            EXPECT_EQ(recorder.sheetsDone, 0);
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        ASSERT_EQ(result, 1) << f.job.GetErrorText().toStdString();
        // Every band but the last, in thousandths of the sheet.
        const size_t n = recorder.parts.size();
        ASSERT_GE(n, 5u);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(std::get<0>(recorder.parts[i]), 0);
            EXPECT_EQ(std::get<1>(recorder.parts[i]), 1);
            EXPECT_EQ(std::get<2>(recorder.parts[i]), int(1000 * (i + 1) / (n + 1)));
        }
        EXPECT_EQ(recorder.sheetsDone, 1);
        if (vtest::HaveTool("qpdf")) {
            EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
        }
    }
}

// Prints the first page of a file (opened with `password`) through Qt's printer at 300 dpi into
// out, in colour or in grayscale (the device's and the page's); the job's error text, empty when it
// printed.
QString PrintFirstPage(const QString& source, const QString& out, bool color, const QByteArray& password = {})
{
    CPrintDocSource doc;
    if (!doc.Open(source, password))
        return QStringLiteral("cannot open ") + source;
    doc.SetPath(source);
    CPrintOptions options;
    options.m_nPageCount = doc.GetPageCount();
    options.AddPage(0);
    options.m_bGrayscale = color ? 0 : 1;
    CPrintJob job;
    job.Init(&options, &doc, nullptr);
    QtSheetSink sink(QString(), out, false, 300);
    PrinterSettings settings;
    settings.color = color;
    job.SetDeviceMetrics(RecordingSheetSink().MetricsFor(settings.pageSize, 1));
    job.PreparePageList();
    job.SetPageSizes();
    job.ComputePrintScales();
    return job.Print(sink, settings) == 1 ? QString() : job.GetErrorText() + QStringLiteral(" ");
}

// A document that may be printed at low resolution only reaches the printer as pictures of at
// most 150 dpi, in the place and with the look of the print at the printer's resolution, which is
// what the same document opened with its owner password gets.
TEST(QtPrinter, ALowResolutionOnlyDocumentPrintsAsCoarsePicturesUnlessOpenedByItsOwner)
{
    if (!vtest::HaveTool("pdfimages") || !vtest::HaveTool("mutool"))
        GTEST_SKIP() << "pdfimages and mutool judge the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf"), locked = dir.filePath("locked.pdf");
    vtest::WritePagesPdf(plain, {QSize(612, 792)}, {true, {}});
    ASSERT_TRUE(vtest::EncryptPdf(plain, locked, "user", "owner", 256, {"--print=low"}));
    const QString low = dir.filePath("low.pdf"), full = dir.filePath("full.pdf");
    ASSERT_EQ(PrintFirstPage(locked, low, true, "user"), QString());
    ASSERT_EQ(PrintFirstPage(locked, full, true, "owner"), QString());
    const std::vector<vtest::ListedImage> coarse = vtest::ListedImages(low);
    const std::vector<vtest::ListedImage> fine = vtest::ListedImages(full);
    ASSERT_FALSE(coarse.empty());
    ASSERT_FALSE(fine.empty());
    for (const vtest::ListedImage& image : coarse)
        EXPECT_LE(std::max(image.xPpi, image.yPpi), kPdfLowResolutionPrintDpi + 1);
    for (const vtest::ListedImage& image : fine)
        EXPECT_GE(std::min(image.xPpi, image.yPpi), 299);
    const QImage a = vtest::MutoolRender(dir, low, 0, 36), b = vtest::MutoolRender(dir, full, 0, 36);
    ASSERT_FALSE(a.isNull());
    EXPECT_LT(vtest::CompareImages(a, b, 64, 1).overTolerance, 0.002);
}

// A real page with colour pictures printed in grayscale: the writer gets gray bands of 1,024 rows
// (the last shorter) drawn one after another into one picture, and they show the same page as the
// colour print read as gray: no band shifted, none showing another band's pixels.
TEST(QtPrinter, AGrayscalePrintShowsThePageAsTheColourPrintDoesInGray)
{
    if (!vtest::HaveTool("pdfimages") || !vtest::HaveTool("mutool"))
        GTEST_SKIP() << "pdfimages and mutool judge the output";
    PDF_LoadSDK();
    const vtest::RealFile file = vtest::RealCorpusFile(QStringLiteral("libreoffice-common/nature-impress.pdf"));
    ASSERT_FALSE(file.path.isEmpty());
    QTemporaryDir dir;
    const QString colour = dir.filePath(QStringLiteral("colour.pdf")), gray = dir.filePath(QStringLiteral("gray.pdf"));
    ASSERT_EQ(PrintFirstPage(file.path, colour, true), QString());
    ASSERT_EQ(PrintFirstPage(file.path, gray, false), QString());

    // pdfimages -list: page num type width height color ...
    QList<QStringList> images;
    for (const QString& line : vtest::RunTool("pdfimages", {"-list", gray}).out.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            images << line.simplified().split(' ');
    ASSERT_GE(images.size(), 2) << "a page at 300 dpi is drawn in bands";
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i][5], "gray") << "band " << i;
        EXPECT_EQ(images[i][3], images[0][3]) << "band " << i;
        if (i + 1 < images.size()) {
            EXPECT_EQ(images[i][4], "1024") << "band " << i;
        }
    }

    // Each print as mutool reads it in gray, and the source page itself scaled onto the printed
    // page's place (the whole page is fitted onto the sheet, its picture reaching every edge).
    QImage seen[3];
    const QString prints[3] = {colour, gray, file.path};
    for (int i = 0; i < 3; ++i) {
        const QString png = dir.filePath(QStringLiteral("look%1.png").arg(i));
        ASSERT_EQ(vtest::RunTool("mutool", {"draw", "-r", "50", "-c", "gray", "-o", png, prints[i], "1"}).exitCode, 0);
        seen[i] = QImage(png).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(seen[i].isNull());
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    QRect placed;
    for (int y = 0; y < seen[1].height(); ++y)
        for (int x = 0; x < seen[1].width(); ++x)
            if (seen[1].constScanLine(y)[x] < 250)
                placed |= QRect(x, y, 1, 1);
    ASSERT_GT(placed.width(), seen[1].width() / 2);
    const QImage source = seen[2].scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto differs = [&](const QImage& a, QPoint at, const QImage& b) {
        long long total = 0, far = 0;
        for (int y = 0; y < b.height(); ++y) {
            for (int x = 0; x < b.width(); ++x) {
                const int d = std::abs(int(a.constScanLine(y + at.y())[x + at.x()]) - int(b.constScanLine(y)[x]));
                total += d;
                far += d > 48;
            }
        }
        const double pixels = double(b.width()) * b.height();
        return std::make_pair(double(total) / pixels, double(far) / pixels);
    };
    const QImage colourPlaced = seen[0].copy(placed);
    for (const auto& [what, d] :
         {std::make_pair("gray print against the colour print", differs(seen[1], placed.topLeft(), colourPlaced)),
          std::make_pair("gray print against the source page", differs(seen[1], placed.topLeft(), source))}) {
        SCOPED_TRACE(what);
        EXPECT_LT(d.first, 8.0) << "mean difference in gray levels";
        EXPECT_LT(d.second, 0.02) << "pixels off by more than 48 levels";
    }
}

TEST(PrinterManager, ListsMatchesAndAlwaysOffersAFile)
{
    RecordingPrinterBackend backend;
    CPrinterManager manager(&backend, [] { return QString(); });
    EXPECT_TRUE(manager.HasPrinters()); // the PDF file is always there
    EXPECT_EQ(manager.GetDefaultPrinterName(), CPrinterManager::PdfFilePrinterName());
    manager.SetOfferPdfFile(false);
    EXPECT_FALSE(manager.HasPrinters());

    PrinterInfo office;
    office.name = "Office Laser";
    office.defaults.pageSize = QPageSize(QPageSize::Letter);
    office.defaults.color = false;
    backend.printers = {office};
    backend.defaultPrinter = "office laser";
    manager.SetOfferPdfFile(true);
    ASSERT_EQ(manager.Refresh(), 2);
    EXPECT_EQ(manager.FindPrinterName("OFFICE LASER"), "Office Laser");
    EXPECT_EQ(manager.FindPrinterName("Nowhere"), "Nowhere");
    EXPECT_EQ(manager.FindPrinter("office laser"), nullptr); // exact only
    EXPECT_EQ(manager.GetDefaultPrinterName(), "Office Laser");
    manager.SetCurrentPrinterName("office LASER");
    EXPECT_EQ(manager.GetCurrentPrinterName(), "Office Laser");
    const PrinterSettings s = manager.SettingsFor("Office Laser");
    EXPECT_EQ(s.pageSize.id(), QPageSize::Letter);
    EXPECT_FALSE(s.color);
    QStringList names;
    manager.GetPrinterNames(&names);
    EXPECT_EQ(names, (QStringList{"Office Laser", "PDF file"}));
    backend.printers.clear();
    manager.Refresh();
    EXPECT_EQ(manager.FindPrinter("Office Laser"), nullptr); // gone after the next refresh
}

} // namespace
