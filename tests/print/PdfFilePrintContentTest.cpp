// What a page printed into a PDF file holds: everything the page draws. Every page of the real-world
// corpus printed one page a sheet at 100 % draws as mutool draws the original and reads as
// pdftotext reads it; small pages of Type 3 text and shadings print whole in every layout, as the
// preview draws them; a page the library cannot draw whole prints as far as it draws, and the job
// says so.
#include "PrintTestSupport.h"

#include "app/Language.h"

#include "engine/PdfAnnot.h"
#include "engine/PdfEngine.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "print/PdfFileSheetSink.h"
#include "print/PreviewRenderer.h"
#include "print/PrintAnnotations.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace printtest;

namespace {

bool HavePageJudges() { return vtest::HaveTool("mutool") && vtest::HaveTool("pdftotext"); }

// Resolution the pages are compared at, and the channel difference anti-aliasing alone makes.
constexpr int kCompareDpi = 36;
constexpr int kEdgeTolerance = 64;
// Pixels of a page that may still differ beyond that: a page set a fraction of a point off its
// place resamples its pictures; a word left out differs in more.
constexpr double kDifferingPixels = 24;

// The words of a page in sorted order: a page placed a fraction of a point off its place may be
// read in another order.
QStringList Words(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    QString text = vtest::RunTool("pdftotext", {"-q", "-f", n, "-l", n, pdf, "-"}).out;
    // Text written without word blanks (Chinese, Japanese) is one run however the reader groups
    // its lines: white space between two of its characters is no word gap.
    const QString cjk = QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF01}-\\x{FF9F}\\x{201C}\\x{201D}]");
    text.replace(QRegularExpression(QStringLiteral("(%1)\\s+(?=%1)").arg(cjk)), QStringLiteral("\\1"));
    QStringList words = text.simplified().split(' ', Qt::SkipEmptyParts);
    words.sort();
    return words;
}

// Blanks, in both pictures of page `index` (drawn at kCompareDpi), the annotations a print leaves
// out but mutool draws for viewing (notes never print, nor what lacks the print flag).
void BlankUnprintedAnnots(IPdfEnginePage* page, int printWhat, QImage& a, QImage& b)
{
    EngineRef<IPdfEngineAnnotList> list(page->GetAnnotList());
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    if (!list || !matrix)
        return;
    page->GetDisplayMatrix(matrix.get(), 0, 0, a.width(), a.height(), 0);
    float m11, m12, m21, m22, dx, dy;
    matrix->GetValues(&m11, &m12, &m21, &m22, &dx, &dy);
    const QTransform toPixels(m11, m12, m21, m22, dx, dy);
    for (int i = 0; i < list->GetCount(); ++i) {
        IPdfEngineAnnot* annot = list->GetAt(i);
        PdfRectF r;
        if (!annot || IsAnnotationPrintedWithFlags(annot->GetType(), annot->GetFlags(), printWhat) ||
            !annot->GetRect(&r))
            continue;
        const QRect area = toPixels.mapRect(QRectF(r.left, r.bottom, r.Width(), r.top - r.bottom)).toAlignedRect();
        for (QImage* image : {&a, &b})
            QPainter(image).fillRect(area.adjusted(-2, -2, 2, 2), Qt::white);
    }
}

// Words pdftotext reads on an original page that no print carries, each with its reason.
struct ReaderOnlyWords {
    const char* file;
    int page; // 0-based
    const char* words;
};
const ReaderOnlyWords kReaderOnlyWords[] = {
    // The check box's appearance is an empty dictionary: poppler draws a check mark of its own,
    // mutool (and so the view, the preview and the print) draws none.
    {"own-sources/form-pdftex.pdf", 1, "\u2714"},
};

