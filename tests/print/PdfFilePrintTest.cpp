// Printing into a PDF file, judged by qpdf and mutool: copies in order, cells and booklet halves
// by colour, what to print by annotation kind, and a failed job that leaves nothing behind.
#include "PrintTestSupport.h"

#include "engine/PdfEngine.h"
#include "print/PdfFileSheetSink.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The tests that read the output back need both tools. Where either one is missing they skip
// rather than fail.
bool HaveCheckers() { return vtest::HaveTool("qpdf") && vtest::HaveTool("mutool"); }

// The colour at a point of page `page` (1-based) of a PDF rendered by mutool at 20 dpi; the point
// is given in the layout's device pixels (720 dpi).
QColor ColourAt(const QString& pdf, int page, const QPointF& devicePoint)
{
    // The page number is part of the image name, so renderings of different pages do not overwrite
    // each other. The images land beside the PDF, which puts them in the test's temporary folder.
    const QString png = pdf + QStringLiteral("-%1.png").arg(page);
    vtest::RunTool("mutool", {"draw", "-r", "20", "-o", png, pdf, QString::number(page)});
    const QImage image(png);
    // Scales from 720 to 20 dpi, that is by 1/36: the device point (750, 670) is read from pixel
    // (20, 18) after truncation. Sample points should therefore lie well inside a coloured area,
    // since one rendered pixel spans 36 device pixels.
    const double k = 20.0 / PdfFileSheetSink::kDpi;
    return image.pixelColor(int(devicePoint.x() * k), int(devicePoint.y() * k));
}

// Adds up the differences of the three channels, which leaves room for small shifts from
// rendering. The pure colours used in these tests differ from each other by at least 255 in that
// sum, so a limit of 40 cannot confuse two of them.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

TEST(PdfFilePrint, CopiesComeOutAsSetsOfRealPages)
{
    if (!HaveCheckers())
        GTEST_SKIP() << "qpdf and mutool judge the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = dir.filePath("src.pdf");
    // The order check further down reads a "Page n" line from the text of every page, so these
    // pages have to carry text and not just a colour.
    vtest::WritePagesPdf(src, QList<QSize>(3, QSize(612, 792)), {true, {}});
    // The size list is empty because the pages come from the file opened next.
    JobFixture f(QList<QSize>{});
    f.source.Open(src, {});
    f.source.SetPath(src);
    for (int i = 0; i < 3; ++i)
        f.options.AddPage(i);
    const QString out = dir.filePath("out.pdf");
    PrinterSettings settings;
    // Two collated copies of three pages must read 1 2 3 1 2 3; uncollated they would read 1 1 2 2
    // 3 3.
    settings.copies = 2;
    settings.collate = true;
    ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
    // Three pages times two copies: the copies have to be pages in the file, not just a setting
    // that a printer would act on. The tool ends its answer with a newline, hence the trimming.
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed(), "6");
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    const QString text = vtest::RunTool("mutool", {"draw", "-F", "txt", "-o", "-", out}).out;
    // Only the lines starting with "Page " are kept, in the order the text comes out, so this list
    // is the page order of the output.
    QStringList order;
    for (const QString& line : text.split('\n'))
        if (line.trimmed().startsWith("Page "))
            order << line.trimmed();
    EXPECT_EQ(order, (QStringList{"Page 1", "Page 2", "Page 3", "Page 1", "Page 2", "Page 3"}));
    // Names starting with a dot count as hidden on Unix, and without QDir::Hidden a leftover
    // temporary file would go unnoticed there.
    EXPECT_EQ(QDir(dir.path()).entryList({".print-*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(PdfFilePrint, CellsAndBookletHalvesCarryTheirPages)
{
    if (!HaveCheckers())
        GTEST_SKIP() << "qpdf and mutool judge the output";
    PDF_LoadSDK();
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    QTemporaryDir dir;

    // Two pages side by side: each colour at the centre of its cell.
    {
        const QString src = dir.filePath("four.pdf");
        // Page i is filled with colours[i], so the colour found in a cell tells which page was put
        // there.
        vtest::WritePagesPdf(src, QList<QSize>(4, QSize(612, 792)), {false, colours.mid(0, 4)});
        JobFixture f(QList<QSize>{});
        f.source.Open(src, {});
        for (int i = 0; i < 4; ++i)
            f.options.AddPage(i);
        f.options.SetLayout(kLayoutMultiple);
        f.options.m_nColumns = 2;
        f.options.m_nRows = 1;
        const QString out = dir.filePath("twoup.pdf");
        ASSERT_EQ(PrintToFile(f, out), 1) << f.job.GetErrorText().toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed(), "2");
        for (int sheet = 0; sheet < 2; ++sheet) {
            // The job's own placement supplies the rectangles, in the same device pixels that
            // ColourAt takes. This checks that the drawing agrees with the placement; the geometry
            // itself is not judged here.
            const std::vector<CRect> cells = f.job.PlaceSheet(sheet);
            for (int k = 0; k < 2; ++k) {
                const CRect& r = cells[k];
                const QColor c = ColourAt(out, sheet + 1, QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0));
                // Cells fill in reading order, two to a sheet: sheet 1, cell 0 must show
                // colours[2], the third page.
                EXPECT_TRUE(Near(c, colours[sheet * 2 + k])) << sheet << "/" << k << " " << c.name().toStdString();
            }
        }
    }

    // A five-page booklet bound on the left: (blank|1), (2|blank), (blank|3), (4|5).
    {
        const QString src = dir.filePath("five.pdf");
        vtest::WritePagesPdf(src, QList<QSize>(5, QSize(612, 792)), {false, colours});
        JobFixture f(QList<QSize>{});
        f.source.Open(src, {});
        for (int i = 0; i < 5; ++i)
            f.options.AddPage(i);
        f.options.m_bMultiple = 1;
        f.options.m_nColumns = 2;
        f.options.m_nRows = 1;
        f.options.SetLayout(kLayoutBooklet);
        PrinterSettings settings;
        settings.orientation = 2;
        const QString out = dir.filePath("booklet.pdf");
        ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
        // Five pages are padded to eight, the next multiple of four, giving four sides of two
        // halves. The outer sheet would hold (8|1) and (2|7), the inner one (6|3) and (4|5); with
        // 6, 7 and 8 blank, that is the table below.
        ASSERT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed(), "4");
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Inch) * PdfFileSheetSink::kDpi;
        const QColor white(Qt::white);
        const QColor expected[4][2] = {
            {white, colours[0]}, {colours[1], white}, {white, colours[2]}, {colours[3], colours[4]}};
        for (int sheet = 0; sheet < 4; ++sheet) {
            for (int half = 0; half < 2; ++half) {
                // The sheet lies on its long side, so A4's height runs across. At 720 dpi that is
                // about 8417 pixels, which puts the centres of the halves near x = 2104 and x =
                // 6313, at half the short side.
                const QPointF centre(a4.height() * (half == 0 ? 0.25 : 0.75), a4.width() / 2);
                const QColor c = ColourAt(out, sheet + 1, centre);
                EXPECT_TRUE(Near(c, expected[sheet][half]))
                    << "sheet " << sheet + 1 << " half " << half << " " << c.name().toStdString();
            }
        }
    }
}

