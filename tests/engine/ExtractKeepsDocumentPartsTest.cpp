// Pages copied into a new document bring what they use of their document: the layers that hide
// part of a page, the form fields of their widgets, the named destinations of their links and
// their page labels. Judged by qpdf (structure) and mutool (every page draws as its source page).

#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace etest;

namespace {

QByteArray Stream(const QByteArray& dict, const QByteArray& data)
{
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Four pages. Page 1: a blue square and a red one inside a layer that is off by default, a text
// field widget (its field, "group.name", holds two widgets: this one and one on page 2) and a
// link to the named destination "target" (page 2). Page 2: a green square and the other widget.
// Page 3 and 4: grey squares. Labels: i, ii, then A-10, A-11.
QByteArray LayeredFormPdf()
{
    const QByteArray appearance = "1 1 0 rg 0 0 80 40 re f";
    return BuildPdf({
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R"
                " /OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] /Order [5 0 R] >> >>"
                " /AcroForm << /Fields [16 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 10 0 R >> >> >>"
                " /Names << /Dests 11 0 R >>"
                " /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /St 10 /P (A-) >>] >> >>",
        /* 2 */ "<< /Type /Pages /Kids [3 0 R 4 0 R 12 0 R 17 0 R] /Count 4 >>",
        /* 3 */
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R"
        " /Resources << /Properties << /L1 5 0 R >> >> /Annots [9 0 R 13 0 R] >>",
        /* 4 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R /Annots [14 0 R] >>",
        /* 5 */ "<< /Type /OCG /Name (Hidden) >>",
        /* 6 */ Stream("", "0 0 1 rg 10 10 180 180 re f /OC /L1 BDC 1 0 0 rg 50 50 100 100 re f EMC"),
        /* 7 */ Stream("", "0 1 0 rg 20 20 160 100 re f"),
        /* 8 */ "<< /T (name) /Parent 16 0 R /Kids [9 0 R 14 0 R] /V (hello) >>",
        /* 9 */
        "<< /Type /Annot /Subtype /Widget /Rect [10 150 90 190] /Parent 8 0 R /P 3 0 R /F 4 /AP << /N 15 0 R >> >>",
        /* 10 */ "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        /* 11 */ "<< /Names [(target) [4 0 R /XYZ 0 200 0]] >>",
        /* 12 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 18 0 R >>",
        /* 13 */ "<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Dest (target) /Border [0 0 0] >>",
        /* 14 */
        "<< /Type /Annot /Subtype /Widget /Rect [10 10 90 50] /Parent 8 0 R /P 4 0 R /F 4 /AP << /N 15 0 R >> >>",
        /* 15 */ Stream("/Type /XObject /Subtype /Form /BBox [0 0 80 40]", appearance),
        /* 16 */ "<< /T (group) /FT /Tx /Kids [8 0 R] >>",
        /* 17 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 18 0 R >>",
        /* 18 */ Stream("", "0.5 g 30 30 140 140 re f"),
    });
}

class ExtractKeepsDocumentParts : public EngineTest {
protected:
    // Copies the listed pages into a new document, saves it and checks it with qpdf.
    QString Extract(const QString& source, std::vector<int> pages, const QString& name)
    {
        DocPtr src = Open(source);
        EXPECT_TRUE(src);
        DocPtr doc(PDSDK_NewDocument());
        EXPECT_EQ(doc->CreateNew(100, 100, 0), 1);
        Ptr<IPdfEnginePageOrganizer> org(src->GetPageOrganizer());
        EXPECT_EQ(org->ExtractPages(pages.data(), int(pages.size()), doc.get()), 1);
        const QString out = Path(name);
        EXPECT_EQ(Save(doc.get(), out), 1);
        const auto check = vtest::RunTool("qpdf", {"--check", out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        return out;
    }

    // Every page of `part` draws as page pages[k] of `source`.
    void ExpectDrawnAsSource(const QString& source, const QString& part, const std::vector<int>& pages)
    {
        for (size_t k = 0; k < pages.size(); ++k) {
            const QImage want = vtest::viewer::MutoolRender(m_shots, source, pages[k], 72);
            const QImage got = vtest::viewer::MutoolRender(m_shots, part, int(k), 72);
            ASSERT_FALSE(want.isNull());
            const auto diff = vtest::viewer::CompareImages(want, got, 0);
            EXPECT_EQ(diff.maxDiff, 0) << "page " << k + 1 << " of " << part.toStdString() << " draws as page "
                                       << pages[k] + 1 << " of the source: " << diff.overTolerance * 100 << " % differ";
        }
    }

    QStringList Labels(const QString& path)
    {
        const auto r = vtest::RunTool("qpdf", {"--json=2", "--json-key=pagelabels", path});
        QStringList labels;
        const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).object().value("pagelabels").toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject label = v.toObject().value("label").toObject();
            labels << QStringLiteral("%1:%2%3/%4")
                          .arg(v.toObject().value("index").toInt())
                          .arg(label.value("/P").toString().mid(2), label.value("/S").toString())
                          .arg(label.value("/St").toInt(1));
        }
        return labels;
    }

    QTemporaryDir m_shots;
};

TEST_F(ExtractKeepsDocumentParts, LayersFieldsNamedDestinationsAndLabelsTravel)
{
    const QString source = vtest::WriteTestFile(Path("layered.pdf"), LayeredFormPdf());
    ASSERT_FALSE(source.isEmpty());
    const std::vector<int> pages{0, 1, 3};
    const QString part = Extract(source, pages, "part.pdf");
    ExpectDrawnAsSource(source, part, pages);

    const QpdfView view = ReadWithQpdf(part);
    ASSERT_EQ(view.pages.size(), 3);
    const QJsonObject catalog =
        view.Object(view.objects.value("trailer").toObject().value("value").toObject().value("/Root").toString());
    // The layer is there and still off by default.
    const QJsonObject layers = catalog.value("/OCProperties").toObject();
    ASSERT_EQ(layers.value("/OCGs").toArray().size(), 1);
    EXPECT_EQ(layers.value("/D").toObject().value("/OFF").toArray().at(0), layers.value("/OCGs").toArray().at(0));

    // One field tree "group" > "name" with both copied widgets, its value and the form's
    // document-wide appearance entries.
    QJsonObject form = catalog.value("/AcroForm").toObject();
    if (form.isEmpty())
        form = view.Object(catalog.value("/AcroForm").toString());
    EXPECT_EQ(form.value("/DA").toString(), "u:/Helv 0 Tf 0 g");
    const QJsonArray fields = form.value("/Fields").toArray();
    ASSERT_EQ(fields.size(), 1);
    const QJsonObject group = view.Object(fields[0].toString());
    EXPECT_EQ(group.value("/T").toString(), "u:group");
    EXPECT_EQ(group.value("/FT").toString(), "/Tx");
    const QJsonArray names = group.value("/Kids").toArray();
    ASSERT_EQ(names.size(), 1);
    const QJsonObject name = view.Object(names[0].toString());
    EXPECT_EQ(name.value("/V").toString(), "u:hello");
    const QJsonArray widgets = name.value("/Kids").toArray();
    ASSERT_EQ(widgets.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QJsonObject widget = view.Object(widgets[k].toString());
        EXPECT_EQ(widget.value("/Parent").toString(), names[0].toString());
        EXPECT_EQ(widget.value("/P").toString(), view.pages[k]);
    }

    // The link's name leads to the copy of page 2.
    const QJsonObject dests = catalog.value("/Names").toObject().value("/Dests").toObject();
    const QJsonArray entries = dests.value("/Names").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toString(), "u:target");
    EXPECT_EQ(entries[1].toArray().at(0).toString(), view.pages[1]);

    // Pages 1, 2 and 4 were i, ii and A-11.
    EXPECT_EQ(Labels(part), (QStringList{"0:/r/1", "2:A-/D/11"}));

    // qpdf sees one field by its full name, with both widgets.
    const auto form2 = vtest::RunTool("qpdf", {"--json=2", "--json-key=acroform", part});
    EXPECT_EQ(form2.out.count("\"fullname\": \"group.name\""), 2) << form2.out.toStdString();
}

TEST_F(ExtractKeepsDocumentParts, PagesOutsideTheNamedTargetAndUnlabelledRunsStayConsistent)
{
    const QString source = vtest::WriteTestFile(Path("layered.pdf"), LayeredFormPdf());
    // Page 1 alone: its link's target page is not copied, so no name leads anywhere; the widget's
    // field holds that one widget. Pages 3 and 4 in reverse: two ranges of the same style.
    const QString first = Extract(source, {0}, "first.pdf");
    ExpectDrawnAsSource(source, first, {0});
    const QpdfView view = ReadWithQpdf(first);
    const QString root = view.objects.value("trailer").toObject().value("value").toObject().value("/Root").toString();
    EXPECT_FALSE(view.Object(root).contains("/Names"));
    EXPECT_EQ(Labels(first), QStringList{"0:/r/1"});

    const QString reversed = Extract(source, {3, 2}, "reversed.pdf");
    ExpectDrawnAsSource(source, reversed, {3, 2});
    EXPECT_EQ(Labels(reversed), (QStringList{"0:A-/D/11", "1:A-/D/10"}));
}

} // namespace

