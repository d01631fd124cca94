// Page-handler clones: a page captured, changed or deleted, and written back exactly.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QJsonArray>

using namespace etest;

namespace {

// Captures a page with PDSDK_ClonePageHandler, changes or deletes it, and writes the capture back
// with PDSDK_CopyPageHandler, as undo and redo do. The clone must be taken while the page is still
// in its document, and the copy needs a page that is still there as its target. ClonePtr destroys
// each clone at the end of its scope. Results are checked on the open page and in saved files read
// through qpdf.
struct CloneDeleter {
    void operator()(PdfPageHandlerClone* c) const { PDSDK_DestroyPageHandlerClone(c); }
};
using ClonePtr = std::unique_ptr<PdfPageHandlerClone, CloneDeleter>;

class EngineCloneTest : public EngineTest {
protected:
    // Each call also overwrites m_texts with the saved file's page texts, so a test must look at
    // them before it saves again. A failed save or check is recorded without stopping the test.
    QpdfView SaveAndRead(IPdfEngineDocument* doc, const QString& name)
    {
        const QString out = Path(name);
        EXPECT_EQ(Save(doc, out), 1);
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
        m_texts = PageTexts(out).join(' ');
        return ReadWithQpdf(out);
    }
    QString m_texts;
};

// What an undo of a deletion does: blank 1 x 1 pages inserted, then the clones written into them.
TEST_F(EngineCloneTest, DeletedPageComesBackWithAnnotationsAndLinks)
{
    DocPtr doc = Open(MakeAnnotatedPdf("a.pdf"));
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ClonePtr clone(PDSDK_ClonePageHandler(page->GetHandle()));
    ASSERT_TRUE(clone);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    ASSERT_EQ(org->DeletePages(0, 1), 1);
    EXPECT_EQ(page->GetIndex(), -1);
    EXPECT_EQ(PDSDK_ClonePageHandler(page->GetHandle()), nullptr); // a deleted page cannot be cloned
    // 0 means refused: the deleted page cannot take its own clone back, so the undo needs a new
    // page to write into.
    EXPECT_EQ(PDSDK_CopyPageHandler(page->GetHandle(), clone.get()), 0);

    DocPtr scratch(PDSDK_NewDocument());
    ASSERT_EQ(scratch->CreateNew(1, 1, 1), 1);
    const int first[] = {0};
    ASSERT_EQ(org->InsertPages(0, scratch.get(), first, 1), 1);
    Ptr<IPdfEnginePage> blank(doc->GetPage(0));
    EXPECT_FLOAT_EQ(blank->GetWidth(), 1);
    ASSERT_EQ(PDSDK_CopyPageHandler(blank->GetHandle(), clone.get()), 1);
    EXPECT_FLOAT_EQ(blank->GetWidth(), 200);
    EXPECT_FLOAT_EQ(blank->GetHeight(), 300);

    const QpdfView view = SaveAndRead(doc.get(), "restored.pdf");
    EXPECT_EQ(m_texts, "S1 S2 S3");
    ASSERT_EQ(view.pages.size(), 3);
    const QJsonArray annots = view.Object(view.pages[0]).value("/Annots").toArray();
    ASSERT_EQ(annots.size(), 4);
    int links = 0;
    for (const QJsonValue& ref : annots) {
        const QJsonObject a = view.Object(ref.toString());
        // The back reference must name the page the annotations now sit on, which is the inserted
        // one.
        EXPECT_EQ(a.value("/P").toString(), view.pages[0]);
        if (a.contains("/Dest")) {
            ++links;
            EXPECT_EQ(a.value("/Dest").toArray().at(0).toString(), view.pages[2]) << "the link to S3 survives";
        }
    }
    // Without this count the loop would pass with the link lost, since it checks a target only
    // where /Dest is present.
    EXPECT_EQ(links, 1);
}

TEST_F(EngineCloneTest, RotationCropAndContentAreRestoredInPlace)
{
    DocPtr doc = Open(MakePdf("p.pdf", {"Before", "Other"}));
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    const PdfPageHandle handle = page->GetHandle();
    ClonePtr before(PDSDK_ClonePageHandler(handle));
    ASSERT_TRUE(before);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    ASSERT_EQ(org->SetRotation(0, 1), 1);
    ASSERT_EQ(org->SetCropBox(0, {0, 0, 100, 100}), 1);
    // Taken after the rotation and crop but before the content is replaced, so it holds rotation 1
    // and a crop top of 100 for the redo at the end.
    ClonePtr after(PDSDK_ClonePageHandler(handle));

    // Replace the content by another page's (what a page replacement does to the page).
    DocPtr other = Open(MakePdf("o.pdf", {"Replaced"}));
    // The temporary page pointer is released at the end of this statement; the clone is used after
    // that.
    ClonePtr replaced(PDSDK_ClonePageHandler(Ptr<IPdfEnginePage>(other->GetPage(0))->GetHandle()));
    ASSERT_EQ(PDSDK_CopyPageHandler(handle, replaced.get()), 1);
    SaveAndRead(doc.get(), "replaced.pdf");
    EXPECT_EQ(m_texts, "Replaced Other");

    ASSERT_EQ(PDSDK_CopyPageHandler(handle, before.get()), 1);
    EXPECT_EQ(page->GetRotation(), 0);
    EXPECT_FLOAT_EQ(page->GetCropBox().top, 300);
    EXPECT_EQ(doc->FindPageByHandle(handle), page.get()); // same page object, same identity
    EXPECT_EQ(page->GetIndex(), 0);
    SaveAndRead(doc.get(), "undone.pdf");
    EXPECT_EQ(m_texts, "Before Other");

    ASSERT_EQ(PDSDK_CopyPageHandler(handle, after.get()), 1);
    EXPECT_EQ(page->GetRotation(), 1);
    EXPECT_FLOAT_EQ(page->GetCropBox().top, 100);
}

} // namespace
