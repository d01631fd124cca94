// Opening documents: status codes, passwords, owner access and permissions, checked against
// files made and read by qpdf.

#include "engine/PdfPermissions.h"
#include "engine/QpdfSecurity.h"
#include "engine/mupdf/MuListDisposal.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <malloc.h>
#include <vector>

using namespace etest;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class EngineDocumentTest : public EngineTest {
protected:
    // The sample encrypted with qpdf: user "user", owner "owner", no printing, no modifying.
    QString Encrypted(const QString& bits)
    {
        const QString plain = MakePdf(QStringLiteral("plain.pdf"), {QStringLiteral("Secret page")});
        const QString out = Path(QStringLiteral("enc%1.pdf").arg(bits));
        const auto r =
            vtest::RunTool(QStringLiteral("qpdf"),
                           {QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"), QStringLiteral("user"),
                            QStringLiteral("owner"), bits, QStringLiteral("--print=none"),
                            QStringLiteral("--modify=none"), QStringLiteral("--"), plain, out});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return out;
    }
};

TEST_F(EngineDocumentTest, LoadReportsFileAndFormatErrors)
{
    WriteFile(Path("empty.pdf"), {});
    WriteFile(Path("text.pdf"), "This is not a PDF at all, just some words.\n");
    WriteFile(Path("header-only.pdf"), "%PDF-1.4\n%%EOF\n");
    struct Case {
        QString path;
        int status;
    } cases[] = {
        {Path("missing.pdf"), kPdfLoadFileError}, {Path(""), kPdfLoadFileError}, // the folder itself
        {QString(), kPdfLoadFileError},           {Path("empty.pdf"), kPdfLoadFormatError},
        {Path("text.pdf"), kPdfLoadFormatError},  {Path("header-only.pdf"), kPdfLoadFormatError},
    };
    AllowMessages(); // the parser complains loudly about these files
    for (const Case& c : cases) {
        DocPtr doc(PDSDK_NewDocument());
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Load(c.path, 0), c.status) << c.path.toStdString();
        EXPECT_FALSE(doc->IsLoaded());
        EXPECT_EQ(doc->GetPageCount(), 0);
        EXPECT_EQ(doc->GetPage(0), nullptr);
    }
}

TEST_F(EngineDocumentTest, PlainFileOpensWithOwnerAccessAndAllPermissions)
{
    const QString path = MakePdf("two.pdf", {"One", "Two"});
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->IsEncrypted(), 0);
    EXPECT_EQ(doc->IsOwnerAccess(), 1);
    EXPECT_EQ(doc->GetPermissions(), -1);
    EXPECT_EQ(doc->GetPath(), path);
    int alg = -1;
    EXPECT_EQ(doc->GetSecurityInfo(&alg, nullptr, nullptr), 0);
    EXPECT_EQ(alg, kPdfSecurityNone);
}

TEST_F(EngineDocumentTest, PasswordsDecideStatusAndOwnerAccess)
{
    struct Case {
        QString bits;
        int algorithm;
    } files[] = {{"128", kPdfRc4_128}, {"256", kPdfAes256}};
    for (const Case& f : files) {
        const QString path = Encrypted(f.bits);
        struct Try {
            QByteArray password;
            int status;
            int owner;
        } tries[] = {{"", kPdfLoadPassword, 0},
                     {"wrong", kPdfLoadPassword, 0},
                     {"user", kPdfLoadOk, 0},
                     {"owner", kPdfLoadOk, 1}};
        for (const Try& t : tries) {
            SCOPED_TRACE(f.bits.toStdString() + " / " + t.password.toStdString());
            int status = -1;
            DocPtr doc = Open(path, t.password, &status);
            EXPECT_EQ(status, t.status);
            if (!doc)
                continue;
            EXPECT_EQ(doc->IsEncrypted(), 1);
            EXPECT_EQ(doc->IsOwnerAccess(), t.owner);
            int alg = 0;
            doc->GetSecurityInfo(&alg, nullptr, nullptr);
            EXPECT_EQ(alg, f.algorithm);
            // qpdf wrote P with print and modify bits cleared.
            const int p = doc->GetPermissions();
            EXPECT_EQ(p & 0x4, 0);
            EXPECT_EQ(p & 0x8, 0);
            EXPECT_NE(p & 0x10, 0);
            // Decrypted content renders: the text is really there.
            Ptr<IPdfEnginePage> page(doc->GetPage(0));
            ASSERT_TRUE(page);
            EXPECT_GT(page->GetWidth(), 0);
        }
    }
}