namespace {

// Real files from several producers (layers, fields, inherited resources, object streams), one
// test per file: the first pages and the last, extracted into a new document, draw as they did in
// their file.
class ExtractRealFiles : public ExtractKeepsDocumentParts, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExtractRealFiles, DrawAsTheirSourcePages)
{
    AllowMessages(); // real files carry damage the library reports and reads around
    const vtest::RealFile file = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(file.path.isEmpty());
    DocPtr probe = Open(file.path);
    if (!probe)
        GTEST_SKIP() << "does not open without a password"; // counted by EnoughRealFilesAreJudged
    const int count = probe->GetPageCount();
    probe.reset();
    std::vector<int> pages;
    for (int i = 0; i < std::min(count, 3); ++i)
        pages.push_back(i);
    if (count > 3)
        pages.push_back(count - 1);
    const QString part = Extract(file.path, pages, QStringLiteral("real.pdf"));
    ExpectDrawnAsSource(file.path, part, pages);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExtractRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, ExtractRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// The files the sweep above judges are those that open: enough of them to prove something.
TEST_F(ExtractKeepsDocumentParts, EnoughRealFilesAreJudged)
{
    AllowMessages();
    int opened = 0;
    for (const vtest::RealFile& file : vtest::RealCorpus())
        opened += Open(file.path) ? 1 : 0;
    EXPECT_GE(opened, 10);
}

} // namespace
