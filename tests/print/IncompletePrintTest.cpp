// Pages the engine draws only in part, whatever the cause (a content stream or picture that does
// not decode, a missing resource, a syntax error, a Type 3 glyph that fails), are named when the
// print ends, on the PDF-file printer as vectors and as pictures and on Qt's printer alike, in the
// interface language's list form; pages that draw whole are not, even where the engine warned on
// the way (a stream it recovered whole). The preview checks its pages the same way. Each printed
// page still draws as mutool draws the original.
#include "PrintTestSupport.h"

#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "print/IncompletePages.h"
#include "print/PreviewRenderer.h"
#include "print/QtSheetSink.h"
#include "print/RecordingSheetSink.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using namespace printtest;

namespace {

struct Source {
    const char* name;     // under tests/fixtures/
    std::vector<int> bad; // the pages (1-based) drawn in part
};

const Source kSources[] = {
    // Made by broken-pages.py beside it. 1: text, a rectangle and a picture that all draw. 2: a
    // picture that is not JPEG data, then a content stream that fails zlib's header check. 3:
    // every content stream fails. 4: a Type 3 font whose "B" procedure does not decode. 5: a
    // picture the resources lack. 6: a content stream with syntax errors. 7: page 1's drawing and
    // page 2's picture again (the print's check meets its fault once more).
    {"driver/broken-pages.pdf", {2, 3, 4, 5, 6, 7}},
    // Made by recovered-streams.py beside it. 1-4: content streams the engine recovers whole (a
    // /Length its endstream corrects, a compressed stream without its checksum or with a wrong one)
    // name nothing. 5: a compressed stream cut within its data. 6: a recovered stream beside a
    // picture that is not JPEG data. 7: a stream without its checksum beside page 5's.
    {"driver/recovered-streams.pdf", {5, 6, 7}},
    {"real/qpdf/shared-images-errors.pdf", {2}},
    {"real/qpdf/shared-images-errors-2-out.pdf", {1}},
    {"real/qpdf/damaged-inline-image.pdf", {1}},
    {"real/qpdf/bad-jpeg.pdf", {1}},
    // Its streams' checksums are wrong after all their data: drawn whole, named by nothing.
    {"real/qpdf/split-tokens.pdf", {}},
};

// The message the print ends with for these pages, as the interface language writes the list.
QString Expected(const std::vector<int>& pages)
{
    QStringList numbers;
    for (int page : pages)
        numbers << QString::number(page);
    if (numbers.isEmpty())
        return {};
    return LoadLangString(numbers.size() == 1 ? IDS_PRINT_PAGES_INCOMPLETE : IDS_PRINT_PAGES_INCOMPLETE_MANY)
        .arg(GetInterfaceLocale().createSeparatedList(numbers));
}

// Every page of the file drawn as the page view draws it, so that the document keeps its fonts and
// pictures: the print's check must meet their faults all the same.
void ShowEveryPage(CPrintDocSource& source)
{
    for (int i = 0; i < source.GetPageCount(); ++i) {
        IPdfEnginePage* page = source.GetPage(i);
        ASSERT_NE(page, nullptr);
        const auto list = PdfDisplayList::Build(page);
        ASSERT_TRUE(list);
        EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
        page->GetDisplayMatrix(matrix.get(), 0, 0, 200, 260, 0);
        list->Rasterise(matrix.get(), QRect(0, 0, 200, 260));
    }
}

class IncompletePrint : public ::testing::TestWithParam<Source> {};

// Every page of the file printed one a sheet, as vectors and as pictures into a PDF file and through
// Qt's printer: the same pages named each time, and each printed page as mutool draws the original.
TEST_P(IncompletePrint, EveryPageDrawnInPartIsNamedOnEveryPrinter)
{
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool judges the output";
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString src = vtest::Fixture(QLatin1String(GetParam().name));
    const QString expected = Expected(GetParam().bad);
    for (const char* printer : {"vectors", "pictures", "qt"}) {
        SCOPED_TRACE(printer);
        JobFixture f(QList<QSize>{});
        ASSERT_EQ(f.source.Open(src, {}), 1);
        f.source.SetPath(src);
        ShowEveryPage(f.source);
        for (int i = 0; i < f.source.GetPageCount(); ++i)
            f.options.AddPage(i);
        f.options.SetLayout(kLayoutActualSize);
        f.options.m_bChoosePaperBySize = 0;
        f.options.m_bPrintAsImage = QByteArray(printer) == "pictures" ? 1 : 0;
        // On sheets of the pages' own size (a file's pages here are all of one size).
        PrinterSettings settings;
        settings.pageSize = QPageSize(QSizeF(f.source.GetPageWidth(0), f.source.GetPageHeight(0)), QPageSize::Point,
                                      QString(), QPageSize::ExactMatch);
        const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(printer));
        if (QByteArray(printer) == "qt") {
            QtSheetSink sink(QString(), out, false, 72);
            f.job.SetDeviceMetrics(RecordingSheetSink().MetricsFor(settings.pageSize, 1));
            f.job.LayOutSheets();
            ASSERT_EQ(f.job.Print(sink, settings), 1) << f.job.GetErrorText().toStdString();
        } else {
            ASSERT_EQ(PrintToFile(f, out, settings), 1) << f.job.GetErrorText().toStdString();
        }
        EXPECT_EQ(f.job.GetWarningText().toStdString(), expected.toStdString());
        if (QByteArray(printer) != "vectors")
            continue;
        // Each printed page draws as the original, as far as either draws.
        for (int i = 0; i < f.source.GetPageCount(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const QImage original = vtest::MutoolRender(dir, src, i, 36, 0, true);
            const QImage printed = vtest::MutoolRender(dir, out, i, 36, 0, true);
            ASSERT_FALSE(original.isNull());
            ASSERT_FALSE(printed.isNull());
            const QSize both = original.size().boundedTo(printed.size());
            EXPECT_LT(vtest::CompareImages(original.copy(QRect(QPoint(0, 0), both)),
                                           printed.copy(QRect(QPoint(0, 0), both)), 64, 1)
                          .overTolerance,
                      0.002);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, IncompletePrint, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& source) {
                             return vtest::RealCorpusTestName(source.param.name);
                         });

// The message in the interface language, its pages in that language's list form.
TEST(IncompletePages, TheMessageWritesItsPagesAsTheLanguageWritesAList)
{
    PDF_LoadSDK();
    // The built-in texts and settings come back however the test ends.
    struct Languages {
        Languages()
        {
            QCoreApplication::setOrganizationName("VorelPDFTest");
            QCoreApplication::setApplicationName(QUuid::createUuid().toString(QUuid::WithoutBraces));
            SetLanguageBaseDir(vtest::BuildDir() + "/bin");
        }
        ~Languages()
        {
            FreeLanguageXml();
            SetLanguageBaseDir(QString());
            QCoreApplication::setOrganizationName(QString());
        }
    } languages;
    CPrintDocSource source;
    ASSERT_EQ(source.Open(vtest::Fixture("driver/broken-pages.pdf"), {}), 1);
    IncompletePages one, several;
    one.Clear();
    several.Clear();
    for (int i = 0; i < 4; ++i) {
        SheetPage page;
        page.page = source.GetPage(i);
        page.pageIndex = i;
        (i < 2 ? one : several).Check(page);
    }
    const struct {
        int language;
        const char *one, *several;
    } cases[] = {
        {10, "part of page 2 could", "parts of pages 3 and 4 could"},
        {15, "Teil von Seite 2 konnte", "Teile der Seiten 3 und 4 konnten"},
        {26, "\u0447\u0430\u0441\u0442\u044C \u0441\u0442\u0440\u0430\u043D\u0438\u0446\u044B 2",
         "\u0447\u0430\u0441\u0442\u0438 \u0441\u0442\u0440\u0430\u043D\u0438\u0446 3 \u0438 4"},
        {32, "2 \u30DA\u30FC\u30B8", "3\u30014 \u30DA\u30FC\u30B8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(LoadLanguage(c.language));
        EXPECT_TRUE(one.WarningText().contains(QString::fromUtf8(c.one))) << one.WarningText().toStdString();
        EXPECT_TRUE(several.WarningText().contains(QString::fromUtf8(c.several)))
            << several.WarningText().toStdString();
    }
}

// The preview's worker makes the print's check: the pages drawn in part are named, the others not.
TEST(IncompletePreview, ThePreviewNamesThePagesThePrintWillName)
{
    PDF_LoadSDK();
    const QString src = vtest::Fixture(QLatin1String(kSources[0].name));
    CPrintDocSource source;
    ASSERT_EQ(source.Open(src, {}), 1);
    std::vector<CPreviewRenderer::Page> pages;
    for (int i = 0; i < source.GetPageCount(); ++i) {
        CPreviewRenderer::Page page;
        page.page = source.GetPage(i);
        page.rect = QRect(i * 60, 0, 60, 80);
        pages.push_back(page);
    }
    CPreviewRenderer renderer;
    QSignalSpy ready(&renderer, &CPreviewRenderer::PageReady);
    QSignalSpy faulty(&renderer, &CPreviewRenderer::PageFaulty);
    const int generation = renderer.Refresh(pages);
    ASSERT_TRUE(vtest::WaitUntil([&] { return ready.count() >= int(pages.size()); }));
    std::vector<int> named;
    for (const auto& args : faulty) {
        EXPECT_EQ(args[0].toInt(), generation);
        EXPECT_TRUE(args[2].toBool()) << "drawn in part, not left out";
        named.push_back(args[1].toInt() + 1);
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, kSources[0].bad);
}

} // namespace