TEST_F(EngineDocumentTest, OwnerPasswordAfterUserOpenGrantsAccessAndWrongOnesKeepTheFileReadable)
{
    const QString path = Encrypted("256");
    DocPtr doc = Open(path, "user");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->IsOwnerAccess(), 0);
    EXPECT_EQ(doc->Authenticate("nope", 4, 1), 0);
    EXPECT_EQ(doc->Authenticate("user", 4, 1), 0); // the user password is not the owner's
    EXPECT_EQ(doc->IsOwnerAccess(), 0);
    // After refused tries the file still decrypts: render the page and read its text.
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    const QImage image = PdfRenderFilePage(path, 0, 10, 10); // needs a password: no picture
    EXPECT_TRUE(image.isNull());
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 200, 300, 0);
    const QImage rendered = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 200, 300));
    ASSERT_FALSE(rendered.isNull());
    int dark = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            dark += qGray(rendered.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50) << "the page text did not render";
    EXPECT_EQ(doc->Authenticate("owner", 5, 1), 1);
    EXPECT_EQ(doc->IsOwnerAccess(), 1);
}

TEST_F(EngineDocumentTest, RestrictionsWithoutOpenPasswordNeedTheOwnerPasswordToLift)
{
    const QString plain = MakePdf("plain.pdf", {"Restricted"});
    const QString path = Path("restricted.pdf");
    ASSERT_EQ(
        vtest::RunTool("qpdf", {"--encrypt", "", "perm", "256", "--modify=none", "--extract=n", "--", plain, path})
            .exitCode,
        0);
    int status = -1;
    DocPtr doc = Open(path, {}, &status);
    ASSERT_EQ(status, kPdfLoadOk);
    EXPECT_EQ(doc->IsEncrypted(), 1);
    EXPECT_EQ(doc->IsOwnerAccess(), 0);
    const PdfPermissionFlags flags = PdfComputePermissionFlags(doc->GetPermissions(), doc->IsOwnerAccess());
    EXPECT_EQ(flags.modify, 0);
    EXPECT_EQ(flags.copy, 0);
    EXPECT_EQ(doc->Authenticate("", 0, 1), 0);
    EXPECT_EQ(doc->Authenticate("perm", 4, 1), 1);
    EXPECT_EQ(doc->IsOwnerAccess(), 1);
    DocPtr owner = Open(path, "perm");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->IsOwnerAccess(), 1);
}

