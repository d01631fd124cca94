// Annotation lists written through the engine, saved, and read back by qpdf (structure and
// values) and by the engine itself; a file written by hand and repaired by qpdf stands for
// annotations from other writers (links and pop-ups, which the library's own iteration skips).

#include "engine/EngineXml.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "tests/common/TestSupport.h"

#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using etest::DocPtr;
using PagePtr = etest::Ptr<IPdfEnginePage>;
using ListPtr = etest::Ptr<IPdfEngineAnnotList>;

// What qpdf reads from a file: its objects and the page objects in order.
struct AnnotQpdfView {
    // Object table of qpdf's JSON, keyed like "obj:4 0 R"; Dict adds the "obj:" prefix, so callers
    // pass the bare reference "4 0 R".
    QJsonObject objects;
    // Page references in page order, so pages[0] can be compared directly with an annotation's /P
    // or the first element of a /Dest.
    QStringList pages;
    // An unknown reference gives an empty object rather than an error. Stream objects do too,
    // because qpdf keeps those under "stream" instead of "value".
    QJsonObject Dict(const QString& ref) const
    {
        return objects.value("obj:" + ref).toObject().value("value").toObject();
    }
    QJsonObject Dict(const QJsonValue& ref) const { return Dict(ref.toString()); }
    // Works when /Annots is a direct array of references. A page without /Annots, or an index past
    // the last page, gives an empty list, so tests check the size before they index into it.
    QStringList AnnotRefs(int page) const
    {
        QStringList refs;
        for (const QJsonValue& v : Dict(pages.value(page)).value("/Annots").toArray())
            refs << v.toString();
        return refs;
    }
};