// A page with content (black) and four annotations with their own appearances, all marked for
// printing: highlight (yellow), note (red), stamp (green) and a text field (blue).
void WriteAnnotatedPdf(const QString& path)
{
    QList<QByteArray> objects;
    const QByteArray content = "0 g 50 700 50 50 re f";
    // The references count on the position in this list: the first entry is object 1, the
    // annotations are 5 to 8 and their appearances 9 to 12. Inserting or moving an entry means
    // renumbering every "n 0 R" that points past it.
    objects
        << "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [8 0 R] >> >>"
        << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
        << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>"
        << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    // Builds a 50 x 50 point annotation with its lower left corner at (x, 700). "/F 4" sets the
    // Print flag, so an annotation absent from the output was left out by the job's choice and not
    // by its own flags.
    const auto annot = [](int x, const QByteArray& subtype, const QByteArray& extra, int appearance) {
        return "<< /Type /Annot /Subtype /" + subtype + " /Rect [" + QByteArray::number(x) + " 700 " +
               QByteArray::number(x + 50) + " 750] /F 4 " + extra + " /AP << /N " + QByteArray::number(appearance) +
               " 0 R >> >>";
    };
    // The x positions are 100 points apart, which leaves white between the squares. The widget is
    // also listed in the catalog's /Fields, which makes it a form field as well as an annotation.
    objects << annot(150, "Highlight", "/QuadPoints [150 750 200 750 150 700 200 700]", 9) << annot(250, "Text", "", 10)
            << annot(350, "Stamp", "", 11) << annot(450, "Widget", "/FT /Tx /T (field) /P 3 0 R", 12);
    // The colours follow the order of the annotations above: yellow becomes object 9 for the
    // highlight, red 10, green 11 and blue 12. Changing one order without the other would swap the
    // expected colours.
    for (const QByteArray colour : {"1 1 0", "1 0 0", "0 1 0", "0 0 1"}) {
        const QByteArray ap = colour + " rg 0 0 50 50 re f";
        objects << "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Length " + QByteArray::number(ap.size()) +
                       " >>\nstream\n" + ap + "\nendstream";
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(objects));
}

