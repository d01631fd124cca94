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
    QStringList words =
        vtest::RunTool("pdftotext", {"-q", "-f", n, "-l", n, pdf, "-"}).out.simplified().split(' ', Qt::SkipEmptyParts);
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