// The "qpdf" key holds an array of two parts: a header at index 0 and the object table at index 1.
// The exit code is not looked at here; when qpdf prints no JSON the view stays empty and the
// callers' size checks fail.
AnnotQpdfView ReadAnnotsWithQpdf(const QString& path)
{
    AnnotQpdfView view;
    const auto r = vtest::RunTool("qpdf", {"--json", "--json-key=qpdf", "--json-key=pages", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    view.objects = root.value("qpdf").toArray().at(1).toObject();
    for (const QJsonValue& p : root.value("pages").toArray())
        view.pages << p.toObject().value("object").toString();
    return view;
}

// A value that is missing or is no array gives an empty vector, so comparing with a whole expected
// vector checks the length as well as the numbers.
std::vector<double> Numbers(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QJsonValue& n : v.toArray())
        out.push_back(n.toDouble());
    return out;
}

// Takes the part before the first space: "12 0 R" gives 12, the form in which the engine's GetId
// is compared.
int ObjectNumber(const QString& ref) { return ref.section(' ', 0, 0).toInt(); }

// Fixture that owns the documents, pages and lists the tests open. OpenDoc, Page and List hand out
// plain pointers into its vectors, good until TearDown. Growing a vector moves the owning
// pointers, not the objects, so pointers handed out earlier stay valid.
class AnnotListTest : public ::testing::Test {
protected:
    // The library is loaded once for the whole suite and unloaded after the last test. By then
    // each test's TearDown has released the engine objects the fixture held.
    static void SetUpTestSuite()
    {
        PDF_LoadSDK();
        MuInstallTextAndAnnotMakers();
    }
    static void TearDownTestSuite() { PDF_UnLoadSDK(); }

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, on vectors
        // that are empty.
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "mutool and qpdf are needed";
        ASSERT_TRUE(m_dir.isValid());
    }
    // Clears by hand instead of leaving it to the destructor, so the release order is fixed here
    // and does not hang on the order in which the members are declared.
    void TearDown() override
    {
        m_lists.clear();
        m_pages.clear();
        m_docs.clear();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A 300 x 200 page with one line of text, written by mutool.
    QString MakeBlank(const QString& name)
    {
        // The text starts at (20, 150) in 12-point type, which is why the tests' markup quads run
        // from y 148 to 162 around it. The page starts without annotations. On failure the path is
        // returned all the same, and the Load check in OpenDoc then reports it too.
        QFile f(Path(name + ".txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%%MediaBox 0 0 300 200\n%%Font F1 Helvetica\nBT /F1 12 Tf 20 150 Td (Annotated text) Tj ET\n");
        f.close();
        const auto r = vtest::RunTool("mutool", {"create", "-o", Path(name + ".pdf"), Path(name + ".txt")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return Path(name + ".pdf");
    }

    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. The document is
    // returned even when loading failed, with the failure already recorded.
    IPdfEngineDocument* OpenDoc(const QString& path)
    {
        m_docs.emplace_back(PDSDK_NewDocument());
        EXPECT_EQ(m_docs.back()->Load(path, 0), kPdfLoadOk);
        return m_docs.back().get();
    }
    IPdfEnginePage* Page(IPdfEngineDocument* doc, int index = 0)
    {
        m_pages.emplace_back(doc->GetPage(index));
        return m_pages.back().get();
    }
    // Asks the page for a list on each call. Calling it twice for one page is how the tests get
    // two lists that must agree on the same annotations.
    IPdfEngineAnnotList* List(IPdfEnginePage* page)
    {
        m_lists.emplace_back(page->GetAnnotList());
        return m_lists.back().get();
    }

    // Begin must succeed before SaveAs is tried, and && stops there otherwise. The creator is
    // released on both paths, and failure comes back as false for the caller to assert on.
    static bool Save(IPdfEngineDocument* doc, const QString& path)
    {
        IPdfEngineCreator* creator = PDSDK_NewCreator();
        const bool ok = creator->Begin(doc, 0) && creator->SaveAs(path, nullptr, nullptr);
        creator->Release();
        return ok;
    }
    // qpdf --check exits with 2 for errors and 3 for warnings, so asking for 0 rejects a file that
    // merely draws a warning.
    static void ExpectQpdfClean(const QString& path)
    {
        const auto r = vtest::RunTool("qpdf", {"--check", path});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    }

    // Declared first and therefore destroyed last: the directory with the files outlives the
    // documents opened from it.
    QTemporaryDir m_dir;
    // Released in reverse: lists, then pages, then documents.
    std::vector<DocPtr> m_docs;
    std::vector<PagePtr> m_pages;
    std::vector<ListPtr> m_lists;
};

// Runs one table of types through creation, saving, qpdf and reading back. The row number ties the
// stages together: Create appends, so row i of the table is entry i of /Annots and entry i of the
// list read again.
TEST_F(AnnotListTest, CreatedTypesSaveAsTheirSubtypesWithAppearances)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("types"));
    IPdfEngineAnnotList* list = List(Page(doc));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 0);

    // The meaning of the points depends on the type: two opposite corners for boxes, the ends of a
    // line, the vertices of a polygon or stroke, and for text markup four corners in the order
    // upper left, upper right, lower left, lower right.
    struct Case {
        int code;
        const char* subtype;
        std::vector<PdfPointF> points;
    };
    const std::vector<Case> cases = {
        {kPdfAnnotNote, "/Text", {{10, 10}, {30, 30}}},
        {kPdfAnnotLink, "/Link", {{20, 140}, {120, 165}}},
        {kPdfAnnotFreeText, "/FreeText", {{40, 40}, {140, 70}}},
        {kPdfAnnotLine, "/Line", {{10, 100}, {100, 120}}},
        {kPdfAnnotSquare, "/Square", {{150, 20}, {200, 60}}},
        {kPdfAnnotCircle, "/Circle", {{210, 20}, {260, 60}}},
        {kPdfAnnotPolygon, "/Polygon", {{150, 100}, {200, 100}, {175, 130}}},
        {kPdfAnnotPolyline, "/PolyLine", {{210, 100}, {260, 100}, {235, 130}}},
        {kPdfAnnotInk, "/Ink", {{20, 60}, {30, 70}, {40, 60}, {50, 70}}},
        {kPdfAnnotHighlight, "/Highlight", {{20, 162}, {110, 162}, {20, 148}, {110, 148}}},
        {kPdfAnnotUnderline, "/Underline", {{20, 162}, {110, 162}, {20, 148}, {110, 148}}},
        {kPdfAnnotSquiggly, "/Squiggly", {{20, 162}, {110, 162}, {20, 148}, {110, 148}}},
        {kPdfAnnotStrikeOut, "/StrikeOut", {{20, 162}, {110, 162}, {20, 148}, {110, 148}}},
        {kPdfAnnotCaret, "/Caret", {{120, 150}, {130, 160}}},
        {kPdfAnnotStamp, "/Stamp", {{150, 150}, {290, 190}}},
        {kPdfAnnotPopup, "/Popup", {{180, 60}, {290, 120}}},
        {kPdfAnnotFileAttachment, "/FileAttachment", {{280, 10}, {290, 30}}},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        IPdfEngineAnnot* a = list->Create(c.code);
        ASSERT_TRUE(a) << c.code;
        EXPECT_EQ(a->GetType(), c.code);
        EXPECT_GT(a->GetId(), 0);
        // Counted before the id is pushed, so the annotation is compared with the earlier ones and
        // not with itself.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), a->GetId()), 0) << "ids are unique";
        ids.push_back(a->GetId());
        EXPECT_EQ(a->SetPoints(c.points.data(), int(c.points.size()), 0), 1) << c.code;
        // The low byte is red, so 0x0000FF has to reach the file as /C [1 0 0], which is checked
        // after the save.
        EXPECT_EQ(a->SetColor(0x0000FF), 1);
        EXPECT_EQ(a->UpdateAppearance(), 1) << c.code;
        // The rectangle covers the points given, also after the library made the appearance;
        // icons (note, attachment) and stamps keep their own proportions centred in the box.
        PdfRectF r;
        ASSERT_EQ(a->GetRect(&r), 1);
        // For these three only the centre is compared. The note given as (10,10)-(30,30) must be
        // centred within 0.5 of (20,20), whatever size its icon gets.
        const bool sizedByLibrary =
            c.code == kPdfAnnotNote || c.code == kPdfAnnotFileAttachment || c.code == kPdfAnnotStamp;
        if (sizedByLibrary) {
            EXPECT_NEAR((r.left + r.right) / 2, (c.points[0].x + c.points[1].x) / 2, 0.5) << c.subtype;
            EXPECT_NEAR((r.bottom + r.top) / 2, (c.points[0].y + c.points[1].y) / 2, 0.5) << c.subtype;
            continue;
        }
        // The slack of 0.01 allows for float rounding where a point lies exactly on the edge of
        // the rectangle.
        for (const PdfPointF& p : c.points) {
            EXPECT_TRUE(p.x >= r.left - 0.01f && p.x <= r.right + 0.01f && p.y >= r.bottom - 0.01f &&
                        p.y <= r.top + 0.01f)
                << c.subtype << " " << p.x << "," << p.y;
        }
    }
    // Types the list does not create, together with unknown codes. Besides returning null they
    // must leave nothing behind, which the count of 17 right after this loop confirms.
    for (int code : {int(kPdfAnnotNone), int(kPdfAnnotSound), int(kPdfAnnotWidget), int(kPdfAnnotTrapNet),
                     int(kPdfAnnotTextBox), 29, -1})
        EXPECT_EQ(list->Create(code), nullptr) << code;
    ASSERT_EQ(list->GetCount(), int(cases.size()));

    const QString saved = Path("types-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    const QStringList refs = view.AnnotRefs(0);
    ASSERT_EQ(refs.size(), int(cases.size()));
    for (int i = 0; i < refs.size(); ++i) {
        const QJsonObject dict = view.Dict(refs[i]);
        EXPECT_EQ(dict.value("/Subtype").toString(), cases[i].subtype);
        // Links and pop-ups are saved without an /AP entry although UpdateAppearance returned 1
        // for them; the other types in the table must have one.
        const bool drawnByLibrary = cases[i].code != kPdfAnnotLink && cases[i].code != kPdfAnnotPopup;
        EXPECT_EQ(dict.contains("/AP"), drawnByLibrary) << cases[i].subtype;
        EXPECT_EQ(Numbers(dict.value("/C")), (std::vector<double>{1, 0, 0})) << cases[i].subtype;
    }

    // Read back: the same order, types and ids (the object numbers qpdf sees, unless the writer
    // renumbered; then the order of ids still matches).
    IPdfEngineAnnotList* again = List(Page(OpenDoc(saved)));
    ASSERT_EQ(again->GetCount(), int(cases.size()));
    for (int i = 0; i < again->GetCount(); ++i) {
        EXPECT_EQ(again->GetAt(i)->GetType(), cases[i].code);
        EXPECT_EQ(again->GetAt(i)->GetId(), ObjectNumber(refs[i]));
    }
}

// Writes properties and actions through the setters, then checks them twice: as raw dictionary
// values through qpdf and through the engine's getters on the reopened file. The two views
// separate a wrong write from a wrong read.
TEST_F(AnnotListTest, PropertiesAndActionsRoundTripThroughSave)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("props"));
    IPdfEngineAnnotList* list = List(Page(doc));
    ASSERT_TRUE(list);

    IPdfEngineAnnot* mark = list->Create(kPdfAnnotHighlight);
    ASSERT_TRUE(mark);
    // Upper left, upper right, lower left, lower right of two lines.
    const PdfPointF quads[8] = {{20, 162}, {110, 162}, {20, 148}, {110, 148},
                                {20, 146}, {60, 146},  {20, 132}, {60, 132}};
    // Eight points make two quads of four, one per line of text. They must come out as sixteen
    // numbers in /QuadPoints in the same order.
    ASSERT_EQ(mark->SetPoints(quads, 8, 0), 1);
    mark->SetColor(0x36EEFF); // COLORREF: red FF, green EE, blue 36
    mark->SetOpacity(0.5f);
    mark->SetBorderWidth(2);
    mark->SetFlags(kPdfAnnotFlagPrint);
    mark->SetName("0b8a4f52-6f0e-4d36-9d53-3c5a8e0f4a11");
    mark->SetDate("D:20260102030405+08'00'", kPdfAnnotCreationDate);
    mark->SetDate("D:20260203040506-05'30'", kPdfAnnotModDate);
    mark->SetAuthor(QString::fromUtf8("Tester Ä €"));
    mark->SetSubject("Highlight");
    mark->SetContents(QString::fromUtf8("Note text ü"), 0);
    ASSERT_EQ(mark->UpdateAppearance(), 1);

    IPdfEngineAnnot* popup = list->Create(kPdfAnnotPopup);
    ASSERT_TRUE(popup);
    popup->SetRect({150, 20, 290, 120});
    // In the PDF flag bits these are 4 + 8 + 16 = 28, the value read back from the pop-up further
    // down. Print alone is the 4 expected in the highlight's /F.
    popup->SetFlags(kPdfAnnotFlagPrint | kPdfAnnotFlagNoZoom | kPdfAnnotFlagNoRotate);
    // One call has to link both ways: /Popup in the highlight and /Parent in the pop-up. Both are
    // checked in the saved file.
    ASSERT_EQ(mark->SetPopup(popup), 1);

    IPdfEngineAnnot* web = list->Create(kPdfAnnotLink);
    IPdfEngineAnnot* file = list->Create(kPdfAnnotLink);
    IPdfEngineAnnot* jump = list->Create(kPdfAnnotLink);
    ASSERT_TRUE(web && file && jump);
    web->SetRect({20, 100, 80, 120});
    web->SetBorderWidth(2);
    web->SetBorderStyle(kPdfBorderDashed);
    web->SetHighlightMode(kPdfHighlightOutline);
    // The address is passed as UTF-8 bytes and must be read back byte for byte, including the
    // letter outside ASCII.
    ASSERT_EQ(web->SetUriAction(QString::fromUtf8("https://example.org/ä?q=1").toUtf8()), 1);
    file->SetRect({90, 100, 150, 120});
    ASSERT_EQ(file->SetLaunchAction("/tmp/some file.pdf"), 1);
    jump->SetRect({160, 100, 220, 120});
    // Sets an action first so that the destination set next has something to replace; the saved
    // link may hold /Dest but no /A.
    ASSERT_EQ(jump->SetUriAction("https://replaced.example"), 1);
    ASSERT_EQ(jump->SetDestination(PdfDestination{0, 1, 72, 180, 1.5f, 0}), 1);
    // The document has one page, so index 7 is refused. The refused call must also leave the
    // earlier destination in place, which the /Dest checks below rely on.
    EXPECT_EQ(jump->SetDestination(PdfDestination{7, 1, 0, 0, 0, 0}), 0) << "no page 7";

    const QString saved = Path("props-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    const QStringList refs = view.AnnotRefs(0);
    // The references follow the order of creation: highlight, pop-up, web link, file link, page
    // jump. The indices below depend on it.
    ASSERT_EQ(refs.size(), 5);
    const QJsonObject h = view.Dict(refs[0]);
    EXPECT_EQ(Numbers(h.value("/QuadPoints")),
              (std::vector<double>{20, 162, 110, 162, 20, 148, 110, 148, 20, 146, 60, 146, 20, 132, 60, 132}));
    // 0x36EEFF gives red 255/255 = 1, green 238/255 = 0.933 and blue 54/255 = 0.212. Fractions are
    // rounded when written, hence the tolerance; the engine must still turn them back into exactly
    // 0x36EEFF.
    const auto c = Numbers(h.value("/C"));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 1.0, 1e-3);
    EXPECT_NEAR(c[1], 0xEE / 255.0, 1e-3);
    EXPECT_NEAR(c[2], 0x36 / 255.0, 1e-3);
    EXPECT_DOUBLE_EQ(h.value("/CA").toDouble(), 0.5);
    EXPECT_EQ(h.value("/F").toInt(), 4);
    // The "u:" prefix belongs to qpdf's JSON, which marks text strings that way; it is not part of
    // the value in the PDF.
    EXPECT_EQ(h.value("/NM").toString(), "u:0b8a4f52-6f0e-4d36-9d53-3c5a8e0f4a11");
    EXPECT_EQ(h.value("/CreationDate").toString(), "u:D:20260102030405+08'00'");
    EXPECT_EQ(h.value("/M").toString(), "u:D:20260203040506-05'30'");
    EXPECT_EQ(h.value("/T").toString(), QString::fromUtf8("u:Tester Ä €"));
    EXPECT_EQ(h.value("/Popup").toString(), refs[1]);
    EXPECT_EQ(view.Dict(refs[1]).value("/Parent").toString(), refs[0]);
    const QJsonObject w = view.Dict(refs[2]);
    EXPECT_EQ(w.value("/H").toString(), "/O");
    EXPECT_EQ(w.value("/BS").toObject().value("/S").toString(), "/D");
    const QJsonObject wa = w.value("/A").toObject();
    EXPECT_EQ(wa.value("/S").toString(), "/URI");
    const QJsonObject la = view.Dict(refs[3]).value("/A").toObject();
    EXPECT_EQ(la.value("/S").toString(), "/Launch");
    EXPECT_EQ(la.value("/F").toObject().value("/UF").toString(), "u:/tmp/some file.pdf");
    const QJsonObject j = view.Dict(refs[4]);
    EXPECT_FALSE(j.contains("/A")) << "a destination replaces the earlier action";
    const QJsonArray dest = j.value("/Dest").toArray();
    ASSERT_EQ(dest.size(), 5);
    EXPECT_EQ(dest[0].toString(), view.pages[0]);
    EXPECT_EQ(dest[1].toString(), "/XYZ");

    // The engine reads back what it wrote.
    IPdfEngineAnnotList* again = List(Page(OpenDoc(saved)));
    ASSERT_EQ(again->GetCount(), 5);
    IPdfEngineAnnot* m = again->GetAt(0);
    std::uint32_t color = 0;
    ASSERT_EQ(m->GetColor(&color), 1);
    EXPECT_EQ(color, 0x36EEFFu);
    // No interior colour was set, so the getter reports 0 for "none" instead of giving some
    // default.
    EXPECT_EQ(m->GetInteriorColor(&color), 0);
    EXPECT_FLOAT_EQ(m->GetOpacity(), 0.5f);
    EXPECT_EQ(m->GetName(), "0b8a4f52-6f0e-4d36-9d53-3c5a8e0f4a11");
    EXPECT_EQ(m->GetDate(kPdfAnnotModDate), "D:20260203040506-05'30'");
    // Index 0 is the creation date here; index 1 gives the modification date in the test of other
    // writers' files.
    EXPECT_EQ(m->GetIndexedText(0), "D:20260102030405+08'00'");
    EXPECT_EQ(m->GetAuthor(), QString::fromUtf8("Tester Ä €"));
    EXPECT_EQ(m->GetSubject(), "Highlight");
    EXPECT_EQ(m->GetContents(), QString::fromUtf8("Note text ü"));
    ASSERT_EQ(m->GetVertexCount(), 8);
    PdfPointF pts[8];
    ASSERT_EQ(m->GetVertices(pts, 8), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(pts[i].x, quads[i].x);
        EXPECT_FLOAT_EQ(pts[i].y, quads[i].y);
    }
    // The ends are the middle of the first quad's left side and of the last quad's right side:
    // (162 + 148) / 2 = 155 at x 20, and (146 + 132) / 2 = 139 at x 60.
    PdfPointF first, last;
    ASSERT_EQ(m->GetMarkupEnds(&first, &last), 1);
    EXPECT_FLOAT_EQ(first.x, 20);
    EXPECT_FLOAT_EQ(first.y, 155);
    EXPECT_FLOAT_EQ(last.x, 60);
    EXPECT_FLOAT_EQ(last.y, 139);
    ASSERT_TRUE(m->GetPopup());
    EXPECT_EQ(m->GetPopup()->GetId(), again->GetAt(1)->GetId());
    EXPECT_EQ(again->GetAt(1)->GetFlags(), 28);
    EXPECT_EQ(again->GetAt(2)->GetUri(), QString::fromUtf8("https://example.org/ä?q=1").toUtf8());
    EXPECT_EQ(again->GetAt(2)->GetBorderStyle(), kPdfBorderDashed);
    EXPECT_FLOAT_EQ(again->GetAt(2)->GetBorderWidth(), 2);
    EXPECT_EQ(again->GetAt(3)->GetLaunchFile(), "/tmp/some file.pdf");
    // A launch action is not mistaken for a web address: the URI of such a link is empty.
    EXPECT_EQ(again->GetAt(3)->GetUri(), QByteArray());
    PdfDestination d;
    ASSERT_EQ(again->GetAt(4)->GetDestination(&d), 1);
    EXPECT_EQ(d.page, 0);
    EXPECT_EQ(d.kind, 1);
    EXPECT_FLOAT_EQ(d.left, 72);
    EXPECT_FLOAT_EQ(d.top, 180);
    EXPECT_FLOAT_EQ(d.zoom, 1.5f);
    EXPECT_EQ(again->GetAt(2)->GetDestination(&d), 0);
}

