// Cropping pages: the crop boxes qpdf reads back after a save, the margins a cropped page reports,
// refused margins, one undo step for all pages, and an open page view following the crop.
#include "tests/document/DocTestSupport.h"

#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "pages/PageCrop.h"
#include "tests/common/PdfTargets.h"
#include "tests/common/RealCorpus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

class PageCrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf())
            GTEST_SKIP() << "qpdf is needed to make and read the fixtures";
        path = dir.filePath("letter.pdf");
        MakeSizedPdf(path, 10, 612, 792);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<ScriptedPrompts>(std::make_shared<ScriptedPrompts::Record>()));
        ASSERT_TRUE(doc->OnOpenDocument(path));
    }

    QStringList SavedCropBoxes()
    {
        EXPECT_EQ(doc->Save(), 1);
        EXPECT_TRUE(QpdfCheckOk(path));
        return QpdfPageBoxes(path, "/CropBox");
    }

    CropMargins MarginsOf(int index)
    {
        IPdfEnginePage* page = doc->GetEngineDocument()->GetPage(index);
        const CropMargins m = MarginsOfPage(page);
        if (page)
            page->Release();
        return m;
    }

    QTemporaryDir dir;
    QString path;
    TestApp app;
    std::unique_ptr<CVorelPDFDoc> doc;
};

const QString kHalfInch = "36 36 576 756";

QStringList Expected(std::initializer_list<int> croppedPages, const QString& box)
{
    QStringList boxes(10, QString());
    for (int p : croppedPages)
        boxes[p] = box;
    return boxes;
}

TEST_F(PageCrop, HalfInchOnListedPagesOnlyAndOneUndoStep)
{
    const CropMargins half{36, 36, 36, 36};
    ASSERT_EQ(CropPages(doc.get(), {6, 7, 8, 9}, half), 4);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(SavedCropBoxes(), Expected({6, 7, 8, 9}, kHalfInch));

    // Cropping again with the margins the page reports keeps the box (taken from the media box).
    const CropMargins again = MarginsOf(7);
    EXPECT_FLOAT_EQ(again.left, 36);
    EXPECT_FLOAT_EQ(again.top, 36);
    ASSERT_EQ(CropPages(doc.get(), {6, 7, 8, 9}, again), 4);
    EXPECT_EQ(SavedCropBoxes(), Expected({6, 7, 8, 9}, kHalfInch));

    // Undo takes back the second crop, then the first: the pages' own boxes return.
    CUndoManager* undo = doc->GetUndoManager();
    undo->Undo();
    undo->Undo();
    const QStringList restored = SavedCropBoxes();
    for (int p = 6; p < 10; ++p)
        EXPECT_NE(restored[p], kHalfInch) << "page " << p + 1;
    undo->Redo();
    EXPECT_EQ(SavedCropBoxes(), Expected({6, 7, 8, 9}, kHalfInch));
}

TEST_F(PageCrop, UnevenMarginsAndARotatedPageReportTheirMargins)
{
    ASSERT_EQ(doc->RotatePage(2, 1), 1);
    const CropMargins m{10, 20, 30, 40}; // left right top bottom
    ASSERT_EQ(CropPages(doc.get(), {2}, m), 1);
    EXPECT_EQ(SavedCropBoxes(), Expected({2}, "10 40 592 762"));
    const CropMargins back = MarginsOf(2);
    EXPECT_FLOAT_EQ(back.left, 10);
    EXPECT_FLOAT_EQ(back.right, 20);
    EXPECT_FLOAT_EQ(back.top, 30);
    EXPECT_FLOAT_EQ(back.bottom, 40);
    // An uncropped page reports no margins.
    const CropMargins none = MarginsOf(0);
    EXPECT_EQ(none.left + none.right + none.top + none.bottom, 0);
}

