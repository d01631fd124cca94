// Select All + Delete as the touch-up tool does it, on every page of the real-world corpus and on a
// dense pgf/TikZ drawing: every image, path and editable paragraph removed in one change, then the
// page captured back. What stays draws only where something the user could not select lies, the
// page read again lists nothing selectable, and undo gives back every pixel. The saved drawing is
// judged by mutool's trace of what it paints.

#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfRender.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QRegularExpression>
#include <cmath>

using namespace etest;

namespace {

bool SelectableObject(IPdfEnginePageObject* o) { return o && !o->IsExcluded() && (o->AsImage() || o->AsPath()); }

// A page drawn at 72 dpi, contents only, and the device box of a page rectangle on it.
struct Drawn {
    Ptr<IPdfEngineMatrix> matrix{PDSDK_NewMatrix()};
    QRect all;

    explicit Drawn(IPdfEnginePage* page)
    {
        const int w = int(std::lround(page->GetWidth())), h = int(std::lround(page->GetHeight()));
        page->GetDisplayMatrix(matrix.get(), 0, 0, w, h, 0);
        all = QRect(0, 0, w, h);
    }
    QImage Draw(IPdfEnginePage* page) const { return PdfRenderPageToImage(page, matrix.get(), all); }
    QRect Device(const PdfRectF& r, int margin) const
    {
        QRect out;
        for (PdfPointF q : {PdfPointF{r.left, r.bottom}, PdfPointF{r.right, r.top}}) {
            float x = std::clamp(q.x, -1.0e5f, 1.0e5f), y = std::clamp(q.y, -1.0e5f, 1.0e5f);
            matrix->TransformPoint(&x, &y);
            out |= QRect(int(std::floor(x)), int(std::floor(y)), 1, 1);
        }
        return out.adjusted(-margin, -margin, margin, margin);
    }
};

// Pixels that are not white outside every allowed box; `first` gets the first one.
int InkOutside(const QImage& image, const std::vector<QRect>& allowed, QPoint* first)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                continue;
            bool inside = false;
            for (const QRect& r : allowed)
                inside = inside || r.contains(x, y);
            if (!inside && n++ == 0)
                *first = QPoint(x, y);
        }
    return n;
}

// What a Select All holds on a page, and where the things it leaves out are drawn.
struct Selection {
    std::vector<IPdfEnginePageObject*> objects;
    std::vector<unsigned> paragraphs;
    std::vector<QRect> kept; // unselectable objects and paragraphs the engine will not edit
};

Selection SelectAll(IPdfEnginePage* page, IPdfEngineStructAnalyser* analyser, const Drawn& d)
{
    Selection s;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* para = analyser->GetParagraph(i);
        s.paragraphs.push_back(para->GetId());
        if (!para->GetEditability()) {
            const PdfRectF box = ParagraphBox(para);
            s.kept.push_back(d.Device(box, 2 + int(box.Height() / 2))); // big operators reach beyond
        }
    }
    for (int i = 0; i < page->GetObjectCount(); ++i) {
        IPdfEnginePageObject* o = page->GetObject(i);
        if (SelectableObject(o))
            s.objects.push_back(o);
        else if (o->GetType() != kPdfObjectText)
            s.kept.push_back(d.Device(o->GetBounds(), 2));
    }
    return s;
}

// Counts of the painting calls in mutool's trace of a page: fill_path, stroke_path, fill_text ...
std::map<QString, int> TraceCounts(const QString& pdf, int page)
{
    const QString trace = vtest::RunTool(QStringLiteral("mutool"),
                                         {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("trace"),
                                          QStringLiteral("-o"), QStringLiteral("-"), pdf, QString::number(page)})
                              .out;
    std::map<QString, int> out;
    static const QRegularExpression call(QStringLiteral("<(fill_path|stroke_path|fill_text|stroke_text|fill_image|"
                                                        "fill_image_mask|fill_shade|clip_path)\\b"));
    for (auto it = call.globalMatch(trace); it.hasNext();)
        ++out[it.next().captured(1)];
    return out;
}