// Real pages the engine draws only in part, each with its reason: their print says so.
struct DrawnInPart {
    const char* file;
    int page; // 0-based
};
const DrawnInPart kDrawnInPart[] = {
    // The check box's "on" appearance is an empty dictionary, not a stream: nothing draws it.
    {"own-sources/form-pdftex.pdf", 1},
};

// The top-left part both images have.
QImage Common(const QImage& image, const QSize& size) { return image.copy(QRect(QPoint(0, 0), size)); }

// The real files' pages printed one a sheet at actual size, on a sheet of the page's own size (one
// ctest test per file).
class PdfFilePrintReal : public ::testing::TestWithParam<std::string> {};

TEST_P(PdfFilePrintReal, EveryPageDrawsAndReadsAsTheOriginal)
{
    if (!HavePageJudges())
        GTEST_SKIP() << "mutool and pdftotext judge the output";
    PDF_LoadSDK();
    const vtest::RealFile real = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(real.path.isEmpty());
    QTemporaryDir dir;
    JobFixture probe(QList<QSize>{});
    ASSERT_EQ(probe.source.Open(real.path, {}), 1);
    const int pages = probe.source.GetPageCount();
    ASSERT_GT(pages, 0);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        JobFixture f(QList<QSize>{});
        ASSERT_EQ(f.source.Open(real.path, {}), 1);
        f.source.SetPath(real.path);
        f.options.AddPage(i);
        f.options.SetLayout(kLayoutActualSize);
        f.options.m_bChoosePaperBySize = 0;
        // The page's size as shown, its rotation applied.
        const QSizeF size(f.source.GetPageWidth(i), f.source.GetPageHeight(i));
        PrinterSettings settings;
        settings.pageSize = QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
        const QString out = dir.filePath(QStringLiteral("page%1.pdf").arg(i + 1));
        ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
        const bool inPart = std::any_of(std::begin(kDrawnInPart), std::end(kDrawnInPart), [&](const DrawnInPart& d) {
            return real.name == QLatin1String(d.file) && d.page == i;
        });
        EXPECT_EQ(f.job.GetWarningText().toStdString(),
                  inPart ? LoadLangString(IDS_PRINT_PAGES_INCOMPLETE).arg(i + 1).toStdString() : std::string());

        const QImage original = vtest::MutoolRender(dir, real.path, i, kCompareDpi);
        const QImage printed = vtest::MutoolRender(dir, out, 0, kCompareDpi);
        ASSERT_FALSE(original.isNull());
        ASSERT_FALSE(printed.isNull());
        EXPECT_LE(std::abs(original.width() - printed.width()), 1);
        EXPECT_LE(std::abs(original.height() - printed.height()), 1);
        const QSize both = original.size().boundedTo(printed.size());
        QImage expected = Common(original, both), got = Common(printed, both);
        BlankUnprintedAnnots(probe.source.GetPage(i), f.options.m_nPrintWhat, expected, got);
        const vtest::ImageDiff diff = vtest::CompareImages(expected, got, kEdgeTolerance, 1);
        const double differing = diff.overTolerance * both.width() * both.height();
        EXPECT_LE(differing, kDifferingPixels) << "max difference " << diff.maxDiff;
        QStringList words = Words(real.path, i + 1);
        for (const ReaderOnlyWords& only : kReaderOnlyWords)
            if (real.name == QLatin1String(only.file) && only.page == i)
                words.removeAll(QString::fromUtf8(only.words));
        EXPECT_EQ(Words(out, 1), words);
    }
}

INSTANTIATE_TEST_SUITE_P(Real, PdfFilePrintReal, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

} // namespace