// Deleting and undoing a deletion as an editor does it, by id. An annotation must come back with
// the same id and, in the list that created it, as the same object, so pointers and ids kept from
// before the removal go on working.
TEST_F(AnnotListTest, RemovedAnnotationsComeBackWithTheirIds)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("undo"));
    IPdfEnginePage* page = Page(doc);
    IPdfEngineAnnotList* list = List(page);
    IPdfEngineAnnot* square = list->Create(kPdfAnnotSquare);
    IPdfEngineAnnot* popup = list->Create(kPdfAnnotPopup);
    IPdfEngineAnnot* link = list->Create(kPdfAnnotLink);
    ASSERT_TRUE(square && popup && link);
    square->SetRect({100, 50, 200, 150});
    square->SetColor(0x0000FF);
    square->SetBorderWidth(6);
    square->UpdateAppearance();
    square->SetPopup(popup);
    link->SetRect({10, 10, 50, 50});
    // Taken before anything is removed, because the ids are the keys by which the annotations are
    // put back.
    const int squareId = square->GetId(), popupId = popup->GetId(), linkId = link->GetId();

    // A second list on the same page sees the same annotations by id.
    IPdfEngineAnnotList* other = List(page);
    ASSERT_EQ(other->GetCount(), 3);
    EXPECT_EQ(other->GetById(popupId)->GetType(), kPdfAnnotPopup);

    EXPECT_EQ(list->RemoveById(popupId), 1);
    EXPECT_EQ(list->Remove(square), 1);
    // A second removal reports 0 instead of taking away another entry. The pointer itself is still
    // valid and is used again after the undo.
    EXPECT_EQ(list->Remove(square), 0) << "already gone";
    EXPECT_EQ(list->RemoveById(linkId), 1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetById(squareId), nullptr);
    EXPECT_EQ(other->GetCount(), 0);
    EXPECT_EQ(square->GetId(), squareId) << "the object outlives its removal";

    // Undo of the deletion: back at the end in order; a link goes in front.
    ASSERT_EQ(list->ReinsertById(list->GetCount(), squareId), 1);
    // The count is read anew for each call: the square went in at 0, the pop-up goes in at 1. The
    // link then goes in at 0 and pushes both up, giving link, square, pop-up.
    ASSERT_EQ(list->ReinsertById(list->GetCount(), popupId), 1);
    ASSERT_EQ(list->ReinsertById(0, linkId), 1);
    EXPECT_EQ(list->ReinsertById(0, squareId), 0) << "already on the page";
    EXPECT_EQ(list->ReinsertById(0, 999999), 0);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAt(0)->GetId(), linkId);
    EXPECT_EQ(list->GetAt(1), square);
    EXPECT_EQ(list->IndexOf(popup), 2);
    // A list that never saw the square re-inserts it by number after removing it.
    ASSERT_EQ(other->RemoveById(squareId), 1);
    // Index 1 puts the square back between the link and the pop-up. The first list must find its
    // old pointer there although the change went through the other list.
    ASSERT_EQ(other->ReinsertById(1, squareId), 1);
    EXPECT_EQ(list->IndexOf(square), 1);

    // The re-inserted square is the library's annotation again: it is edited and drawn.
    EXPECT_EQ(square->SetColor(0x00FF00), 1);
    EXPECT_EQ(square->UpdateAppearance(), 1);
    IPdfEngineBitmap* bitmap = PDSDK_NewDIBitmap(kPdfBitmapIcon, 300, 200);
    ASSERT_TRUE(bitmap);
    bitmap->Fill(0xFFFFFFFF);
    IPdfEngineMatrix* m = PDSDK_NewMatrix(1, 0, 0, -1, 0, 200); // page points -> pixels, y down
    EXPECT_EQ(square->DrawToBitmap(page, bitmap, m, 0), 1);
    const QColor edge = bitmap->Image().pixelColor(101, 100);
    // The background is white, which also has a green of 255. The red of 0 is what shows that the
    // new green border was drawn at x 101, inside the 6-point border that starts at 100.
    EXPECT_EQ(edge.green(), 255);
    EXPECT_EQ(edge.red(), 0);
    m->Release();
    bitmap->Release();

    const QString saved = Path("undo-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    QStringList subtypes;
    for (const QString& ref : view.AnnotRefs(0))
        subtypes << view.Dict(ref).value("/Subtype").toString();
    // The file must hold the order after the undo, not the order of creation, which was square,
    // pop-up, link.
    EXPECT_EQ(subtypes, (QStringList{"/Link", "/Square", "/Popup"}));
}