class SelectAllDelete : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!vtest::HaveTool(QStringLiteral("mutool")) || !vtest::HaveTool(QStringLiteral("qpdf")))
            GTEST_SKIP() << "mutool and qpdf are needed";
        AllowMessages();
    }

    // Select All + Delete on every page of the file, each page judged and undone, then every page
    // deleted again and the document saved; the saved copy's path.
    QString DeleteEverywhere(const QString& file)
    {
        DocPtr doc = Open(file);
        EXPECT_TRUE(doc) << file.toStdString();
        if (!doc)
            return {};
        for (int index = 0; index < doc->GetPageCount(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index + 1));
            Ptr<IPdfEnginePage> page(doc->GetPage(index));
            const Drawn d(page.get());
            const QImage original = d.Draw(page.get());
            Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
            if (!analyser->Analyse(page.get()))
                continue; // a page the engine does not read offers nothing to select
            const Selection s = SelectAll(page.get(), analyser.get(), d);
            Ptr<IPdfEngineContentState> before(page->CaptureContent());
            EXPECT_TRUE(before);
            if (!before)
                continue;
            EXPECT_EQ(page->RemoveObjects(s.objects.data(), int(s.objects.size())), int(s.objects.size()));
            analyser->RemoveParagraphs(s.paragraphs.data(), int(s.paragraphs.size()));
            EXPECT_EQ(page->Regenerate(), 1);
            Ptr<IPdfEngineContentState> after(page->CaptureContent());
            EXPECT_TRUE(after);

            // Read again, the page offers nothing more to select.
            int selectable = 0;
            for (int i = 0; i < page->GetObjectCount(); ++i)
                selectable += SelectableObject(page->GetObject(i));
            EXPECT_EQ(selectable, 0) << "images or paths left after Select All + Delete";
            Ptr<IPdfEngineStructAnalyser> again(PDSDK_CreateLogicalStructAnalyser());
            EXPECT_EQ(again->Analyse(page.get()), 1);
            for (int i = 0; i < again->GetParagraphCount(); ++i)
                EXPECT_FALSE(again->GetParagraph(i)->GetEditability())
                    << "editable text left: " << again->GetParagraph(i)->GetText().toStdString();
            // And draws only where something unselectable lies.
            QPoint first;
            EXPECT_EQ(InkOutside(d.Draw(page.get()), s.kept, &first), 0)
                << "drawn after the delete at " << first.x() << "," << first.y();

            EXPECT_EQ(page->RestoreContent(before.get()), 1);
            EXPECT_EQ(d.Draw(page.get()), original) << "undo did not give the page back";
            EXPECT_EQ(page->RestoreContent(after.get()), 1); // redo, kept for the saved copy
        }
        const QString out = Path(QStringLiteral("deleted.pdf"));
        EXPECT_EQ(Save(doc.get(), out), 1);
        const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out});
        EXPECT_NE(check.exitCode, 2) << check.out.toStdString();
        return out;
    }
};

class SelectAllDeleteReal : public SelectAllDelete, public ::testing::WithParamInterface<std::string> {};

} // namespace

TEST_P(SelectAllDeleteReal, LeavesOnlyWhatCannotBeSelected)
{
    DeleteEverywhere(vtest::RealCorpusFile(QString::fromStdString(GetParam())).path);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SelectAllDeleteReal);
INSTANTIATE_TEST_SUITE_P(Real, SelectAllDeleteReal, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// A pgf/TikZ page of thousands of paths (grids, arrows in a clipped scope, a pgfplots surface,
// marks, nodes): nothing of it is painted after the delete but the shaded ball, which is a form
// the user cannot select.
TEST_F(SelectAllDelete, TikzPageKeepsOnlyItsShadedForm)
{
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/tikz-pdftex.pdf")).path;
    ASSERT_FALSE(file.isEmpty());
    std::map<QString, int> original = TraceCounts(file, 1);
    ASSERT_GT(original[QStringLiteral("fill_path")] + original[QStringLiteral("stroke_path")], 3000);
    ASSERT_GT(original[QStringLiteral("fill_text")], 40);
    std::map<QString, int> left = TraceCounts(DeleteEverywhere(file), 1);
    EXPECT_EQ(left[QStringLiteral("fill_path")], 0);
    EXPECT_EQ(left[QStringLiteral("stroke_path")], 0);
    EXPECT_EQ(left[QStringLiteral("fill_text")], 0);
    EXPECT_EQ(left[QStringLiteral("fill_shade")], 1);
}