TEST_F(EngineDocumentTest, PermissionsMeanTheSameInEveryRevision)
{
    // Revision 2 (40-bit) has no assembly, form or accessibility bits: qpdf writes them set, and
    // denying "modify" there denies assembling too. Later revisions deny each one on its own.
    const QString plain = MakePdf("perm-plain.pdf", {"Pages"});
    struct Case {
        QString bits;
        QStringList denials;
        int revision;
        PdfPermissionFlags expected;
    } cases[] = {
        {"40", {"--modify=n"}, 2, {0, 0, 1, 1, 1, 1, 0}},
        {"40", {"--annotate=n"}, 2, {1, 1, 0, 0, 1, 1, 0}},
        {"40", {"--extract=n"}, 2, {1, 1, 1, 1, 0, 0, 1}},
        {"128", {"--assemble=n", "--use-aes=n"}, 3, {1, 0, 1, 1, 1, 1, 1}},
        {"128", {"--modify-other=n", "--use-aes=n"}, 3, {0, 1, 1, 1, 1, 1, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("perm%1.pdf").arg(n++));
        QStringList args{"--allow-weak-crypto", "--encrypt", "user", "owner", c.bits};
        args << c.denials << "--" << plain << path;
        const auto made = vtest::RunTool("qpdf", args);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const auto shown = vtest::RunTool("qpdf", {"--show-encryption", "--password=user", path});
        ASSERT_TRUE(shown.out.contains(QStringLiteral("R = %1").arg(c.revision))) << shown.out.toStdString();
        SCOPED_TRACE(c.bits.toStdString() + " " + c.denials.join(' ').toStdString());
        DocPtr doc = Open(path, "user");
        ASSERT_TRUE(doc);
        const PdfPermissionFlags f = PdfComputePermissionFlags(doc->GetPermissions(), doc->IsOwnerAccess());
        EXPECT_EQ(f.modify, c.expected.modify);
        EXPECT_EQ(f.assemble, c.expected.assemble);
        EXPECT_EQ(f.annotate, c.expected.annotate);
        EXPECT_EQ(f.fillForms, c.expected.fillForms);
        EXPECT_EQ(f.copy, c.expected.copy);
        EXPECT_EQ(f.accessibility, c.expected.accessibility);
        EXPECT_EQ(f.modifyAndAnnotate, c.expected.modifyAndAnnotate);
    }
}

TEST_F(EngineDocumentTest, PrintRightFollowsThePrintBitsOfEveryRevision)
{
    // Revision 2 prints at full quality with its print bit; later revisions print at low resolution
    // only without the high-quality bit. The owner password lifts every limit.
    const QString plain = MakePdf("print-plain.pdf", {"Pages"});
    struct Case {
        QString bits;
        QStringList choice;
        PdfPrintRight byUser;
    } cases[] = {
        {"40", {"--print=y"}, PdfPrintRight::Full},
        {"40", {"--print=n"}, PdfPrintRight::None},
        {"128", {"--print=low", "--use-aes=n"}, PdfPrintRight::LowResolution},
        {"128", {"--print=full", "--use-aes=y"}, PdfPrintRight::Full},
        {"256", {"--print=low"}, PdfPrintRight::LowResolution},
        {"256", {"--print=none"}, PdfPrintRight::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("print%1.pdf").arg(n++));
        QStringList args{"--allow-weak-crypto", "--encrypt", "user", "owner", c.bits};
        args << c.choice << "--" << plain << path;
        const auto made = vtest::RunTool("qpdf", args);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        SCOPED_TRACE(c.bits.toStdString() + " " + c.choice.join(' ').toStdString());
        DocPtr doc = Open(path, "user");
        ASSERT_TRUE(doc);
        EXPECT_EQ(PdfComputePrintRight(doc->GetPermissions(), doc->IsOwnerAccess()), c.byUser);
        DocPtr owner = Open(path, "owner");
        ASSERT_TRUE(owner);
        EXPECT_EQ(PdfComputePrintRight(owner->GetPermissions(), owner->IsOwnerAccess()), PdfPrintRight::Full);
    }
    EXPECT_EQ(PdfComputePrintRight(-1, 0), PdfPrintRight::Full); // an unencrypted file's word
}

// The one rule the roads ask: for every protection a user meets (no open password included), the
// file opened with its open password gives neither copy nor full rights, and with the permission
// password every right; a file whose owner forbids changes gives no modify right.
TEST_F(EngineDocumentTest, RightsOfEveryRoadFollowTheOwnersWordAndOwnerAccess)
{
    const QString plain = MakePdf("rights-plain.pdf", {"Rights"});
    for (const vtest::ProtectedVariant& v : vtest::ProtectedVariants()) {
        SCOPED_TRACE(v.name);
        const QString path = Path(QStringLiteral("rights-%1.pdf").arg(v.name));
        ASSERT_TRUE(vtest::MakeProtectedVariant(plain, path, v));
        DocPtr byUser = Open(path, v.user.toUtf8());
        ASSERT_TRUE(byUser);
        EXPECT_FALSE(PdfDocumentGrants(byUser.get(), PdfRight::Copy));
        // 40 bits know no low-resolution printing: their variant forbids printing altogether.
        EXPECT_EQ(PdfDocumentGrants(byUser.get(), PdfRight::Print), v.bits != 40);
        EXPECT_TRUE(PdfDocumentGrants(byUser.get(), PdfRight::Modify));
        DocPtr byOwner = Open(path, v.owner.toUtf8());
        ASSERT_TRUE(byOwner);
        for (PdfRight right : {PdfRight::Copy, PdfRight::Print, PdfRight::Modify}) {
            EXPECT_TRUE(PdfDocumentGrants(byOwner.get(), right));
        }
    }
    const QString fixed = Path(QStringLiteral("rights-fixed.pdf"));
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "", "owner", "256", "--modify=none", "--", plain, fixed}).exitCode,
              0);
    DocPtr doc = Open(fixed, "");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(PdfDocumentGrants(doc.get(), PdfRight::Modify));
    EXPECT_TRUE(PdfDocumentGrants(doc.get(), PdfRight::Copy));
    EXPECT_FALSE(PdfDocumentGrants(nullptr, PdfRight::Copy));
    // The word alone: copy needs the accessibility bit too, as Ctrl+C does.
    EXPECT_FALSE(PdfGrants(0x10, 0, PdfRight::Copy));
    EXPECT_TRUE(PdfGrants(0x10 | 0x200, 0, PdfRight::Copy));
    EXPECT_TRUE(PdfGrants(0, 1, PdfRight::Copy));
}