namespace {

// Two letter pages written by hand. Page 1: "ABBA" in a Type 3 font (squares and triangles, blue),
// then a Helvetica line. Page 2: an axial shading, a radial shading pattern, a soft-masked
// picture, a line of text under a multiply blend, and a green square annotation marked to print.
// With `broken`: the Type 3 font lacks its "B" procedure and the axial shading's function is
// missing.
void WriteDrawingPdf(const QString& path, bool broken = false)
{
    const auto stream = [](const QByteArray& dict, const QByteArray& data) {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const QByteArray page1 = "0 0 0.8 rg BT /T3 72 Tf 72 600 Td (ABBA) Tj ET 0 g BT /F1 24 Tf 72 500 Td "
                             "(Helvetica after) Tj ET";
    const QByteArray page2 =
        "q 72 560 468 160 re W n /Axial sh Q /Pattern cs /Radial scn 72 340 468 200 re f "
        "q 200 0 0 200 72 120 cm /Im Do Q q /Mul gs 1 0 0 rg BT /F1 28 Tf 300 200 Td (Shaded) Tj ET Q";
    const QByteArray axialFunction =
        broken ? "99 0 R" : "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    QByteArray pixels, mask;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            pixels += char(x * 16);
            pixels += char(200);
            pixels += char(y * 16);
            mask += char((x + y) * 8);
        }
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /T3 7 0 "
               "R /F1 8 0 R >> >> >>"
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Annots [13 0 R] /Resources << "
               "/Font << /F1 8 0 R >> /Shading << /Axial << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 540 "
               "0] /Function " +
                   axialFunction +
                   " >> >> /Pattern << /Radial 11 0 R >> /XObject << /Im 9 0 R >> /ExtGState << /Mul << /BM "
                   "/Multiply >> >> >> >>"
            << stream("", page1) << stream("", page2)
            << "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] /CharProcs "
               "<< /A 12 0 R" +
                   QByteArray(broken ? "" : " /B 14 0 R") +
                   " >> /Encoding << /Type /Encoding /Differences [65 /A /B] >> /FirstChar 65 /LastChar 66 /Widths "
                   "[1100 1100] /Resources << >> >>"
            << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
            << stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                      "/SMask 10 0 R",
                      pixels)
            << stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      mask)
            << "<< /PatternType 2 /Shading << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [306 440 0 306 440 220] "
               "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] /N 1 >> /Extend [true true] >> >>"
            << stream("", "1100 0 0 0 1000 1000 d1 0 0 1000 1000 re f")
            << "<< /Type /Annot /Subtype /Square /Rect [400 600 500 700] /F 4 /C [0 1 0] /AP << /N 15 0 R >> >>"
            << stream("", "1100 0 0 0 1000 1000 d1 0 0 m 1000 0 l 500 1000 l f")
            << stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 1 0 rg 0 0 100 100 re f");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(objects));
}

struct Layout {
    const char* name;
    std::function<void(CPrintOptions&, PrinterSettings&)> set;
};

// How the test list shows a layout (by its name, never its bytes).
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts{
        {"actual_size", [](CPrintOptions& o, PrinterSettings&) { o.SetLayout(kLayoutActualSize); }},
        {"fit", [](CPrintOptions& o, PrinterSettings&) { o.SetLayout(kLayoutFit); }},
        {"scale_60",
         [](CPrintOptions& o, PrinterSettings&) {
             o.SetLayout(kLayoutCustomScale);
             o.m_dScale = 0.6;
         }},
        {"two_a_sheet",
         [](CPrintOptions& o, PrinterSettings& s) {
             o.SetLayout(kLayoutMultiple);
             o.m_nColumns = 2;
             o.m_nRows = 1;
             s.orientation = 2;
         }},
        {"booklet",
         [](CPrintOptions& o, PrinterSettings& s) {
             o.m_bMultiple = 1;
             o.m_nColumns = 2;
             o.m_nRows = 1;
             o.SetLayout(kLayoutBooklet);
             s.orientation = 2;
         }},
        {"poster",
         [](CPrintOptions& o, PrinterSettings&) {
             o.SetLayout(kLayoutPoster);
             o.m_nPosterColumns = 2;
             o.m_nPosterRows = 2;
         }},
        {"grayscale",
         [](CPrintOptions& o, PrinterSettings&) {
             o.SetLayout(kLayoutActualSize);
             o.m_bGrayscale = 1;
         }},
        {"without_comments",
         [](CPrintOptions& o, PrinterSettings&) {
             o.SetLayout(kLayoutFit);
             o.m_nPrintWhat = 0;
         }},
        {"as_image",
         [](CPrintOptions& o, PrinterSettings&) {
             o.SetLayout(kLayoutFit);
             o.m_bPrintAsImage = 1;
         }},
    };
    return layouts;
}