// The list keeps the order it read until /Annots changes; a change made through another list of
// the same page must still show, also one that keeps the length and both ends.
TEST_F(AnnotListTest, ListsOfOnePageSeeEachOthersChanges)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("order"));
    IPdfEnginePage* page = Page(doc);
    IPdfEngineAnnotList* list = List(page);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        IPdfEngineAnnot* a = list->Create(kPdfAnnotSquare);
        ASSERT_TRUE(a);
        a->SetRect({10.f + 20 * i, 10, 25.f + 20 * i, 25});
        ids.push_back(a->GetId());
    }
    // Walks by index until GetAt returns null and does not call GetCount, so a stale order cannot
    // be refreshed by a count made first.
    auto order = [](IPdfEngineAnnotList* l) {
        std::vector<int> out;
        for (int i = 0; IPdfEngineAnnot* a = l->GetAt(i); ++i)
            out.push_back(a->GetId());
        return out;
    };
    ASSERT_EQ(order(list), ids);

    IPdfEngineAnnotList* other = List(page);
    ASSERT_EQ(other->RemoveById(ids[1]), 1);
    // With entries 0 1 2 3, removing 1 leaves 0 2 3, and putting it back at index 2 gives 0 2 1 3.
    // Four entries with the same first and last one: comparing length and ends alone would miss
    // the change.
    ASSERT_EQ(other->ReinsertById(2, ids[1]), 1);
    EXPECT_EQ(order(list), (std::vector<int>{ids[0], ids[2], ids[1], ids[3]})) << "same length and ends";

    ASSERT_EQ(other->RemoveById(ids[3]), 1);
    EXPECT_EQ(list->GetAt(3), nullptr) << "read by index without a count first";
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->IndexOf(list->GetById(ids[1])), 2);

    // Created through the other list: first seen as the top one.
    IPdfEngineAnnot* added = other->Create(kPdfAnnotCircle);
    ASSERT_TRUE(added);
    ASSERT_EQ(list->GetCount(), 4);
    // A new annotation goes to the end of /Annots, so it is the last index, 3, in the list that
    // did not create it.
    EXPECT_EQ(list->GetAt(3)->GetId(), added->GetId());
}