TEST_F(EngineDocumentTest, UnknownSecurityHandlerIsReportedApart)
{
    const QByteArray pdf =
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                  "<< /Filter /VendorLock /V 2 /R 3 /Length 128 /P -4 /O <00> /U <00> >>"},
                 "/Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]");
    WriteFile(Path("vendor.pdf"), pdf);
    AllowMessages("encryption");
    int status = -1;
    DocPtr doc = Open(Path("vendor.pdf"), {}, &status);
    EXPECT_EQ(status, kPdfLoadUnsupportedSecurity);
}

TEST_F(EngineDocumentTest, PermissionFlagsFollowThePermissionWord)
{
    struct Case {
        int p;
        int owner;
        PdfPermissionFlags expected; // modify assemble annotate fill copy access modify+annotate
    } cases[] = {
        // owner access lifts a word that forbids everything
        {0, 1, {1, 1, 1, 1, 1, 1, 1}},
        {0, 0, {0, 0, 0, 0, 0, 0, 0}},
        // annotate needs 0x20 and 0x100; 0x20 alone gives neither annotate nor fill forms
        {0x20, 0, {0, 0, 0, 0, 0, 0, 0}},
        {0x20 | 0x100, 0, {0, 0, 1, 1, 0, 0, 0}},
        // copy needs 0x10 and 0x200; extract for accessibility is 0x200 alone
        {0x10, 0, {0, 0, 0, 0, 0, 0, 0}},
        {0x200, 0, {0, 0, 0, 0, 0, 1, 0}},
        {0x10 | 0x200, 0, {0, 0, 0, 0, 1, 1, 0}},
        // modify-and-annotate needs 0x8 and 0x20
        {0x8, 0, {1, 0, 0, 0, 0, 0, 0}},
        {0x8 | 0x20, 0, {1, 0, 0, 0, 0, 0, 1}},
        {0x400, 0, {0, 1, 0, 0, 0, 0, 0}},
        // every bit, and the usual word of an unencrypted file (every bit but the two lowest)
        {-1, 0, {1, 1, 1, 1, 1, 1, 1}},
        {-4, 0, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const PdfPermissionFlags f = PdfComputePermissionFlags(c.p, c.owner);
        const PdfPermissionFlags& e = c.expected;
        EXPECT_EQ(std::tie(f.modify, f.assemble, f.annotate, f.fillForms, f.copy, f.accessibility, f.modifyAndAnnotate),
                  std::tie(e.modify, e.assemble, e.annotate, e.fillForms, e.copy, e.accessibility, e.modifyAndAnnotate))
            << "P=" << c.p << " owner=" << c.owner;
    }
}

TEST_F(EngineDocumentTest, NewDocumentsAndInfo)
{
    DocPtr doc(PDSDK_NewDocument());
    EXPECT_EQ(doc->CreateNew(0, 10, 1), 0);
    EXPECT_EQ(doc->CreateNew(10, 10, -1), 0);
    ASSERT_EQ(doc->CreateNew(1, 1, 3), 1);
    EXPECT_EQ(doc->GetPageCount(), 3);
    EXPECT_EQ(doc->IsOwnerAccess(), 1);
    std::vector<float> w(3), h(3);
    EXPECT_EQ(doc->GetPageSizes(3, w.data(), h.data()), 3);
    EXPECT_FLOAT_EQ(w[2], 1);
    EXPECT_FLOAT_EQ(h[2], 1);
    ASSERT_EQ(doc->CreateNew(595, 842, 1), 1);
    EXPECT_EQ(doc->SetModDate("D:20260102030405"), 1);
    EXPECT_EQ(doc->SetInfo("Title", QStringLiteral("Zürich Ωμέγα")), 1);
    EXPECT_EQ(doc->GetInfo("Title"), QStringLiteral("Zürich Ωμέγα"));
    const QString out = Path("new.pdf");
    ASSERT_EQ(Save(doc.get(), out), 1);
    const auto info = vtest::RunTool("pdfinfo", {out});
    EXPECT_TRUE(info.out.contains("Zürich Ωμέγα")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("595 x 842")) << info.out.toStdString();
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
}

TEST_F(EngineDocumentTest, EngineNeedsLoading)
{
    // Loads nest: the engine stays up until the last unload.
    ASSERT_EQ(PDF_LoadSDK(), 1);
    PDF_UnLoadSDK();
    EXPECT_EQ(PDF_IsSDKLoaded(), 1);
    DocPtr doc(PDSDK_NewDocument());
    EXPECT_TRUE(doc);
}

} // namespace