// One page of a printed sheet as the print dialog previews it, in device pixels.
struct Placed {
    int entry = -1;
    QRect rect;
    QRect clip;
};

std::vector<Placed> PlacedOnSheet(CPrintJob& job, const CPrintOptions& o, int sheet)
{
    std::vector<Placed> placed;
    if (o.m_nScaleMode == kLayoutPoster) {
        for (int i = 0; i < int(o.m_arrPages.size()); ++i) {
            const CPrintPageEntry& e = *o.m_arrPages[i];
            const int tiles = std::max(1, e.m_nTileColumns) * std::max(1, e.m_nTileRows);
            if (!e.IsBlank() && sheet >= e.m_nFirstTileSheet && sheet < e.m_nFirstTileSheet + tiles)
                placed.push_back({i, job.GetPosterPageRect(i, sheet).ToQt(), job.GetPlacementRect(i, sheet).ToQt()});
        }
        return placed;
    }
    const std::vector<CRect> rects = job.PlaceSheet(sheet);
    const int first = sheet * job.PagesPerSheet();
    for (int k = 0; k < int(rects.size()); ++k) {
        const CPrintPageEntry& e = *o.m_arrPages[first + k];
        if (!e.IsBlank() && e.m_bPrintable)
            placed.push_back({first + k, rects[k].ToQt(), QRect()});
    }
    return placed;
}

QRect Scaled(const QRect& r, int divisor)
{
    if (r.isEmpty())
        return {};
    return QRect(QPoint(r.left() / divisor, r.top() / divisor), QPoint(r.right() / divisor, r.bottom() / divisor));
}

int InkPixels(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return ink;
}

// Compares every sheet of `out`, printed from `src` by the job of `f`, with the pages as the print
// preview draws them where the sheet places them; the number of pages compared.
int SheetsAsThePreviewDrawsThem(JobFixture& f, const QString& src, const QString& out, const QTemporaryDir& dir)
{
    // The preview's own pages: the run let go of its pages as it finished with them.
    CPrintDocSource shown;
    EXPECT_EQ(shown.Open(src, {}), 1);
    // Device pixels (720 dpi) to the comparison's (36 dpi).
    constexpr int kDivisor = PdfFileSheetSink::kDpi / kCompareDpi;
    const int sheets = f.job.GetSheetCount();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed().toInt(), sheets);
    int pagesSeen = 0;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet + 1));
        const QImage printed = vtest::MutoolRender(dir, out, sheet, kCompareDpi);
        EXPECT_FALSE(printed.isNull());
        if (printed.isNull())
            return pagesSeen;
        std::vector<CPreviewRenderer::Page> preview;
        for (const Placed& p : PlacedOnSheet(f.job, f.options, sheet)) {
            CPreviewRenderer::Page page;
            page.page = shown.GetPage(f.options.m_arrPages[p.entry]->m_nPage);
            page.rect = Scaled(p.rect, kDivisor);
            page.clip = p.clip.isEmpty() ? QRect(QPoint(0, 0), printed.size()) : Scaled(p.clip, kDivisor);
            page.rotation = f.options.m_arrPages[p.entry]->m_nRotation;
            page.printWhat = f.options.m_nPrintWhat;
            page.grayscale = f.options.m_bGrayscale != 0;
            preview.push_back(page);
        }
        CPreviewRenderer renderer;
        QSignalSpy ready(&renderer, &CPreviewRenderer::PageReady);
        renderer.Refresh(preview);
        EXPECT_TRUE(vtest::WaitUntil([&] { return ready.count() >= int(preview.size()); }));
        for (const auto& args : ready) {
            const QImage drawn = args[2].value<QImage>().convertToFormat(QImage::Format_RGB32);
            const QRect area = args[3].toRect().intersected(QRect(QPoint(0, 0), printed.size()));
            // A pixel's rounding of the place apart: the edges of everything drawn differ.
            const vtest::ImageDiff diff =
                vtest::CompareImages(drawn.copy(area.translated(-args[3].toRect().topLeft())), printed.copy(area), 96);
            EXPECT_LT(diff.overTolerance, 0.04) << "page in slot " << args[1].toInt();
            EXPECT_GT(InkPixels(drawn), drawn.width() * drawn.height() / 50) << "the preview draws something";
            ++pagesSeen;
        }
    }
    return pagesSeen;
}