TEST_F(AnnotListTest, APagesListIsMadeAndLetGoWithoutWaitingForABusyDocument)
{
    // A worker recording a heavy page holds the document; the list of a page first painted
    // meanwhile is made without waiting and read at its first use once the document is free, and
    // let go of while the document is held without waiting either.
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("busy"));
    IPdfEnginePage* page = Page(doc);
    IPdfEngineAnnotList* edited = List(page);
    // The mutex is not reached through the general document interface here, so the test needs the
    // concrete class to hold the document the way a recording does.
    auto* mu = dynamic_cast<MuDocument*>(doc);
    ASSERT_TRUE(mu);
    // Puts one annotation on the page, so the list made later has something to read and its count
    // of 1 shows that the delayed read took place.
    ASSERT_TRUE(edited->Create(kPdfAnnotSquare));

    // Holds the document as a recording does, until released.
    struct Holder {
        // One promise for each direction: "holding" tells the test that the worker has the
        // document, "release" tells the worker to let it go.
        std::promise<void> holding, release;
        std::thread worker;
        explicit Holder(MuDocument* mu)
        {
            // The future is taken before the thread starts and shared so that the lambda can keep
            // its own copy.
            std::shared_future<void> released = release.get_future().share();
            worker = std::thread([this, mu, released] {
                const unsigned mark = mu->Mutex().RecordingMark();
                DocLock lock(mu->Mutex());
                MuDocMutex::RecordingHold recording(mu->Mutex(), mark);
                // Signalled after the lock and the recording hold are both in place. The
                // constructor waits for it, so once a Holder exists the document really is held.
                holding.set_value();
                released.wait();
            });
            holding.get_future().wait();
        }
        // Has to be called exactly once for a Holder. A second set_value would throw, and
        // destroying the Holder with its thread still joinable would end the program.
        void Release()
        {
            release.set_value();
            worker.join();
        }
    };

    // Kept as a plain pointer outside m_lists, because letting go of it is itself under test below
    // and the fixture would otherwise release it a second time.
    IPdfEngineAnnotList* fresh = nullptr;
    {
        Holder busy(mu);
        auto made = std::async(std::launch::async, [&] { fresh = page->GetAnnotList(); });
        const bool inTime = made.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // Released before the assertion. An early return would destroy a joinable thread, and the
        // future from std::async waits in its destructor, so a call stuck on the held document
        // would hang the test instead of failing it.
        busy.Release();
        ASSERT_TRUE(inTime) << "making a page's list waited for the thread holding the document";
    }
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetCount(), 1);
    {
        Holder busy(mu);
        auto released = std::async(std::launch::async, [&] { fresh->Release(); });
        const bool inTime = released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        busy.Release();
        EXPECT_TRUE(inTime) << "letting go of a list waited for the thread holding the document";
    }
}

// Text note with its pop-up and a link, as another writer lays them out; qpdf writes the xref.
const char kForeignPdf[] = R"(%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 8 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >> endobj
4 0 obj << /Type /Annot /Subtype /Text /Rect [10 170 30 190] /Contents (Hello) /T (Someone) /Popup 5 0 R /C [1 1 0] /M (D:20240101000000Z) /F 4 >> endobj
5 0 obj << /Type /Annot /Subtype /Popup /Rect [40 100 200 190] /Parent 4 0 R >> endobj
6 0 obj << /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Border [0 0 0] /A << /S /URI /URI (https://example.com/) >> >> endobj
7 0 obj << /Type /Annot /Subtype /Link /Rect [110 10 200 30] /Dest [8 0 R /FitH 150] >> endobj
8 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >> endobj
trailer << /Root 1 0 R /Size 9 >>
%%EOF
)";