namespace {

// Reading every page's size (what a viewer does first) must leave nothing behind once the document
// closes: the program would otherwise grow with each file opened and closed.
TEST_F(EngineDocumentTest, ReadingPageSizesLeavesNothingBehindAfterClose)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine: heap use says nothing here";
#endif
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts << QStringLiteral("P%1").arg(i + 1);
    const QString path = MakePdf(QStringLiteral("sizes.pdf"), texts, 200, 300);
    std::vector<float> widths(400), heights(400);
    auto cycle = [&] {
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageSizes(400, widths.data(), heights.data()), 400);
        EXPECT_EQ(widths[399], 200.f);
        EXPECT_EQ(heights[399], 300.f);
    };
    // A closed document is freed on the disposal thread: measured once that thread is done.
    const auto settled = [] { return vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }); };
    for (int i = 0; i < 3; ++i) // caches and allocator pools settle
        cycle();
    ASSERT_TRUE(settled());
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 10; ++i)
        cycle();
    ASSERT_TRUE(settled());
    const size_t after = mallinfo2().uordblks;
    // Held page objects cost about 150 KB per cycle of this file; allow noise well below one cycle's worth.
    EXPECT_LT(after, before + 64 * 1024) << "heap grew by " << (after - before) << " bytes over 10 cycles";
}

} // namespace