class PdfFilePrintLayouts : public ::testing::TestWithParam<Layout> {};

// Both pages printed in the layout: each sheet holds every page as the preview draws it, the
// pages' text is text (but for pages printed as pictures), and the run reports a clean print.
TEST_P(PdfFilePrintLayouts, EverySheetHoldsItsPagesAsThePreviewDrawsThem)
{
    if (!HavePageJudges())
        GTEST_SKIP() << "mutool and pdftotext judge the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = dir.filePath("drawings.pdf");
    WriteDrawingPdf(src);
    JobFixture f(QList<QSize>{});
    ASSERT_EQ(f.source.Open(src, {}), 1);
    f.source.SetPath(src);
    f.options.AddPage(0);
    f.options.AddPage(1);
    PrinterSettings settings;
    settings.pageSize = QPageSize(QPageSize::Letter);
    GetParam().set(f.options, settings);
    const QString out = dir.filePath("printed.pdf");
    ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
    EXPECT_TRUE(f.job.GetWarningText().isEmpty()) << f.job.GetWarningText().toStdString();

    const QString text = vtest::RunTool("pdftotext", {"-q", out, "-"}).out.simplified();
    if (!f.options.m_bPrintAsImage) {
        EXPECT_TRUE(text.contains("ABBA")) << text.toStdString();
        EXPECT_TRUE(text.contains("Helvetica after")) << text.toStdString();
        EXPECT_TRUE(text.contains("Shaded")) << text.toStdString();
    }
    EXPECT_GE(SheetsAsThePreviewDrawsThem(f, src, out, dir), 2);
}