TEST(PdfFilePrint, WhatToPrintChoosesAnnotationsByKind)
{
    if (!HaveCheckers())
        GTEST_SKIP() << "mutool judges the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = dir.filePath("annots.pdf");
    WriteAnnotatedPdf(src);
    // Each row gives an m_nPrintWhat value and what must then appear. The field prints in all
    // four, the highlight only with 1, the stamp with 1 and 2, and the page content is missing
    // only with 3. The note has no column because it is expected in none.
    struct Case {
        int printWhat;
        bool content, highlight, stamp, widget;
    } cases[] = {
        {0, true, false, false, true},
        {1, true, true, true, true},
        {2, true, false, true, true},
        {3, false, false, false, true},
    };
    const QColor black(Qt::black), yellow(Qt::yellow), green(Qt::green), blue(Qt::blue), white(Qt::white);
    for (const auto& c : cases) {
        JobFixture f(QList<QSize>{});
        ASSERT_EQ(f.source.Open(src, {}), 1);
        f.options.AddPage(0);
        f.options.SetLayout(kLayoutActualSize);
        f.options.m_nPrintWhat = c.printWhat;
        // The page is Letter size too, so at actual size it covers the sheet exactly and one point
        // equals ten device pixels. On other paper the sample points below would no longer hit the
        // squares.
        PrinterSettings letter;
        letter.pageSize = QPageSize(QPageSize::Letter);
        const QString out = dir.filePath(QStringLiteral("what%1.pdf").arg(c.printWhat));
        ASSERT_EQ(PrintToFile(f, out, letter), 1) << f.job.GetErrorText().toStdString();
        // Page points (x, 725 up) at 720 dpi on the sheet, where the page sits at actual size.
        const auto at = [&](int x) { return ColourAt(out, 1, QPointF(x * 10.0, (792 - 725) * 10.0)); };
        // Each sample is the middle of a 50 point square: the content covers x from 50 to 100, so
        // 75 is read, and the annotations follow at steps of 100.
        EXPECT_TRUE(Near(at(75), c.content ? black : white)) << c.printWhat;
        EXPECT_TRUE(Near(at(175), c.highlight ? yellow : white)) << c.printWhat;
        EXPECT_TRUE(Near(at(275), white)) << c.printWhat << " the note never prints";
        EXPECT_TRUE(Near(at(375), c.stamp ? green : white)) << c.printWhat;
        EXPECT_TRUE(Near(at(475), c.widget ? blue : white)) << c.printWhat;
    }
}

TEST(PdfFilePrint, AFailedJobLeavesTheTargetAsItWas)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    JobFixture f(QList<QSize>(3, QSize(612, 792)));
    const QString out = dir.filePath("kept.pdf");
    {
        // The inner block closes the file before printing starts, so the old contents are on disk
        // by the time the job runs.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Cancels from inside the job's own progress call for sheet 0. With three pages to print, the
    // job is stopped while running, not before it begins.
    struct CancelAfterFirst : IPrintProgressSink {
        CPrintJob* job = nullptr;
        void OnProgress(int sheet, int) override
        {
            if (sheet == 0)
                job->Cancel();
        }
    } cancel;
    cancel.job = &f.job;
    f.job.m_pSink = &cancel;
    // A cancelled job reports 0, the same result as one that failed, where success is 1.
    EXPECT_EQ(PrintToFile(f, out), 0);
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList({".print-*"}, QDir::Files | QDir::Hidden).size(), 0);

    // A folder that does not exist: a clear error, nothing written.
    f.job.m_pSink = nullptr;
    // The cancelling sink has been detached by now, so this failure can only come from the path.
    EXPECT_EQ(PrintToFile(f, dir.filePath("missing/out.pdf")), 0);
    EXPECT_FALSE(f.job.GetErrorText().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/out.pdf")));
}

// A protected document printed into a PDF file: the file opens only with the document's password
// and carries its encryption and rights, its pages read as the document's with that password, and
// no temporary file is left beside it. A plain document gives a plain file.
class PdfFilePrintProtected : public ::testing::TestWithParam<vtest::ProtectedCase> {};