// Files whose owner password is empty while their open password is not, from both tools that
// write them, in every revision: each opens without a password and with the owner's rights
// (whatever its permission word forbids), draws every page as mutool draws its copy decrypted by
// qpdf, and is saved with the same encryption: qpdf reads the same revision, methods and
// permissions under the same open password, finds the copy sound, and the copy opens alike. Made
// pages and real files of four producers.
TEST_F(EngineDocumentTest, EmptyOwnerPasswordOpensWithoutAskingWithOwnerRightsAndSavesEncryptedAlike)
{
    const QString made = MakePdf(QStringLiteral("made.pdf"), {QStringLiteral("Made one"), QStringLiteral("Made two")});
    const auto mutool = [](const char* method) {
        return QStringList{"mutool", "clean", "-E", method, "-P", "-3904", "-U", "open"};
    };
    const auto qpdf = [](const QStringList& options) {
        return QStringList{"qpdf", "--encrypt", "open", "", "256", "--print=none", "--modify=none"} + options +
               QStringList{"--allow-insecure", "--"};
    };
    const struct {
        const char* name;
        QString source;
        QStringList command; // the source and the output follow
        int revision;
    } cases[] = {
        {"rc4-40", vtest::Fixture("real/cups-filters/default-testpage.pdf"), mutool("rc4-40"), 2},
        {"rc4-128", vtest::Fixture("real/libreoffice-common/agenda-writer.pdf"), mutool("rc4-128"), 3},
        {"aes-128", vtest::Fixture("real/python-reportlab-doc/userguide-start.pdf"), mutool("aes-128"), 4},
        // RC4 under crypt filters, which neither tool writes with an empty owner password: made by
        // tests/fixtures/engine/make-empty-owner-rc4.py, also with the metadata left unencrypted.
        {"rc4-128-r4", vtest::Fixture("engine/empty-owner-r4-rc4.pdf"), {"cp"}, 4},
        {"rc4-128-r4-metadata", vtest::Fixture("engine/empty-owner-r4-rc4-metadata.pdf"), {"cp"}, 4},
        {"aes-256-r5", vtest::Fixture("real/libtasn1-doc/libtasn1-manual.pdf"), qpdf({"--force-R5"}), 5},
        {"aes-256", made, qpdf({}), 6},
        {"aes-256-mutool", vtest::Fixture("real/libreoffice-common/agenda-writer.pdf"), mutool("aes-256"), 6},
    };
    AllowMessages("invalid page object"); // the ReportLab guide's own outline
    QTemporaryDir shots;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("%1.pdf").arg(c.name));
        const QStringList args = c.command.mid(1) + QStringList{c.source, path};
        const auto wrote = vtest::RunTool(c.command.first(), args);
        ASSERT_EQ(wrote.exitCode, 0) << wrote.err.toStdString();
        const QString shown = vtest::QpdfEncryptionShown(path, QStringLiteral("open"));
        ASSERT_TRUE(shown.contains(QStringLiteral("R = %1\n").arg(c.revision))) << shown.toStdString();
        ASSERT_TRUE(shown.contains("Supplied password is user password")) << shown.toStdString();
        const QString clear = Path(QStringLiteral("%1-clear.pdf").arg(c.name));
        ASSERT_EQ(vtest::RunTool("qpdf", {"--decrypt", path, clear}).exitCode, 0);

        int status = -1;
        DocPtr doc = Open(path, {}, &status);
        ASSERT_EQ(status, kPdfLoadOk);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->IsEncrypted(), 1);
        EXPECT_EQ(doc->IsOwnerAccess(), 1);
        for (PdfRight right : {PdfRight::Copy, PdfRight::Print, PdfRight::Modify})
            EXPECT_TRUE(PdfDocumentGrants(doc.get(), right));
        const int pages = doc->GetPageCount();
        ASSERT_GT(pages, 0);
        for (int i = 0; i < pages; ++i) {
            const QImage want = vtest::MutoolRender(shots, clear, i, 36);
            ASSERT_FALSE(want.isNull());
            const QImage got = PdfRenderFilePage(path, i, want.width(), want.height());
            // Exactly as the decrypted copy, and as mutool draws that: the two renderers smooth small
            // text and fine hatching apart in up to about 1% of a page's pixels.
            EXPECT_EQ(vtest::CompareImages(PdfRenderFilePage(clear, i, want.width(), want.height()), got, 0).maxDiff, 0)
                << "page " << i + 1;
            EXPECT_LT(vtest::CompareImages(want, got, 8, 1).overTolerance, 0.02) << "page " << i + 1;
        }

        const QString copy = SaveChecked(doc.get(), QStringLiteral("%1-saved.pdf").arg(c.name));
        EXPECT_EQ(vtest::QpdfEncryptionShown(copy, QStringLiteral("open")), shown);
        EXPECT_TRUE(vtest::QpdfEncryptionShown(copy, {}).contains("Supplied password is owner password"));
        const QString copyClear = Path(QStringLiteral("%1-saved-clear.pdf").arg(c.name));
        ASSERT_EQ(vtest::RunTool("qpdf", {"--decrypt", copy, copyClear}).exitCode, 0);
        EXPECT_EQ(MutoolDrawAll(copyClear), MutoolDrawAll(clear));
        DocPtr again = Open(copy, {}, &status);
        EXPECT_EQ(status, kPdfLoadOk);
        EXPECT_TRUE(again && again->IsOwnerAccess());
    }
}