INSTANTIATE_TEST_SUITE_P(Drawings, PdfFilePrintLayouts, ::testing::ValuesIn(Layouts()),
                         [](const ::testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

// Pages printed as pictures: by choice, or because the document may be printed at low resolution
// only (its rights, opened without the owner password).
struct PictureCase {
    const char* name;
    int layout;
    bool asImage;       // the user's choice
    bool lowResolution; // the document's right
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class PdfFilePrintPictures : public ::testing::TestWithParam<PictureCase> {};

// Both pages: every page placed on a sheet is one picture, no finer than the print allows and no
// larger than the part of the sheet it covers (a poster tile draws its part of the enlarged page,
// not all of it); each sheet shows, region by region, what mutool draws of the original there; and
// the pages carry no text.
TEST_P(PdfFilePrintPictures, EachPlacedPageIsAPictureOfItsPartAtTheAllowedResolution)
{
    if (!HavePageJudges() || !vtest::HaveTool("pdfimages") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "mutool, pdftotext, pdfimages and qpdf judge the output";
    PDF_LoadSDK();
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    QString src = dir.filePath("drawings.pdf");
    WriteDrawingPdf(src);
    if (c.lowResolution) {
        const QString locked = dir.filePath("low-resolution.pdf");
        ASSERT_TRUE(vtest::EncryptPdf(src, locked, "", "owner", 256, {"--print=low"}));
        src = locked;
    }
    JobFixture f(QList<QSize>{});
    ASSERT_EQ(f.source.Open(src, {}), 1);
    f.source.SetPath(src);
    f.options.AddPage(0);
    f.options.AddPage(1);
    PrinterSettings settings;
    settings.pageSize = QPageSize(QPageSize::Letter);
    f.options.m_bAutoRotate = 0;
    f.options.m_bPrintAsImage = c.asImage ? 1 : 0;
    if (c.layout == kLayoutBooklet) {
        f.options.m_bMultiple = 1;
        f.options.m_nColumns = 2;
        f.options.m_nRows = 1;
        settings.orientation = 2;
    }
    f.options.SetLayout(c.layout);
    if (c.layout == kLayoutPoster)
        f.options.m_dScale = 1.6;
    EXPECT_EQ(f.job.PrintsLowResolutionOnly(), c.lowResolution);
    const QString out = dir.filePath("printed.pdf");
    ASSERT_EQ(PrintToFile(f, out, settings, f.source.GetDocument()), 1) << f.job.GetErrorText().toStdString();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    EXPECT_FALSE(vtest::RunTool("pdftotext", {"-q", out, "-"}).out.contains("Helvetica"));

    const int dpi = c.lowResolution ? kPdfLowResolutionPrintDpi : PdfFileSheetSink::kImageDpi;
    const QSizeF sheetInches = settings.pageSize.size(QPageSize::Inch);
    const double sheetPixels = (sheetInches.width() * dpi + 2) * (sheetInches.height() * dpi + 2);
    const std::vector<vtest::ListedImage> images = vtest::ListedImages(out);
    for (const vtest::ListedImage& image : images) {
        SCOPED_TRACE("picture on sheet " + std::to_string(image.page));
        EXPECT_LE(std::max(image.xPpi, image.yPpi), dpi + 1);
        EXPECT_LE(double(image.width) * image.height, sheetPixels);
    }

    constexpr int kDivisor = PdfFileSheetSink::kDpi / kCompareDpi;
    const int sheets = f.job.GetSheetCount();
    ASSERT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed().toInt(), sheets);
    int placedPages = 0;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet + 1));
        const QImage printed = vtest::MutoolRender(dir, out, sheet, kCompareDpi);
        ASSERT_FALSE(printed.isNull());
        for (const Placed& p : PlacedOnSheet(f.job, f.options, sheet)) {
            ++placedPages;
            const CPrintPageEntry& e = *f.options.m_arrPages[p.entry];
            ASSERT_EQ(e.m_nRotation, 0);
            // The original drawn by mutool at the size the page has on the sheet.
            const QRect rect = Scaled(p.rect, kDivisor);
            const double originalDpi = 72.0 * rect.width() / f.source.GetPageWidth(e.m_nPage);
            const QImage original = vtest::MutoolRender(dir, src, e.m_nPage, originalDpi);
            ASSERT_FALSE(original.isNull());
            const QRect area = (p.clip.isEmpty() ? rect : Scaled(p.clip, kDivisor))
                                   .intersected(rect)
                                   .intersected(QRect(QPoint(0, 0), printed.size()))
                                   .adjusted(1, 1, -1, -1);
            ASSERT_FALSE(area.isEmpty());
            const vtest::ImageDiff diff = vtest::CompareImages(
                printed.copy(area), original.copy(area.translated(-rect.topLeft())), kEdgeTolerance, 1);
            EXPECT_LT(diff.overTolerance, 0.02) << "page " << e.m_nPage + 1 << " at " << area.x() << "," << area.y();
        }
    }
    EXPECT_EQ(int(images.size()), placedPages) << "one picture for each page placed on a sheet";
}