TEST_P(PdfFilePrintProtected, TheFileKeepsTheDocumentsProtection)
{
    if (!HaveCheckers() || !vtest::HaveTool("pdftotext"))
        GTEST_SKIP() << "qpdf, mutool and pdftotext judge the output";
    PDF_LoadSDK();
    const vtest::ProtectedVariant variant = GetParam().Variant();
    QTemporaryDir dir;
    QString base = dir.filePath("plain.pdf");
    // A case naming a real file starts from that document, the others from three generated pages.
    // Either way the base needs at least two pages, as pages 0 and 1 are printed.
    if (GetParam().realFile)
        base = vtest::RealCorpusFile(GetParam().realFile).path;
    else
        vtest::WritePagesPdf(base, QList<QSize>(3, QSize(612, 792)), {true, {}});
    const QString source = dir.filePath("source.pdf");
    ASSERT_TRUE(vtest::MakeProtectedVariant(base, source, variant));
    JobFixture f(QList<QSize>{});
    ASSERT_EQ(f.source.Open(source, variant.Password().toUtf8()), 1);
    f.source.SetPath(source);
    f.options.AddPage(0);
    f.options.AddPage(1);
    // The owner of a document that may be printed at low resolution only prints it as it is; anyone
    // else gets pictures of at most 150 dpi.
    const bool lowResolution = variant.extra.contains("--print=low") && !variant.byOwner;
    // A variant with --print=low opened with the user password must give true; the same variant
    // opened by its owner must give false.
    EXPECT_EQ(f.job.PrintsLowResolutionOnly(), lowResolution);
    const QString out = dir.filePath("printed.pdf");
    // The source document is handed over as the last argument, which the tests without protection
    // leave out.
    ASSERT_EQ(PrintToFile(f, out, {}, f.source.GetDocument()), 1) << f.job.GetErrorText().toStdString();

    // Source and output are described by the same tool under the same password and compared, so
    // the expected rights need not be spelled out for each variant.
    EXPECT_EQ(vtest::QpdfEncryptionShown(out, variant.Password()),
              vtest::QpdfEncryptionShown(source, variant.Password()));
    // Being encrypted and needing a password are separate things: a file with an empty user
    // password is encrypted yet opens without one.
    EXPECT_EQ(vtest::QpdfRequiresPassword(out), vtest::QpdfRequiresPassword(source));
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=" + variant.Password(), out}).exitCode, 0);
    // pdftotext takes the owner and the user password through different options.
    const QString passwordOption = variant.byOwner ? "-opw" : "-upw";
    if (!variant.user.isEmpty()) {
        EXPECT_NE(vtest::RunTool("pdftotext", {"-q", out, "-"}).exitCode, 0); // no password: nothing
    }
    const vtest::ProcessResult printed =
        vtest::RunTool("pdftotext", {"-q", "-f", "1", "-l", "1", passwordOption, variant.Password(), out, "-"});
    const vtest::ProcessResult original =
        vtest::RunTool("pdftotext", {"-q", "-f", "1", "-l", "1", passwordOption, variant.Password(), source, "-"});
    ASSERT_EQ(printed.exitCode, 0);
    // Whitespace is collapsed first because line breaks may differ between the two files. The
    // first four words of page 1 then serve as the sample.
    const QStringList words = original.out.simplified().split(' ').mid(0, 4);
    ASSERT_FALSE(words.isEmpty());
    if (lowResolution) {
        // Low resolution pages are printed as pictures, so no text may be left to extract.
        EXPECT_TRUE(printed.out.simplified().isEmpty()) << printed.out.toStdString();
        const std::vector<vtest::ListedImage> images = vtest::ListedImages(out, variant.Password());
        EXPECT_EQ(images.size(), 2u) << "one picture a page";
        // The larger of the two directions counts, and the extra 1 allows for rounding in the
        // reported resolution.
        for (const vtest::ListedImage& image : images)
            EXPECT_LE(std::max(image.xPpi, image.yPpi), kPdfLowResolutionPrintDpi + 1);
    }
    // For low resolution output the list is empty and the loop does nothing, since the text check
    // above already covered that case.
    for (const QString& word : lowResolution ? QStringList() : words)
        EXPECT_TRUE(printed.out.contains(word)) << word.toStdString() << " not in " << printed.out.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({".print-*"}, QDir::Files | QDir::Hidden).size(), 0);

    // The plain document the variant was made from gives a plain file.
    JobFixture plain(QList<QSize>{});
    // A second fixture keeps the protected source and its pages out of this job.
    ASSERT_EQ(plain.source.Open(base, {}), 1);
    plain.source.SetPath(base);
    plain.options.AddPage(0);
    const QString plainOut = dir.filePath("printed-plain.pdf");
    ASSERT_EQ(PrintToFile(plain, plainOut, {}, plain.source.GetDocument()), 1)
        << plain.job.GetErrorText().toStdString();
    EXPECT_EQ(vtest::QpdfEncryptionShown(plainOut, QString()), "0\nFile is not encrypted\n");
}

// Every case becomes a test of its own with a generated name, so a failure names the variant that
// broke.
INSTANTIATE_TEST_SUITE_P(Variants, PdfFilePrintProtected,
                         ::testing::ValuesIn(vtest::ProtectedCases("libtasn1-doc/libtasn1-manual.pdf", {2, 5})),
                         vtest::ProtectedCaseParamName());

} // namespace
