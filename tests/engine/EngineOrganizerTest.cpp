// Page organiser: delete, insert, replace, extract and move, checked with pdftotext and qpdf;
// annotations and links travel with their pages.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QJsonArray>

using namespace etest;

namespace {

class EngineOrganizerTest : public EngineTest {
protected:
    QString AnnotatedSource() { return MakeAnnotatedPdf("source.pdf"); }

    // Saves the document, has qpdf check the written file, then reads every page's text back from
    // it and joins the texts with single spaces. A page order thus compares as one string, such as
    // "T1 T3 T4", and what is tested is the saved file rather than the state in memory. This
    // relies on page texts without spaces. Calls that give no name reuse check.pdf.
    QString Texts(IPdfEngineDocument* doc, const QString& name = "check.pdf")
    {
        const QString out = Path(name);
        EXPECT_EQ(Save(doc, out), 1);
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
        return PageTexts(out).join(' ');
    }
};

TEST_F(EngineOrganizerTest, DeleteInsertReplaceAndExtract)
{
    const QString path = MakePdf("t.pdf", {"T1", "T2", "T3", "T4"});
    const QString other = MakePdf("o.pdf", {"O1", "O2"});
    DocPtr doc = Open(path);
    DocPtr src = Open(other);
    ASSERT_TRUE(doc && src);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());

    // Held from before the first change, so that its index can be followed from 2 to 1 and then to
    // 3. It is a raw pointer and needs the Release at the end.
    IPdfEnginePage* t3 = doc->GetPage(2);
    ASSERT_TRUE(t3);
    EXPECT_EQ(org->DeletePages(1, 1), 1);
    EXPECT_EQ(Texts(doc.get()), "T1 T3 T4");
    EXPECT_EQ(t3->GetIndex(), 1); // the page object follows its page

    // Refused ranges leave the document as it was.
    EXPECT_EQ(org->DeletePages(2, 2), 0);
    // Three pages are left: the call above starts on the last one, index 2, but asks for two. Here
    // the start is negative, and next the count is zero.
    EXPECT_EQ(org->DeletePages(-1, 1), 0);
    EXPECT_EQ(org->DeletePages(0, 0), 0);
    EXPECT_EQ(org->DeletePages(0, 3), 0); // every page: a document keeps one
    EXPECT_EQ(Texts(doc.get()), "T1 T3 T4");
    // The list gives the order of insertion, not just a choice of pages: {1, 0} puts O2 before O1.
    const int list[] = {1, 0};
    // Position 4 lies past the end of three pages. A position equal to the page count is accepted
    // and appends, as the copies from the document itself show further down.
    EXPECT_EQ(org->InsertPages(4, src.get(), list, 2), 0);
    // The source has two pages, so index 2 names none of them.
    const int bad[] = {2};
    EXPECT_EQ(org->InsertPages(0, src.get(), bad, 1), 0);
    EXPECT_EQ(doc->GetPageCount(), 3);

    EXPECT_EQ(org->InsertPages(1, src.get(), list, 2), 1);
    EXPECT_EQ(Texts(doc.get()), "T1 O2 O1 T3 T4");
    EXPECT_EQ(t3->GetIndex(), 3);

    const int one[] = {0};
    // Taken before the replace, and kept by its own reference, so the object can still be asked
    // about its page after that page has gone.
    IPdfEnginePage* o2 = doc->GetPage(1);
    // Two pages from index 1, O2 and O1, give way to one new copy of O1, so five pages become
    // four.
    EXPECT_EQ(org->ReplacePages(1, 2, src.get(), one, 1), 1);
    EXPECT_EQ(Texts(doc.get()), "T1 O1 T3 T4");
    EXPECT_EQ(o2->GetIndex(), -1); // replaced pages are gone
    EXPECT_EQ(o2->IsLoaded(), 0);