// The file has no cross-reference table, and qpdf rebuilds it. The four annotations must then be
// listed in the order of /Annots, with note and pop-up linked and both kinds of link readable.
TEST_F(AnnotListTest, LinksAndPopupsOfOtherWritersAreListed)
{
    QFile raw(Path("foreign-raw.pdf"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(kForeignPdf);
    raw.close();
    const QString fixed = Path("foreign.pdf");
    const auto r = vtest::RunTool("qpdf", {Path("foreign-raw.pdf"), fixed});
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.err.toStdString(); // 3: repaired with warnings

    IPdfEngineAnnotList* list = List(Page(OpenDoc(fixed)));
    ASSERT_EQ(list->GetCount(), 4);
    std::vector<int> types;
    for (int i = 0; i < 4; ++i)
        types.push_back(list->GetAt(i)->GetType());
    EXPECT_EQ(types, (std::vector<int>{kPdfAnnotNote, kPdfAnnotPopup, kPdfAnnotLink, kPdfAnnotLink}));
    IPdfEngineAnnot* note = list->GetAt(0);
    EXPECT_EQ(note->GetContents(), "Hello");
    EXPECT_EQ(note->GetAuthor(), "Someone");
    EXPECT_EQ(note->GetIndexedText(1), "D:20240101000000Z");
    std::uint32_t color = 0;
    ASSERT_EQ(note->GetColor(&color), 1);
    // /C [1 1 0] means red and green full and blue none; with red in the low byte that is
    // 0x00FFFF.
    EXPECT_EQ(color, 0x00FFFFu); // yellow as COLORREF
    ASSERT_TRUE(note->GetPopup());
    // Compares pointers, not ids: the note must give the very object the list holds for the
    // pop-up, not a second one for the same entry.
    EXPECT_EQ(note->GetPopup(), list->GetAt(1));
    EXPECT_EQ(list->GetAt(2)->GetUri(), "https://example.com/");
    PdfDestination d;
    ASSERT_EQ(list->GetAt(3)->GetDestination(&d), 1);
    // The link points to object 8, the second entry of /Kids, which becomes page index 1. /FitH
    // carries a top coordinate alone, so 150 is the value to check.
    EXPECT_EQ(d.page, 1);
    EXPECT_FLOAT_EQ(d.top, 150);
    EXPECT_EQ(list->GetAt(2)->GetDestination(&d), 0);
    // Links hit on their rectangle, bounds included.
    EXPECT_EQ(list->GetAt(2)->HitTest(10, 10), 1);
    // The rectangle ends at x 100, so 101 is a miss by a single point, while its corner (10, 10)
    // counts as a hit.
    EXPECT_EQ(list->GetAt(2)->HitTest(101, 20), 0);
}

TEST_F(AnnotListTest, DrawingHidingMovingAndHitTesting)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("draw"));
    IPdfEnginePage* page = Page(doc);
    IPdfEngineAnnotList* list = List(page);
    IPdfEngineAnnot* square = list->Create(kPdfAnnotSquare);
    IPdfEngineAnnot* line = list->Create(kPdfAnnotLine);
    ASSERT_TRUE(square && line);
    square->SetRect({100, 50, 200, 150});
    square->SetColor(0x0000FF); // red
    square->SetBorderWidth(4);
    square->UpdateAppearance();
    const PdfPointF ends[2] = {{10, 10}, {90, 90}};
    line->SetPoints(ends, 2, 0);
    line->SetBorderWidth(2);
    line->UpdateAppearance();

    IPdfEngineMatrix* m = PDSDK_NewMatrix(1, 0, 0, -1, 0, 200);
    // Draws one annotation on a fresh white image, so nothing is left over from an earlier call.
    // The painter is ended before the image is returned, since an image must not be handed on
    // while it is being painted.
    auto render = [&](IPdfEngineAnnot* a) {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        IPdfEngineWindowsDevice* device = PDSDK_CreateWindowsDevice();
        device->AttachPainter(&painter, 0, 0, 2);
        EXPECT_EQ(a->DrawToDevice(page, device, m, 0, PdfRenderOptions{}), 1);
        device->Release();
        painter.end();
        return image;
    };
    QImage image = render(square);
    // Border at x 100..104 (y 50 -> pixel row 150); inside and outside stay white.
    EXPECT_EQ(image.pixelColor(102, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(90, 100), QColor(Qt::white));

    // Hidden: nothing drawn.
    square->SetFlags(kPdfAnnotFlagHidden);
    // The render helper still expects DrawToDevice to return 1: hiding is a successful draw that
    // paints nothing, not a failure.
    EXPECT_EQ(render(square).pixelColor(102, 100), QColor(Qt::white));
    square->SetFlags(kPdfAnnotFlagPrint);

    // Moving keeps the appearance and carries it along.
    PdfRectF before, after;
    ASSERT_EQ(square->GetRect(&before), 1);
    // The square goes from (100,50)-(200,150) to (150,30)-(250,130). Its left border now covers x
    // 150 to 154, so pixel (152, 120), which is y 80 on the page, is red and the old place at x
    // 102 is white, with no new UpdateAppearance call.
    ASSERT_EQ(square->Move(50, -20), 1);
    ASSERT_EQ(square->GetRect(&after), 1);
    EXPECT_FLOAT_EQ(after.left, before.left + 50);
    EXPECT_FLOAT_EQ(after.top, before.top - 20);
    image = render(square);
    EXPECT_EQ(image.pixelColor(102, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(152, 120), QColor(255, 0, 0));

    // A line is hit near its stroke only, not across its bounding box.
    EXPECT_EQ(line->HitTest(50, 50), 1);
    // The line runs along x = y. (52, 49) is about 2.1 points off it, more than half the width of
    // 2, so a hit allows some slack. (80, 20) is about 42 points off though inside the bounding
    // box, and (95, 95) lies in line but about 7 points past the end.
    EXPECT_EQ(line->HitTest(52, 49), 1);
    EXPECT_EQ(line->HitTest(80, 20), 0);
    EXPECT_EQ(line->HitTest(95, 95), 0);
    EXPECT_EQ(line->GetVertexCount(), 2);
    m->Release();
}

// Erasing cuts strokes where they cross the rectangle instead of dropping whole strokes, and the
// test follows one horizontal stroke through cutting, scaling and complete removal.
TEST_F(AnnotListTest, InkStrokesAreErasedAndFittedByRectangles)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("ink"));
    IPdfEngineAnnotList* list = List(Page(doc));
    IPdfEngineAnnot* ink = list->Create(kPdfAnnotInk);
    ASSERT_TRUE(ink);
    ink->SetBorderWidth(2);
    const PdfPointF stroke[3] = {{10, 100}, {100, 100}, {200, 100}};
    ASSERT_EQ(ink->SetPoints(stroke, 3, 0), 1);

    // No vertex lies between x 50 and 60, so the hit must come from testing the segment from 10 to
    // 100, not the stored points.
    EXPECT_EQ(ink->HitsInkRect({50, 90, 60, 110}), 1);
    EXPECT_EQ(ink->HitsInkRect({60, 110, 50, 90}), 1) << "corners in any order";
    EXPECT_EQ(ink->HitsInkRect({50, 120, 60, 130}), 0);
    EXPECT_EQ(ink->EraseInkRect({50, 120, 60, 130}), 0) << "nothing inside";

    // Cutting the middle leaves two strokes that end at the rectangle's edges.
    ASSERT_EQ(ink->EraseInkRect({50, 90, 60, 110}), 1);
    // The count runs over all strokes together. The first segment is cut into 10 to 50 and 60 to
    // 100, so three points plus two new ends make five: 10, 50 in one stroke and 60, 100, 200 in
    // the other.
    ASSERT_EQ(ink->GetVertexCount(), 5);
    PdfPointF pts[5];
    ASSERT_EQ(ink->GetVertices(pts, 5), 5);
    const float xs[5] = {10, 50, 60, 100, 200};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(pts[i].x, xs[i]) << i;
    PdfRectF r;
    ASSERT_EQ(ink->GetRect(&r), 1);
    EXPECT_LE(r.left, 10);
    EXPECT_GE(r.right, 200);

    // Fitting into a box keeps the strokes inside it, clear of the line width.
    ASSERT_EQ(ink->ScaleToRect({0, 0, 100, 50}), 1);
    ASSERT_EQ(ink->GetVertices(pts, 5), 5);
    // Half the line width of 2 is kept free on each side, so x 10 to 200 maps to 1 to 99. The
    // strokes are flat, with no height to scale, so for y the test asks no more than that it lies
    // within the box.
    EXPECT_FLOAT_EQ(pts[0].x, 1);
    EXPECT_FLOAT_EQ(pts[4].x, 99);
    for (const PdfPointF& p : pts)
        EXPECT_TRUE(p.y >= 0 && p.y <= 50);

    // Erasing everything leaves an ink annotation without strokes, still valid for qpdf.
    ASSERT_EQ(ink->EraseInkRect({-10, -10, 300, 300}), 1);
    // The annotation itself stays on the page; removing it once its last stroke is gone is left to
    // the caller.
    EXPECT_EQ(ink->GetVertexCount(), 0);
    const QString saved = Path("ink-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    ASSERT_EQ(view.AnnotRefs(0).size(), 1);
    EXPECT_EQ(view.Dict(view.AnnotRefs(0)[0]).value("/InkList").toArray().size(), 0);
}

// The whole way of a copy: each annotation to XML, the XML to bytes, parsed again, and built anew
// in a second document. The link between mark and pop-up is made again with SetPopup after
// pasting.
TEST_F(AnnotListTest, CopiedThroughXmlIntoAnotherDocument)
{
    IPdfEngineDocument* source = OpenDoc(MakeBlank("copy-from"));
    IPdfEngineAnnotList* from = List(Page(source));
    IPdfEngineAnnot* mark = from->Create(kPdfAnnotHighlight);
    IPdfEngineAnnot* popup = from->Create(kPdfAnnotPopup);
    ASSERT_TRUE(mark && popup);
    const PdfPointF quad[4] = {{20, 162}, {110, 162}, {20, 148}, {110, 148}};
    mark->SetPoints(quad, 4, 0);
    mark->SetColor(0x00FF00);
    mark->SetAuthor(QString::fromUtf8("Zoë (copy)"));
    mark->UpdateAppearance();
    popup->SetRect({150, 20, 290, 120});
    mark->SetPopup(popup);

    // Through bytes, as the clipboard carries them.
    IPdfEngineXmlElement* root = PDSDK_NewXmlElement(QString(), "Annots");
    // The attributes are copied one by one into a child made by the root, and the element from
    // ToXml is released here, since the caller owns it.
    for (IPdfEngineAnnot* a : {mark, popup}) {
        IPdfEngineXmlElement* e = a->ToXml();
        ASSERT_TRUE(e);
        IPdfEngineXmlElement* child = root->AddChild(QString(), "Annot");
        for (int i = 0; i < e->GetAttributeCount(); ++i)
            child->SetAttribute(e->GetAttributeName(i), e->GetAttribute(e->GetAttributeName(i)));
        e->Release();
    }
    // Called twice: without a buffer Serialize gives the size needed, then it fills a buffer of
    // that size.
    QByteArray bytes(root->Serialize(nullptr, 0), '\0');
    ASSERT_GT(root->Serialize(bytes.data(), int(bytes.size())), 0);
    root->Release();
    IPdfEngineXmlElement* parsed = PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size()));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->GetChildCount(), 2);

    IPdfEngineDocument* target = OpenDoc(MakeBlank("copy-to"));
    IPdfEngineAnnotList* to = List(Page(target));
    IPdfEngineAnnot* pasted = PDSDK_NewAnnotFromXML(parsed->GetChild(0), target);
    IPdfEngineAnnot* pastedPopup = PDSDK_NewAnnotFromXML(parsed->GetChild(1), target);
    // Released as soon as both annotations are built, so they must not depend on the XML any
    // longer.
    parsed->Release();
    ASSERT_TRUE(pasted && pastedPopup);
    EXPECT_EQ(pasted->GetType(), kPdfAnnotHighlight);
    // Refused with 0 and without harm to the annotation, which is then added to the list of its
    // own document.
    EXPECT_EQ(from->Add(pasted), 0) << "belongs to the other document";
    ASSERT_EQ(to->Add(pasted), 1);
    EXPECT_EQ(to->Add(pasted), 0) << "already on the page";
    ASSERT_EQ(to->Add(pastedPopup), 1);
    ASSERT_EQ(pasted->SetPopup(pastedPopup), 1);
    // Moving by (4, -4) takes the upper left corner from (20, 162) to (24, 158) and the lower
    // right from (110, 148) to (114, 144), as the saved /QuadPoints must show.
    ASSERT_EQ(pasted->Move(4, -4), 1);
    ASSERT_EQ(to->GetCount(), 2);
    EXPECT_EQ(to->GetAt(0), pasted);

    const QString saved = Path("copy-saved.pdf");
    ASSERT_TRUE(Save(target, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    const QStringList refs = view.AnnotRefs(0);
    ASSERT_EQ(refs.size(), 2);
    const QJsonObject h = view.Dict(refs[0]);
    EXPECT_EQ(h.value("/Subtype").toString(), "/Highlight");
    EXPECT_EQ(Numbers(h.value("/QuadPoints")), (std::vector<double>{24, 158, 114, 158, 24, 144, 114, 144}));
    EXPECT_EQ(Numbers(h.value("/C")), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(h.value("/T").toString(), QString::fromUtf8("u:Zoë (copy)"));
    EXPECT_TRUE(h.contains("/AP")) << "appearance rebuilt on the new page";
    // The page entry must name the target's page, because /P is not carried over from the source
    // document.
    EXPECT_EQ(h.value("/P").toString(), view.pages[0]);
    EXPECT_EQ(h.value("/Popup").toString(), refs[1]);
}

// An annotation travels as dictionary text in the "Dict" attribute. Input that is no acceptable
// annotation gives null, and from an acceptable one the plain values are kept while references to
// objects are left out.
TEST_F(AnnotListTest, XmlFromOutsideCannotReachOtherObjects)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("hostile"));
    IPdfEngineAnnotList* list = List(Page(doc));
    auto element = [](const QString& dict) {
        IPdfEngineXmlElement* e = PDSDK_NewXmlElement(QString(), "Annot");
        e->SetAttribute("Dict", dict);
        return e;
    };
    // Square brackets nested 200 deep in an otherwise valid square: the nesting alone is the
    // reason it must be refused.
    const QString deep = QString("<</Subtype/Square/Rect[0 0 9 9]/X ") + QString(200, '[') + QString(200, ']') + ">>";
    // The others fail for reasons of their own: text that is no dictionary, a widget (which Create
    // refuses as well), an unknown subtype, and an array in place of a dictionary.
    for (const QString& bad : {QString("garbage"), QString("<</Subtype/Widget/Rect[0 0 9 9]>>"),
                               QString("<</Subtype/Bogus/Rect[0 0 9 9]>>"), QString("[1 2 3]"), deep, QString()}) {
        IPdfEngineXmlElement* e = element(bad);
        EXPECT_EQ(PDSDK_NewAnnotFromXML(e, doc), nullptr) << bad.left(40).toStdString();
        e->Release();
    }
    EXPECT_EQ(PDSDK_NewAnnotFromXML(nullptr, doc), nullptr);

    // References are dropped, so nothing of the document can be pulled into the annotation.
    IPdfEngineXmlElement* e =
        element("<</Subtype/Square/Rect[10 10 50 50]/P 1 0 R/Foo 1 0 R/BS<</W 3/Ref 2 0 R>>/C[1 0 0]/Contents(hi)>>");
    IPdfEngineAnnot* a = PDSDK_NewAnnotFromXML(e, doc);
    e->Release();
    ASSERT_TRUE(a);
    IPdfEngineXmlElement* circle = element("<</Subtype/Circle/Rect[0 0 5 5]>>");
    IPdfEngineAnnot* unused = PDSDK_NewAnnotFromXML(circle, doc);
    circle->Release();
    ASSERT_TRUE(unused);
    PDSDK_ReleaseAnnot(unused); // never added: given back
    ASSERT_EQ(list->Add(a), 1);
    const QString saved = Path("hostile-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    ASSERT_EQ(view.AnnotRefs(0).size(), 1);
    const QJsonObject d = view.Dict(view.AnnotRefs(0)[0]);
    EXPECT_FALSE(d.contains("/Foo"));
    // The /P 1 0 R from the text must not survive; the entry in the file is the page the
    // annotation was added to.
    EXPECT_EQ(d.value("/P").toString(), view.pages[0]);
    // References are dropped inside nested dictionaries too, while their neighbours stay: /W 3 in
    // the same /BS still gives a border width of 3.
    EXPECT_FALSE(d.value("/BS").toObject().contains("/Ref"));
    EXPECT_EQ(d.value("/Contents").toString(), "u:hi");
    EXPECT_FLOAT_EQ(a->GetBorderWidth(), 3);
}

TEST_F(AnnotListTest, RenderContextDrawsAnnotationsAfterTheListIsGone)
{
    IPdfEngineDocument* doc = OpenDoc(MakeBlank("print"));
    IPdfEnginePage* page = Page(doc);
    IPdfEngineRenderContext* rc = PDSDK_NewRenderContext();
    ASSERT_TRUE(rc);
    {
        // Owned by this block and not by the fixture's List, so the list is gone before Render
        // runs. The render context must therefore keep what it needs to draw by itself.
        ListPtr list(page->GetAnnotList());
        IPdfEngineAnnot* square = list->Create(kPdfAnnotSquare);
        IPdfEngineAnnot* link = list->Create(kPdfAnnotLink);
        IPdfEngineAnnot* hiddenLink = list->Create(kPdfAnnotLink);
        IPdfEngineAnnot* popup = list->Create(kPdfAnnotPopup);
        ASSERT_TRUE(square && link && hiddenLink && popup);
        square->SetRect({100, 50, 200, 150});
        square->SetColor(0x0000FF); // red
        square->SetBorderWidth(4);
        square->UpdateAppearance();
        link->SetRect({20, 20, 80, 40});
        link->SetBorderWidth(3);
        link->SetColor(0xFF0000); // blue
        link->SetOpacity(1);
        hiddenLink->SetRect({220, 20, 280, 40});
        hiddenLink->SetBorderWidth(3);
        hiddenLink->SetColor(0xFF0000);
        hiddenLink->SetOpacity(0); // the select-text tool's invisible link
        // Covers the whole page, so a pop-up painted with a fill would show at the pixels expected
        // to be white.
        popup->SetRect({0, 0, 300, 200});
        // The page's contents are added before the annotations, which are to lie on top of them.
        EXPECT_EQ(rc->AddPage(page, nullptr, kPdfRenderContents), 1);
        for (IPdfEngineAnnot* a : {square, link, hiddenLink, popup})
            EXPECT_EQ(a->AddToRender(page, rc, nullptr), 1);
    }
    IPdfEngineBitmap* bitmap = PDSDK_NewDIBitmap(kPdfBitmapPage, 300, 200);
    bitmap->Fill(0xFFFFFF);
    IPdfEngineMatrix* m = PDSDK_NewMatrix(1, 0, 0, -1, 0, 200);
    EXPECT_EQ(rc->Render(bitmap, m, PdfRenderOptions{}), 1);
    const QImage image = bitmap->ToImage();
    EXPECT_EQ(image.pixelColor(102, 100), QColor(255, 0, 0)) << "square border";
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white)) << "square inside";
    // Row 179 is y 21 on the page, inside the 3-point frame whose lower edge is at y 20. The
    // second link has the same size and colour, so at its matching pixel the opacity of 0 is what
    // leaves the page white.
    EXPECT_EQ(image.pixelColor(50, 200 - 21), QColor(0, 0, 255)) << "link frame";
    EXPECT_EQ(image.pixelColor(50, 200 - 30), QColor(Qt::white)) << "inside the link";
    EXPECT_EQ(image.pixelColor(250, 200 - 21), QColor(Qt::white)) << "transparent link";
    m->Release();
    bitmap->Release();
    rc->Release();
}

