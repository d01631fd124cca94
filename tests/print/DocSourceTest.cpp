// The document source: opening by path with one password retry, the page cache, the print right.
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"
#include "print/PrintDocSource.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DocSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        plain = dir.filePath("plain.pdf");
        vtest::WritePagesPdf(plain, {QSize(612, 792), QSize(842, 595), QSize(200, 300)});
    }
    QString Encrypted(const QString& name, const QString& user, const QStringList& restrictions)
    {
        const QString out = dir.filePath(name);
        if (!vtest::EncryptPdf(plain, out, user, "owner-pw", 256, restrictions))
            return {};
        return out;
    }
    QTemporaryDir dir;
    QString plain;
};

TEST_F(DocSource, OpensWithOneRetryOfTheGivenPassword)
{
    if (!vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "qpdf makes the encrypted fixture";
    const QString locked = Encrypted("locked.pdf", "user-pw", {});
    ASSERT_FALSE(locked.isEmpty());
    CPrintDocSource source;
    EXPECT_EQ(source.Open(locked, "wrong"), 0);
    EXPECT_EQ(source.GetDocument(), nullptr);
    EXPECT_EQ(source.Open(locked, ""), 0);
    EXPECT_EQ(source.Open(locked, "user-pw"), 1);
    EXPECT_EQ(source.GetPageCount(), 3);
    EXPECT_FLOAT_EQ(source.GetPageWidth(1), 842);
    EXPECT_FLOAT_EQ(source.GetPageHeight(2), 300);
    EXPECT_EQ(source.GetPageWidth(-1), 0);
    EXPECT_EQ(source.GetPageWidth(3), 0);
    EXPECT_EQ(source.GetPaperSize(0), -1);
    source.Reset();
    EXPECT_EQ(source.GetPaperSize(0), 9); // nothing open
    EXPECT_EQ(source.Open(dir.filePath("missing.pdf"), ""), 0);
    EXPECT_EQ(source.Open("", ""), 0);
}

TEST_F(DocSource, PrintRightCountsOwnerAccess)
{
    if (!vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "qpdf makes the encrypted fixture";
    const QString noPrint = Encrypted("noprint.pdf", "", {"--print=none"});
    ASSERT_FALSE(noPrint.isEmpty());
    CPrintDocSource source;
    EXPECT_EQ(source.CanPrint(), 1); // nothing open
    ASSERT_EQ(source.Open(noPrint, ""), 1);
    EXPECT_EQ(source.CanPrint(), 0);
    // The owner password, given when the file asks for one, grants owner access and so the right.
    CPrintDocSource owner;
    const QString both = Encrypted("both.pdf", "user-pw", {"--print=none"});
    ASSERT_EQ(owner.Open(both, "owner-pw"), 1);
    EXPECT_EQ(owner.CanPrint(), 1);
    CPrintDocSource user;
    ASSERT_EQ(user.Open(both, "user-pw"), 1);
    EXPECT_EQ(user.CanPrint(), 0);
}

TEST_F(DocSource, PagesLoadOnceAndStayGoneAfterRelease)
{
    CPrintDocSource source;
    ASSERT_EQ(source.Open(plain, ""), 1);
    IPdfEnginePage* page = source.GetPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(source.GetPage(1), page);
    EXPECT_EQ(source.GetPageRotation(1), 0);
    source.ReleasePage(1);
    EXPECT_EQ(source.GetPage(1), nullptr);
    EXPECT_NE(source.GetPage(0), nullptr);
    source.RebuildPageCache();
    EXPECT_NE(source.GetPage(1), nullptr);
    EXPECT_EQ(source.GetPage(-1), nullptr);
    EXPECT_EQ(source.GetPage(3), nullptr);
    source.ClearPageCache();
    EXPECT_EQ(source.GetPage(0), nullptr);
}

TEST_F(DocSource, AttachedDocumentStaysItsOwners)
{
    EngineDocumentRef doc(PDSDK_NewDocument());
    ASSERT_EQ(doc->Load(plain, 0), kPdfLoadOk);
    {
        CPrintDocSource source;
        source.SetPath(plain);
        ASSERT_EQ(source.Attach(doc.get()), 1);
        EXPECT_EQ(source.GetPath(), plain);
        EXPECT_NE(source.GetPage(0), nullptr);
    }
    // The source is gone; the document is still open and whole.
    EXPECT_EQ(doc->IsLoaded(), 1);
    EXPECT_EQ(doc->GetPageCount(), 3);
    EngineRef<IPdfEnginePage> page(doc->GetPage(2));
    EXPECT_EQ(page->GetWidth(), 200);

    EngineDocumentRef empty(PDSDK_NewDocument());
    CPrintDocSource source;
    EXPECT_EQ(source.Attach(empty.get()), 0); // nothing loaded: no pages
    EXPECT_EQ(source.Attach(nullptr), 0);
}

// A tree longer than the open checks before it shows the count (5,000 pages, 4801-4900 in an
// object stream that cannot be read) is checked whole before a print counts its pages, whether the
// print opens the file or takes the open document: the count and the page at each number are those
// the print dialog offers, and no page shifts under the print as it reads them.
TEST_F(DocSource, ALongTreeIsCheckedWholeBeforeItsPagesAreCounted)
{
    const QString path = vtest::Fixture("docview/very-long-broken-late.pdf");
    const auto text = [](IPdfEnginePage* page) {
        EngineRef<IPdfEngineTextPage> read(page ? page->GetTextPage() : nullptr);
        if (!read)
            return QString();
        read->Prepare();
        return read->GetText(0, read->GetCharCount()).trimmed();
    };
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "opened");
        EngineDocumentRef doc(PDSDK_NewDocument());
        CPrintDocSource source;
        if (attached) {
            ASSERT_EQ(doc->Load(path, 0), kPdfLoadOk);
            ASSERT_EQ(source.Attach(doc.get()), 1);
        } else {
            ASSERT_EQ(source.Open(path, ""), 1);
        }
        ASSERT_EQ(source.GetPageCount(), 4900);
        EXPECT_EQ(text(source.GetPage(4799)), "P4800");
        EXPECT_EQ(text(source.GetPage(4800)), "P4901");
        EXPECT_EQ(text(source.GetPage(4899)), "P5000");
    }
}

} // namespace