INSTANTIATE_TEST_SUITE_P(Drawings, PdfFilePrintPictures,
                         ::testing::Values(PictureCase{"poster_as_image", kLayoutPoster, true, false},
                                           PictureCase{"poster_low_resolution", kLayoutPoster, false, true},
                                           PictureCase{"booklet_low_resolution", kLayoutBooklet, false, true},
                                           PictureCase{"fit_low_resolution_as_image", kLayoutFit, true, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& c) { return std::string(c.param.name); });

// A poster tile of a page as large as a page gets (14,400 by 10,000 points) at 250 %: the picture
// drawn for one sheet is the sheet's part at the picture resolution, whatever the page's size, and
// shows what mutool draws in that region of the page.
TEST(PdfFilePrint, ATileOfAVastPageDrawsOnlyItsSheet)
{
    if (!HavePageJudges() || !vtest::HaveTool("pdfimages"))
        GTEST_SKIP() << "mutool and pdfimages judge the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = dir.filePath("vast.pdf");
    // A grid of squares whose colour changes with their place, so that a misplaced part shows.
    QByteArray content;
    for (int y = 0; y < 10000; y += 200)
        for (int x = 0; x < 14400; x += 200)
            content += QByteArray::number((x / 200) % 5 * 0.2) + " " + QByteArray::number((y / 200) % 3 * 0.4) +
                       " 0.5 rg " + QByteArray::number(x + 20) + " " + QByteArray::number(y + 20) + " 160 160 re f\n";
    QFile file(src);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vtest::RawPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 10000] /Contents 4 0 R >>",
         "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"}));
    file.close();
    CPrintDocSource source;
    ASSERT_EQ(source.Open(src, {}), 1);
    IPdfEnginePage* page = source.GetPage(0);
    ASSERT_NE(page, nullptr);

    const QString out = dir.filePath("tile.pdf");
    PdfFileSheetSink sink([out] { return out; });
    const QPageSize letter(QPageSize::Letter);
    ASSERT_TRUE(sink.Begin("vast", {}));
    DeviceMetrics metrics;
    ASSERT_TRUE(sink.BeginSheet(letter, 1, &metrics));
    // 250 % in device pixels (720 dpi), the sheet showing a part deep inside the page.
    SheetPage tile;
    tile.page = page;
    const QPoint offset(-123456, -98765);
    tile.rect = CRect(offset.x(), offset.y(), offset.x() + 14400 * 25, offset.y() + 10000 * 25);
    tile.clip = CRect(0, 0, metrics.sheetWidth, metrics.sheetHeight);
    tile.asImage = true;
    std::atomic<int> cancel{0};
    ASSERT_TRUE(sink.DrawPage(tile, cancel)) << sink.ErrorText().toStdString();
    ASSERT_TRUE(sink.EndSheet());
    ASSERT_TRUE(sink.Finish()) << sink.ErrorText().toStdString();

    const std::vector<vtest::ListedImage> images = vtest::ListedImages(out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_LE(images[0].width, 8.5 * PdfFileSheetSink::kImageDpi + 2);
    EXPECT_LE(images[0].height, 11 * PdfFileSheetSink::kImageDpi + 2);
    EXPECT_GE(images[0].xPpi, PdfFileSheetSink::kImageDpi - 1);

    // The sheet as mutool draws it holds, at each point, the square of the page that lies there (the
    // whole page is too large to draw for a comparison; the grid tells each point's colour).
    const QImage printed = vtest::MutoolRender(dir, out, 0, kCompareDpi);
    ASSERT_FALSE(printed.isNull());
    const double devicePerPixel = double(PdfFileSheetSink::kDpi) / kCompareDpi;
    int judged = 0, wrong = 0;
    for (int py = 2; py < printed.height() - 2; py += 3)
        for (int px = 2; px < printed.width() - 2; px += 3) {
            const double x = (px + 0.5) * devicePerPixel - offset.x();
            const double y = 10000 - ((py + 0.5) * devicePerPixel - offset.y()) / 25;
            const double xPt = x / 25;
            const double inX = std::fmod(xPt, 200), inY = std::fmod(y, 200);
            // Points near a square's edge are left out: the pictures' pixels blur them.
            const auto nearEdge = [](double v) { return std::abs(v - 20) < 4 || std::abs(v - 180) < 4; };
            if (nearEdge(inX) || nearEdge(inY))
                continue;
            QColor expected = Qt::white;
            if (inX > 20 && inX < 180 && inY > 20 && inY < 180)
                expected = QColor::fromRgbF(int(xPt / 200) % 5 * 0.2, int(y / 200) % 3 * 0.4, 0.5);
            ++judged;
            const QColor seen = printed.pixelColor(px, py);
            wrong += std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                         std::abs(seen.blue() - expected.blue()) >
                     40;
        }
    EXPECT_GT(judged, 1000);
    EXPECT_LT(wrong, judged / 100) << wrong << " of " << judged << " points show another part of the page";
}