// Page, list, annotation and text objects are all taken before the page is moved and then deleted,
// and must follow the page rather than its old index.
TEST_F(AnnotListTest, ListFollowsItsPageAndGoesQuietWhenThePageIsDeleted)
{
    QStringList inputs;
    for (int i = 0; i < 2; ++i) {
        const QString src = Path(QString("two%1.txt").arg(i));
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // QString::arg replaces "%1" and leaves the doubled percent signs alone, since no digit
        // follows them, so mutool still gets its directives.
        f.write(QString("%%MediaBox 0 0 300 200\n%%Font F1 Helvetica\nBT /F1 12 Tf 20 150 Td (Page %1) Tj ET\n")
                    .arg(i + 1)
                    .toLatin1());
        inputs << src;
    }
    ASSERT_EQ(vtest::RunTool("mutool", QStringList{"create", "-o", Path("two.pdf")} + inputs).exitCode, 0);
    IPdfEngineDocument* doc = OpenDoc(Path("two.pdf"));
    IPdfEnginePage* second = Page(doc, 1);
    IPdfEngineAnnotList* list = List(second);
    IPdfEngineAnnot* square = list->Create(kPdfAnnotSquare);
    ASSERT_TRUE(square);
    square->SetRect({10, 10, 50, 50});
    // Held by the test itself and so released when the test body ends, before TearDown lets go of
    // the page it came from.
    etest::Ptr<IPdfEngineTextPage> text(second->GetTextPage());
    ASSERT_TRUE(text);

    // Moved to the front, the page keeps its annotations and text.
    etest::Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
    // Takes the page at index 1 to position 0. The texts "Page 1" and "Page 2" make it possible to
    // tell that the text object still reads its own page after the swap.
    const int moved[1] = {1};
    ASSERT_EQ(organizer->MovePages(0, moved, 1), 1);
    EXPECT_EQ(second->GetIndex(), 0);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0), square);
    ASSERT_EQ(text->Prepare(), 1);
    EXPECT_EQ(text->GetText(0, text->GetCharCount() - 1), "Page 2");

    // Deleted: every answer is empty, nothing is written anywhere.
    ASSERT_EQ(organizer->DeletePages(0, 1), 1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->Create(kPdfAnnotSquare), nullptr);
    // The annotation object still exists after its page is deleted, so the call is allowed; it
    // reports 0 instead of writing to an object of the document.
    EXPECT_EQ(square->SetColor(0x0000FF), 0);
    PdfRectF r;
    EXPECT_EQ(square->GetRect(&r), 0);
    EXPECT_EQ(square->UpdateAppearance(), 0);
    EXPECT_EQ(text->Prepare(), 0);
    const QString saved = Path("two-saved.pdf");
    ASSERT_TRUE(Save(doc, saved));
    ExpectQpdfClean(saved);
    const AnnotQpdfView view = ReadAnnotsWithQpdf(saved);
    ASSERT_EQ(view.pages.size(), 1);
    // The page left is the one that had no annotations. An empty list here shows that neither the
    // square nor the refused calls ended up on it.
    EXPECT_TRUE(view.AnnotRefs(0).isEmpty());
}

} // namespace