    // Copies from the document itself.
    const int self[] = {0, 0};
    // The source is also the target, and the same page is listed twice; an insert accepts both,
    // while a move refuses a repeated index. Position 4 is the page count, so both copies of T1 go
    // last.
    EXPECT_EQ(org->InsertPages(4, doc.get(), self, 2), 1);
    EXPECT_EQ(Texts(doc.get()), "T1 O1 T3 T4 T1 T1");

    DocPtr target(PDSDK_NewDocument());
    ASSERT_EQ(target->CreateNew(100, 100, 0), 1);
    const int pick[] = {3, 2};
    // Extraction copies in list order: indexes 3 and 2 give T4 and then T3, and the document
    // itself still has its six pages.
    EXPECT_EQ(org->ExtractPages(pick, 2, target.get()), 1);
    EXPECT_EQ(Texts(target.get(), "extract.pdf"), "T4 T3");
    EXPECT_EQ(doc->GetPageCount(), 6);
    t3->Release();
    o2->Release();
}

TEST_F(EngineOrganizerTest, MovePagesAnyListAnyDirection)
{
    const QString path = MakePdf("m.pdf", {"P1", "P2", "P3", "P4", "P5", "P6"});
    struct Case {
        // A gap in the order before the move, from 0 to the page count. With 4 and {0, 1} the gap
        // is the one before P5, so P1 and P2 land between P4 and P5, not at index 4 of the result.
        int destination;
        // Pages land in the order listed: {5, 0, 2} at gap 3 puts P6 P1 P3 before P4. The gap may
        // touch pages being moved, as {1, 2} at 2 does, which succeeds and changes nothing.
        std::vector<int> list;
        // Zero for a repeated index, an index or destination out of range, and an empty list; the
        // order must then stay as it was.
        int ok;
        QString order;
    } cases[] = {
        {4, {0, 1}, 1, "P3 P4 P1 P2 P5 P6"}, {0, {4, 5}, 1, "P5 P6 P1 P2 P3 P4"},
        {6, {0}, 1, "P2 P3 P4 P5 P6 P1"},    {3, {5, 0, 2}, 1, "P2 P6 P1 P3 P4 P5"},
        {2, {1, 2}, 1, "P1 P2 P3 P4 P5 P6"}, {1, {3, 1}, 1, "P1 P4 P2 P3 P5 P6"},
        {1, {1, 1}, 0, "P1 P2 P3 P4 P5 P6"}, {1, {6}, 0, "P1 P2 P3 P4 P5 P6"},
        {7, {0}, 0, "P1 P2 P3 P4 P5 P6"},    {0, {}, 0, "P1 P2 P3 P4 P5 P6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        // Opened afresh for each case, since the destinations and expected orders all start from
        // P1 to P6.
        DocPtr doc = Open(path);
        Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
        Ptr<IPdfEnginePage> first(doc->GetPage(0));
        const QString firstText = "P1";
        EXPECT_EQ(org->MovePages(c.destination, c.list.data(), int(c.list.size())), c.ok);
        const QString order = Texts(doc.get());
        EXPECT_EQ(order, c.order);
        // The first page's object still names page "P1" wherever it went.
        EXPECT_EQ(order.split(' ').indexOf(firstText), first->GetIndex());
    }
}

TEST_F(EngineOrganizerTest, InsertedPagesKeepAnnotationsLinksAndPopups)
{
    const QString source = AnnotatedSource();
    const QString path = MakePdf("t.pdf", {"T1", "T2"});
    DocPtr doc = Open(path);
    DocPtr src = Open(source);
    ASSERT_TRUE(doc && src);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    // S3 goes in ahead of S1, and S2 stays behind. In the output S3 is therefore pages[1] and S1
    // is pages[2].
    const int list[] = {2, 0};
    ASSERT_EQ(org->InsertPages(1, src.get(), list, 2), 1);
    const QString out = Path("out.pdf");
    ASSERT_EQ(Save(doc.get(), out), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    EXPECT_EQ(PageTexts(out).join(' '), "T1 S3 S1 T2");

    const QpdfView view = ReadWithQpdf(out);
    ASSERT_EQ(view.pages.size(), 4);
    // Only the four real pages exist: the source's page tree was not dragged along.
    int pageObjects = 0;
    // Walks every object in the file, not just the page tree, so a source page dragged in through
    // a reference would be counted even though no page list shows it.
    for (const QString& key : view.objects.keys())
        pageObjects +=
            view.objects.value(key).toObject().value("value").toObject().value("/Type").toString() == "/Page";
    EXPECT_EQ(pageObjects, 4);

    const QJsonObject s1 = view.Object(view.pages[2]);
    const QJsonArray annots = s1.value("/Annots").toArray();
    ASSERT_EQ(annots.size(), 4);
    QString popupRef, textRef;
    for (const QJsonValue& ref : annots) {
        const QJsonObject a = view.Object(ref.toString());
        // References come as strings, so equality means that the annotation names the copied page
        // as its own.
        EXPECT_EQ(a.value("/P").toString(), view.pages[2]);
        const QString subtype = a.value("/Subtype").toString();
        if (subtype == "/Link" && a.contains("/Dest")) {
            EXPECT_EQ(a.value("/Dest").toArray().at(0).toString(), view.pages[1]) << "link to S3 must follow it";
        }
        if (subtype == "/Link" && a.contains("/A")) {
            EXPECT_EQ(a.value("/A").toObject().value("/URI").toString(), "u:https://example.org/");
        }
        if (subtype == "/Text") {
            textRef = ref.toString();
            popupRef = a.value("/Popup").toString();
        }
    }
    // Without this check, a missing note would leave both strings empty, and the comparison below
    // might pass on nothing.
    ASSERT_FALSE(popupRef.isEmpty());
    EXPECT_EQ(view.Object(popupRef).value("/Parent").toString(), textRef);
    // The link from S3 back to S1 points to a page that comes later in the list, so links must
    // resolve whichever page is copied first.
    const QJsonArray backLinks = view.Object(view.pages[1]).value("/Annots").toArray();
    ASSERT_EQ(backLinks.size(), 1);
    EXPECT_EQ(view.Object(backLinks[0].toString()).value("/Dest").toArray().at(0).toString(), view.pages[2]);

    // The source document is untouched by the copy.
    EXPECT_EQ(src->IsDirty(), 0);
}

TEST_F(EngineOrganizerTest, LinksToPagesLeftBehindAreDropped)
{
    DocPtr src = Open(AnnotatedSource());
    DocPtr doc(PDSDK_NewDocument());
    ASSERT_EQ(doc->CreateNew(100, 100, 0), 1);
    Ptr<IPdfEnginePageOrganizer> org(src->GetPageOrganizer());
    const int list[] = {0};
    ASSERT_EQ(org->ExtractPages(list, 1, doc.get()), 1);
    const QString out = Path("one.pdf");
    ASSERT_EQ(Save(doc.get(), out), 1);
    const QpdfView view = ReadWithQpdf(out);
    ASSERT_EQ(view.pages.size(), 1);
    const QJsonArray annots = view.Object(view.pages[0]).value("/Annots").toArray();
    // One fewer than the four S1 has when S3 is copied with it: the link to S3 is gone.
    EXPECT_EQ(annots.size(), 3); // the web link, the note and its pop-up
    for (const QJsonValue& ref : annots)
        EXPECT_FALSE(view.Object(ref.toString()).contains("/Dest"));
}

TEST_F(EngineOrganizerTest, RotationAndBoxesAreValidated)
{
    DocPtr doc = Open(MakePdf("r.pdf", {"A", "B"}));
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    EXPECT_EQ(org->SetRotation(2, 1), 0);
    // Rotation counts quarter turns and wraps at four, so 6 is stored as 2.
    EXPECT_EQ(org->SetRotation(1, 6), 1);
    Ptr<IPdfEnginePage> page(doc->GetPage(1));
    EXPECT_EQ(page->GetRotation(), 2);
    // Refused in turn: an empty box, one whose left edge 50 lies beyond its right edge 40, and one
    // with an edge that is not a number.
    EXPECT_EQ(org->SetCropBox(1, {0, 0, 0, 0}), 0);
    EXPECT_EQ(org->SetCropBox(1, {50, 60, 40, 100}), 0);
    EXPECT_EQ(org->SetCropBox(1, {0, 0, NAN, 10}), 0);
    EXPECT_EQ(org->SetCropBox(1, {300, 400, 500, 600}), 0); // outside the 200 x 300 media box
    EXPECT_EQ(org->SetCropBox(1, {10, 10, 110, 210}), 1);
    EXPECT_EQ(org->SetFirstBox(1, {0, 0, 150, 250}), 1);
    const PdfRectF media = page->GetMediaBox();
    EXPECT_FLOAT_EQ(media.right, 150);
    // The crop box set before still fits inside the smaller media box and is kept.
    EXPECT_FLOAT_EQ(page->GetCropBox().right, 110);
}

} // namespace

// A page tree whose first branch names no valid parent: pages can be added to the second branch,
// but adding to the first or taking a page out of it cannot finish, and the library has then done
// part of it. A replace whose insert or delete fails leaves the document as it was.
TEST_F(EngineOrganizerTest, ReplaceWhoseDeleteFailsLeavesTheDocumentAsItWas)
{
    const QByteArray resources = " /Resources << /Font << /F1 13 0 R >> >> ";
    // Objects are numbered from 1 in list order, and the references depend on it: the branches are
    // 3 and 4, the pages 5 to 8, their contents 9 to 12 and the font 13. An object added in the
    // middle shifts all that follow. Each /Length counts the 33 bytes of its stream, so a longer
    // text needs a new value.
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 200 300] >>",
        "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 /Parent 99 >>",
        "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 /Parent 2 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 9 0 R" + resources + ">>",
        "<< /Type /Page /Parent 3 0 R /Contents 10 0 R" + resources + ">>",
        "<< /Type /Page /Parent 4 0 R /Contents 11 0 R" + resources + ">>",
        "<< /Type /Page /Parent 4 0 R /Contents 12 0 R" + resources + ">>",
        "<< /Length 33 >>\nstream\nBT /F1 24 Tf 20 250 Td (T1) Tj ET\nendstream",
        "<< /Length 33 >>\nstream\nBT /F1 24 Tf 20 250 Td (T2) Tj ET\nendstream",
        "<< /Length 33 >>\nstream\nBT /F1 24 Tf 20 250 Td (T3) Tj ET\nendstream",
        "<< /Length 33 >>\nstream\nBT /F1 24 Tf 20 250 Td (T4) Tj ET\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    {
        // The block closes the file, so its bytes are written out before the engine opens it.
        QFile file(Path("branches.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    }
    AllowMessages("not a dict"); // the failing delete's own report
    DocPtr doc = Open(Path("branches.pdf"));
    DocPtr src = Open(MakePdf("o.pdf", {"O1", "O2"}));
    ASSERT_TRUE(doc && src);
    ASSERT_EQ(doc->GetPageCount(), 4);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    const int both[] = {0, 1};
    const struct {
        int index;
        int oldCount;
    } failing[] = {{0, 1}, {0, 2}, {1, 1}}; // new pages land in the first branch, or old ones leave it
    // All the cases run on one document, so anything a failed replace left behind would also upset
    // the cases after it and the final replace.
    for (const auto& c : failing) {
        EXPECT_EQ(org->ReplacePages(c.index, c.oldCount, src.get(), both, 2), 0) << c.index << "+" << c.oldCount;
        EXPECT_EQ(doc->GetPageCount(), 4) << c.index << "+" << c.oldCount;
        EXPECT_EQ(Texts(doc.get()), "T1 T2 T3 T4") << c.index << "+" << c.oldCount;
    }
    // The second branch is sound: the same replace there goes through.
    EXPECT_EQ(org->ReplacePages(2, 2, src.get(), both, 2), 1);
    EXPECT_EQ(Texts(doc.get()), "T1 T2 O1 O2");
}