class PdfFilePrintGroups : public ::testing::TestWithParam<Layout> {};

// Three pages that blend (made by blend-groups.py beside the file): in a CMYK page group, in an RGB
// group marked isolated and knockout, and without a group. Each page carried by its form keeps its
// own group: every layout blends it as the view does.
TEST_P(PdfFilePrintGroups, EveryPageBlendsAsTheViewDrawsIt)
{
    if (!HavePageJudges())
        GTEST_SKIP() << "mutool judges the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = vtest::Fixture("driver/blend-groups.pdf");
    JobFixture f(QList<QSize>{});
    ASSERT_EQ(f.source.Open(src, {}), 1);
    f.source.SetPath(src);
    for (int i = 0; i < 3; ++i)
        f.options.AddPage(i);
    PrinterSettings settings;
    settings.pageSize = QPageSize(QPageSize::Letter);
    GetParam().set(f.options, settings);
    const QString out = dir.filePath("printed.pdf");
    ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
    EXPECT_TRUE(f.job.GetWarningText().isEmpty()) << f.job.GetWarningText().toStdString();
    EXPECT_GE(SheetsAsThePreviewDrawsThem(f, src, out, dir), 3);
}

INSTANTIATE_TEST_SUITE_P(Blends, PdfFilePrintGroups, ::testing::ValuesIn(Layouts()),
                         [](const ::testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

// A Type 3 font without one of its procedures and a shading whose function is missing: the print
// completes with the pages as far as they draw (the other glyphs, the rest of the page) and says
// which page fell short.
TEST(PdfFilePrint, APageDrawnInPartPrintsAsFarAsItDrawsAndSaysSo)
{
    if (!HavePageJudges())
        GTEST_SKIP() << "mutool and pdftotext judge the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = dir.filePath("broken.pdf");
    WriteDrawingPdf(src, true);
    JobFixture f(QList<QSize>{});
    ASSERT_EQ(f.source.Open(src, {}), 1);
    f.options.AddPage(0);
    f.options.AddPage(1);
    f.options.SetLayout(kLayoutActualSize);
    PrinterSettings settings;
    settings.pageSize = QPageSize(QPageSize::Letter);
    const QString out = dir.filePath("printed.pdf");
    ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
    EXPECT_TRUE(f.job.GetWarningText().contains("2")) << f.job.GetWarningText().toStdString();
    for (int page = 0; page < 2; ++page) {
        const QImage original = vtest::MutoolRender(dir, src, page, kCompareDpi, 0, true);
        const QImage printed = vtest::MutoolRender(dir, out, page, kCompareDpi, 0, true);
        ASSERT_FALSE(original.isNull());
        EXPECT_LT(vtest::CompareImages(original, printed, kEdgeTolerance, 1).overTolerance, 0.0005) << page;
    }
    EXPECT_TRUE(vtest::RunTool("pdftotext", {"-q", out, "-"}).out.contains("Shaded"));
}

} // namespace