// Only the empty owner password opens without asking: a file with an owner password still asks,
// a wrong password is refused, and the open password opens with the user's rights only. A file
// whose two passwords are both empty opens with the owner's rights.
TEST_F(EngineDocumentTest, OnlyAnEmptyOwnerPasswordOpensWithoutAsking)
{
    const QString plain = MakePdf(QStringLiteral("plain.pdf"), {QStringLiteral("Asked")});
    const struct {
        const char* name;
        QStringList command;
    } files[] = {
        {"owned-r6", {"qpdf", "--encrypt", "open", "own", "256", "--modify=none", "--"}},
        {"owned-r3", {"mutool", "clean", "-E", "rc4-128", "-P", "-3904", "-U", "open", "-O", "own"}},
        {"empty-owner-r6", {"qpdf", "--encrypt", "open", "", "256", "--modify=none", "--allow-insecure", "--"}},
        {"empty-owner-r3", {"mutool", "clean", "-E", "rc4-128", "-P", "-3904", "-U", "open"}},
        {"both-empty-r6", {"qpdf", "--encrypt", "", "", "256", "--modify=none", "--allow-insecure", "--"}},
        {"both-empty-r4", {"mutool", "clean", "-E", "aes-128", "-P", "-3904"}},
    };
    for (const auto& f : files) {
        const QString path = Path(QStringLiteral("%1.pdf").arg(f.name));
        ASSERT_EQ(vtest::RunTool(f.command.first(), f.command.mid(1) + QStringList{plain, path}).exitCode, 0);
    }
    const struct {
        const char* file;
        QByteArray password;
        int status;
        int owner;
    } tries[] = {
        {"owned-r6", "", kPdfLoadPassword, 0},
        {"owned-r3", "", kPdfLoadPassword, 0},
        {"owned-r6", "own", kPdfLoadOk, 1},
        {"empty-owner-r6", "nope", kPdfLoadPassword, 0},
        {"empty-owner-r3", "nope", kPdfLoadPassword, 0},
        {"empty-owner-r6", "open", kPdfLoadOk, 0},
        {"empty-owner-r3", "open", kPdfLoadOk, 0},
        {"both-empty-r6", "", kPdfLoadOk, 1},
        {"both-empty-r4", "", kPdfLoadOk, 1},
    };
    for (const auto& t : tries) {
        SCOPED_TRACE(std::string(t.file) + " / " + t.password.toStdString());
        int status = -1;
        DocPtr doc = Open(Path(QStringLiteral("%1.pdf").arg(t.file)), t.password, &status);
        EXPECT_EQ(status, t.status);
        if (!doc)
            continue;
        EXPECT_EQ(doc->IsOwnerAccess(), t.owner);
        EXPECT_EQ(PdfDocumentGrants(doc.get(), PdfRight::Modify), t.owner == 1);
    }
    // Opened by its open password, the file's empty owner password still lifts the restrictions.
    DocPtr byUser = Open(Path("empty-owner-r6.pdf"), "open");
    ASSERT_TRUE(byUser);
    EXPECT_EQ(byUser->Authenticate("", 0, 1), 1);
    EXPECT_EQ(byUser->IsOwnerAccess(), 1);
    Ptr<IPdfEnginePage> page(byUser->GetPage(0));
    ASSERT_TRUE(page);
}

// What the owner password tells about the open password, for the protect dialog of a file opened
// with it: an open password exists unless the empty password opens the file as its user (an empty
// owner password opens it too, as the owner only); the older revisions give it back, 256-bit AES
// keeps it unknown.
TEST_F(EngineDocumentTest, OwnerPasswordTellsWhetherTheFileHasAnOpenPassword)
{
    const QString plain = MakePdf(QStringLiteral("plain.pdf"), {QStringLiteral("Told")});
    const struct {
        const char* name;
        QStringList command;
        QByteArray owner;
        bool readable, exists, known, keepable;
    } cases[] = {
        {"owned-r3", {"mutool", "clean", "-E", "rc4-128", "-U", "open", "-O", "own"}, "own", true, true, true, false},
        {"owned-r6", {"qpdf", "--encrypt", "open", "own", "256", "--"}, "own", true, true, false, true},
        {"wrong-owner", {"qpdf", "--encrypt", "open", "own", "256", "--"}, "open", false, false, false, false},
        {"empty-owner-r3", {"mutool", "clean", "-E", "rc4-128", "-U", "open"}, "", true, true, true, false},
        {"empty-owner-r6",
         {"qpdf", "--encrypt", "open", "", "256", "--allow-insecure", "--"},
         "",
         true,
         true,
         false,
         true},
        {"no-open-password", {"qpdf", "--encrypt", "", "own", "256", "--"}, "own", true, false, false, false},
        {"both-empty", {"qpdf", "--encrypt", "", "", "256", "--allow-insecure", "--"}, "", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("%1.pdf").arg(c.name));
        ASSERT_EQ(vtest::RunTool(c.command.first(), c.command.mid(1) + QStringList{plain, path}).exitCode, 0);
        const QpdfOpenPassword found = QpdfFindOpenPassword(path, c.owner);
        EXPECT_EQ(found.readable, c.readable);
        EXPECT_EQ(found.exists, c.exists);
        EXPECT_EQ(found.known, c.known);
        EXPECT_EQ(found.keepable, c.keepable);
        EXPECT_EQ(found.password, c.known ? QByteArray("open") : QByteArray());
    }
}