TEST_F(PageCrop, MarginsThatLeaveNoPageOrPagesOutsideChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        CropMargins margins;
        PageList pages;
    } cases[] = {
        {"negative", {-1, 0, 0, 0}, {0}},
        {"wider than the page", {300, 312, 0, 0}, {0}},
        {"just under one point left", {305.6f, 305.5f, 0, 0}, {0}},
        {"taller than the page", {0, 0, 400, 400}, {0}},
        {"not a number", {nan, 0, 0, 0}, {0}},
        {"infinite", {0, 0, inf, 0}, {0}},
        {"pages outside the document", {36, 36, 36, 36}, {-1, 10, 99}},
        {"no pages", {36, 36, 36, 36}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CropPages(doc.get(), c.pages, c.margins), 0);
        EXPECT_FALSE(doc->GetUndoManager()->CanUndo());
        EXPECT_FALSE(doc->IsModified());
    }
    // Exactly one point left is still a page.
    EXPECT_EQ(CropPages(doc.get(), {0, 42}, CropMargins{305.5f, 305.5f, 0, 0}), 1);
    EXPECT_EQ(SavedCropBoxes()[0], "305.5 0 306.5 792");
}

// An open page view follows the crop: the page gets the cropped mark beside its other flags and is
// laid out narrower.
TEST_F(PageCrop, TheOpenViewMarksTheCroppedPageAndLaysItOutNarrower)
{
    CVorelPDFView host(doc.get());
    host.resize(800, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.OnInitialUpdate();
    CBrxEdt_PDFView* view = host.GetPDFView();
    ASSERT_NE(view, nullptr);
    CBrxEdtPage* first = doc->GetPage(0);
    CBrxEdtPage* second = doc->GetPage(1);
    ASSERT_TRUE(first && second);
    second->SetFlags(0x1);
    float widthBefore = 0, height = 0;
    second->GetSize(&widthBefore, &height);
    ASSERT_EQ(CropPages(doc.get(), {1}, CropMargins{10, 20, 0, 0}), 1);
    EXPECT_EQ(second->GetFlags(), 0x1 | kPageFlagCropped) << "the crop adds its bit and keeps the others";
    EXPECT_EQ(first->GetFlags() & kPageFlagCropped, 0);
    float widthAfter = 0;
    second->GetSize(&widthAfter, &height);
    EXPECT_FLOAT_EQ(widthAfter, widthBefore - 30);
    CRect before, after;
    view->GetViewer()->GetPageRect(0, &before, 0);
    view->GetViewer()->GetPageRect(1, &after, 0);
    EXPECT_LT(after.Width(), before.Width()) << "the view lays the cropped page out narrower";
}

} // namespace

// A crop of a real form's page and its undo change the page's boxes in place: its widgets stay
// the form's own (a radio group keeps its buttons), every outline entry and link keeps its page.
TEST_F(PageCrop, UndoOfACropOnARealFormKeepsItsFieldsAndTargets)
{
    const vtest::RealFile real = vtest::RealCorpusFile("own-sources/form-pdftex.pdf");
    ASSERT_FALSE(real.path.isEmpty());
    const QString form = dir.filePath("form.pdf");
    ASSERT_TRUE(QFile::copy(real.path, form));
    const std::string original = vtest::PdfTargets(form).join('|').toStdString();
    ASSERT_NE(original.find("field contact="), std::string::npos) << original;

    CVorelPDFDoc formDoc;
    ASSERT_TRUE(formDoc.OnOpenDocument(form));
    ASSERT_EQ(CropPages(&formDoc, {1}, CropMargins{20, 20, 20, 20}), 1);
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_EQ(vtest::PdfTargets(form).join('|').toStdString(), original);
    EXPECT_NE(QpdfPageBoxes(form, "/CropBox")[1], QString());
    formDoc.GetUndoManager()->Undo(); // after the save
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(form));
    EXPECT_EQ(vtest::PdfTargets(form).join('|').toStdString(), original);
    EXPECT_EQ(QpdfPageBoxes(form, "/CropBox")[1], QString());
    formDoc.GetUndoManager()->Redo();
    ASSERT_EQ(formDoc.Save(), 1);
    EXPECT_EQ(vtest::PdfTargets(form).join('|').toStdString(), original);
    EXPECT_NE(QpdfPageBoxes(form, "/CropBox")[1], QString());
}
