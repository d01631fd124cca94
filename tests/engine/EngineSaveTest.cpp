// The writer: encryption checked by qpdf, cancel and failure leave the target as it was, saving
// twice, and re-binding a document to its saved file.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace etest;

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so a comparison
// with known non-empty bytes also fails when the file is missing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records what the writer reports and can ask it to stop. The -1 defaults can't be mistaken for a
// reported range starting at 0, so a test can tell that SetRange was really called.
class CountingProgress : public CTransferCallback {
public:
    int cancelAfter = -1; // cancel at this SetPos call
    int positions = 0;
    float lower = -1, upper = -1, last = -1;
    // With cancelAfter at 0 this answers 0 until the first SetPos has raised positions to 1, then
    // 1 from there on, so the save is under way before it is cancelled. A negative cancelAfter
    // never cancels.
    int IsCancelled() override { return cancelAfter >= 0 && positions > cancelAfter; }
    void SetRange(float lo, float hi) override { lower = lo, upper = hi; }
    void SetPos(float pos) override
    {
        ++positions;
        last = pos;
    }
};

// Asks for a pause at every query. SaveAs still has to finish within one call when given this
// object.
class AlwaysPause : public IEnginePause {
public:
    int NeedToPause() override { return 1; }
};

class EngineSaveTest : public EngineTest {
protected:
    // Returns qpdf's view of the encryption, independent of the engine that wrote the file. The
    // exit code is checked here because keys missing after a failed run would read as false or 0,
    // which could satisfy an EXPECT_FALSE in the caller.
    QJsonObject Encryption(const QString& path, const QString& password)
    {
        const auto r = vtest::RunTool("qpdf", {"--json=2", "--json-key=encrypt", "--password=" + password, path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value("encrypt").toObject();
    }
};

TEST_F(EngineSaveTest, PasswordSecurityForEachAlgorithm)
{
    const QString path = MakePdf("p.pdf", {"Hello"});
    struct Case {
        int algorithm;
        int revision;
        QString method;
    } cases[] = {{kPdfRc4_128, 3, "RC4"}, {kPdfAes128, 4, "AESv2"}, {kPdfAes256, 6, "AESv3"}};
    // ~0x28 is -41: two bits are cleared and all the others stay set, so the printing capability
    // checked below must still be granted.
    const int permissions = ~(0x8 | 0x20); // no modifying, no annotating
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        DocPtr doc = Open(path);
        Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
        ASSERT_EQ(creator->Begin(doc.get(), 12), 1);
        creator->ResetSecurity();
        // The passwords hold non-ASCII letters so that their encoding is tested too: PDF encodes
        // passwords differently for revision 6 than for the older revisions. The 16 is the same
        // for each algorithm, and the revision and method must still follow c.algorithm.
        ASSERT_EQ(creator->SetPasswordSecurity(permissions, "Owner-ø", "usér", c.algorithm, 16, 1), 1);
        const QString out = Path(QString("enc%1.pdf").arg(c.algorithm));
        ASSERT_EQ(creator->SaveAs(out, nullptr, nullptr), 1) << creator->GetLastError().toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=usér", out}).exitCode, 0);
        const QJsonObject enc = Encryption(out, "Owner-ø");
        EXPECT_TRUE(enc.value("encrypted").toBool());
        EXPECT_TRUE(enc.value("ownerpasswordmatched").toBool());
        const QJsonObject params = enc.value("parameters").toObject();
        EXPECT_EQ(params.value("R").toInt(), c.revision);
        EXPECT_EQ(params.value("streammethod").toString(), c.method);
        // Read with the user password, since that is the access the permissions restrict; the
        // owner password was checked on its own above.
        const QJsonObject caps = Encryption(out, "usér").value("capabilities").toObject();
        EXPECT_FALSE(caps.value("modifyother").toBool());
        EXPECT_FALSE(caps.value("modifyannotations").toBool());
        EXPECT_TRUE(caps.value("printhigh").toBool());
        // Decrypted by qpdf with the user password, the text is intact.
        const QString plain = Path(QString("dec%1.pdf").arg(c.algorithm));
        ASSERT_EQ(vtest::RunTool("qpdf", {"--password=usér", "--decrypt", out, plain}).exitCode, 0);
        EXPECT_EQ(PageTexts(plain).join(' '), "Hello");

        // The engine reads its own file back: user password, then the owner password.
        DocPtr back = Open(out, "usér");
        ASSERT_TRUE(back);
        // The user password opens the file without owner rights. Authenticate then raises the
        // access on the already open document; its length argument counts bytes, so "Owner-ø" is 8
        // in UTF-8, not 7.
        EXPECT_EQ(back->IsOwnerAccess(), 0);
        EXPECT_EQ(back->Authenticate("Owner-ø", int(strlen("Owner-ø")), 1), 1);
    }
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    // An algorithm value of 9 must be refused by the call itself, with no save needed to find out.
    EXPECT_EQ(creator->SetPasswordSecurity(-1, "a", "b", 9, 16, 1), 0);
}

TEST_F(EngineSaveTest, RemovingSecurityAndSavingTwiceAfterEncrypting)
{
    const QString path = MakePdf("p.pdf", {"Twice"});
    DocPtr doc = Open(path);
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Begin(doc.get(), 12), 1);
    // -4 has only the two lowest bits clear, which PDF reserves as zero, so every permission is
    // granted.
    ASSERT_EQ(creator->SetPasswordSecurity(-4, "own", "use", kPdfAes256, 32, 1), 1);
    ASSERT_EQ(creator->SaveAs(Path("first.pdf"), nullptr, nullptr), 1);
    // The same security applied again by the next save of the same document (as every save of a
    // document with a pending security change does) gives a valid file again.
    Ptr<IPdfEngineCreator> again(PDSDK_NewCreator());
    ASSERT_EQ(again->Begin(doc.get(), 12), 1);
    ASSERT_EQ(again->SetPasswordSecurity(-4, "own", "use", kPdfAes256, 32, 1), 1);
    ASSERT_EQ(again->SaveAs(Path("second.pdf"), nullptr, nullptr), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=use", Path("second.pdf")}).exitCode, 0);
    EXPECT_EQ(Encryption(Path("second.pdf"), "own").value("parameters").toObject().value("R").toInt(), 6);
    EXPECT_EQ(PageTexts(Path("second.pdf"), "use").join(' '), "Twice");
    // With no choice, the unencrypted document stays unencrypted (keeping the library's state
    // after an encrypted save would write a file no password opens).
    Ptr<IPdfEngineCreator> plain(PDSDK_NewCreator());
    ASSERT_EQ(plain->Begin(doc.get(), 12), 1);
    ASSERT_EQ(plain->SaveAs(Path("third.pdf"), nullptr, nullptr), 1);
    EXPECT_FALSE(Encryption(Path("third.pdf"), "").value("encrypted").toBool());
    EXPECT_EQ(PageTexts(Path("third.pdf")).join(' '), "Twice");
    // Encrypting a save affects the file written, not the open document, which still counts as
    // unencrypted.
    EXPECT_EQ(doc->IsEncrypted(), 0);

    // Opening the encrypted file and removing its security.
    DocPtr enc = Open(Path("second.pdf"), "own");
    ASSERT_TRUE(enc);
    Ptr<IPdfEngineCreator> reset(PDSDK_NewCreator());
    ASSERT_EQ(reset->Begin(enc.get(), 12), 1);
    // With no SetPasswordSecurity after it, ResetSecurity makes the save come out unencrypted.
    reset->ResetSecurity();
    ASSERT_EQ(reset->SaveAs(Path("open.pdf"), nullptr, nullptr), 1);
    EXPECT_FALSE(Encryption(Path("open.pdf"), "").value("encrypted").toBool());
    EXPECT_EQ(PageTexts(Path("open.pdf")).join(' '), "Twice");

    // Keeping the file's own security after that would write a broken file: it is refused until
    // the document is re-bound to its file.
    Ptr<IPdfEngineCreator> refused(PDSDK_NewCreator());
    ASSERT_EQ(refused->Begin(enc.get(), 12), 1);
    EXPECT_EQ(refused->SaveAs(Path("refused.pdf"), nullptr, nullptr), 0);
    EXPECT_EQ(refused->GetLastStatus(), kPdfSaveFailed);
    EXPECT_FALSE(QFile::exists(Path("refused.pdf")));
    // Load takes no password although second.pdf needs one, so the access gained at Open has to
    // survive Close(1).
    enc->Close(1);
    ASSERT_EQ(enc->Load(Path("second.pdf"), 1), kPdfLoadOk);
    // Two saves in a row, because keeping the security must not leave the document in the refused
    // state that removing it does.
    for (const char* name : {"kept.pdf", "kept2.pdf"}) {
        Ptr<IPdfEngineCreator> keep(PDSDK_NewCreator());
        ASSERT_EQ(keep->Begin(enc.get(), 12), 1);
        ASSERT_EQ(keep->SaveAs(Path(name), nullptr, nullptr), 1);
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=use", Path(name)}).exitCode, 0) << name;
        EXPECT_TRUE(Encryption(Path(name), "own").value("ownerpasswordmatched").toBool()) << name;
        EXPECT_EQ(PageTexts(Path(name), "use").join(' '), "Twice") << name;
    }
}

TEST_F(EngineSaveTest, CancelAndFailureLeaveTheTargetAsItWas)
{
    const QString path = MakePdf("p.pdf", {"Keep", "Me"});
    const QString target = Path("target.pdf");
    // The target starts as a valid PDF with other content, so a truncated, replaced or deleted
    // file shows up in the byte comparison.
    QFile::copy(MakePdf("old.pdf", {"Old"}), target);
    const QByteArray original = ReadAll(target);
    DocPtr doc = Open(path);
    // Enough content that the writer reports progress more than once.
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Begin(doc.get(), 12), 1);
    CountingProgress progress;
    progress.cancelAfter = 0;
    AlwaysPause pause;
    EXPECT_EQ(creator->SaveAs(target, &pause, &progress), 0);
    EXPECT_EQ(creator->GetLastStatus(), kPdfSaveCancelled);
    EXPECT_EQ(ReadAll(target), original);
    // The filter matches any name containing "target", hidden files included: target.pdf itself is
    // the one expected, and a leftover temporary named after it would make two.
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files | QDir::Hidden).filter("target").size(), 1) << "no temporary left";

    EXPECT_EQ(creator->SaveAs(Path("no/such/dir/x.pdf"), nullptr, nullptr), 0);
    EXPECT_EQ(creator->GetLastStatus(), kPdfSaveFailed);

    CountingProgress full;
    // The same creator is used again without a new Begin, so neither the cancelled nor the failed
    // save may spoil it.
    ASSERT_EQ(creator->SaveAs(target, &pause, &full), 1);
    EXPECT_EQ(full.lower, 0);
    EXPECT_GT(full.positions, 0);
    // Both fields start at -1 and would match with no reports at all; the checks on lower and
    // positions rule that out.
    EXPECT_EQ(full.last, full.upper);
    EXPECT_EQ(PageTexts(target).join(' '), "Keep Me");
}

// A file many times the writer's steps to the disk: every byte of a large stream arrives, and the
// file is whole.
TEST_F(EngineSaveTest, LargeFileIsWrittenWhole)
{
    // 20 << 20 is 20,971,520 bytes.
    QByteArray data(20 << 20, '\0');
    quint32 seed = 12345;
    for (char& c : data) { // incompressible, so the output is as large
        // The fixed seed gives the same bytes on every run, and the quint32 product wraps by
        // design. The top byte is taken because the low bits of such a generator repeat quickly.
        // The first step gives 87,628,868, whose top byte is 5.
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    const QString path = Path("large.pdf");
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The references rely on the objects being numbered from 1 in list order, which makes the
    // stream object 4. It hangs from the catalog, so it is reachable without being page content.
    in.write(BuildPdf({"<< /Type /Catalog /Pages 2 0 R /Blob 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
                       "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream"}));
    // Closing flushes the buffered bytes before the engine opens the file by path.
    in.close();
    DocPtr doc = Open(path);
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Begin(doc.get(), 12), 1);
    const QString out = Path("large-saved.pdf");
    ASSERT_EQ(creator->SaveAs(out, nullptr, nullptr), 1) << creator->GetLastError().toStdString();
    EXPECT_GT(QFileInfo(out).size(), qint64(data.size()));
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    const QString dumped = Path("blob.bin");
    // Looked up by its path from the trailer, so the check holds even if the writer renumbers
    // objects.
    EXPECT_EQ(vtest::RunTool("mutool", {"show", "-b", "-o", dumped, out, "trailer/Root/Blob"}).exitCode, 0);
    // Compared as a bool so that a mismatch doesn't print megabytes of data.
    EXPECT_TRUE(ReadAll(dumped) == data);
}

// Progress reports pump events; a repaint that reaches the document mid-write gets no picture
// instead of one decrypted with the writer's keys.
TEST_F(EngineSaveTest, PagesAreNotDrawnFromInsideTheWrite)
{
    DocPtr doc = Open(MakePdf("p.pdf", {"Busy"}));
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 20, 30, 0);
    // Tries to draw the page on every progress report, as a repaint during event processing would,
    // and counts the attempts that gave a picture.
    struct Repaint : CountingProgress {
        IPdfEnginePage* page = nullptr;
        IPdfEngineMatrix* matrix = nullptr;
        int drawn = 0;
        void SetPos(float pos) override
        {
            CountingProgress::SetPos(pos);
            drawn += !PdfRenderPageToImage(page, matrix, QRect(0, 0, 20, 30)).isNull();
        }
    } repaint;
    repaint.page = page.get();
    repaint.matrix = m.get();
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Begin(doc.get(), 12), 1);
    // Encryption is switched on so that the writer has keys at work while the page is asked for.
    ASSERT_EQ(creator->SetPasswordSecurity(-4, "o", "u", kPdfAes256, 32, 1), 1);
    ASSERT_EQ(creator->SaveAs(Path("busy.pdf"), nullptr, &repaint), 1);
    // Shows that drawing was attempted at all; without it, zero pictures would prove nothing.
    EXPECT_GT(repaint.positions, 0);
    EXPECT_EQ(repaint.drawn, 0);
    // The same page, matrix and rectangle draw once the save is over, so the empty results came
    // from the write in progress and not from bad arguments.
    EXPECT_FALSE(PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 20, 30)).isNull());
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=u", Path("busy.pdf")}).exitCode, 0);
}

// Page objects held by a caller must survive closing and reloading, and afterwards stand for the
// pages of the saved file at their new positions.
TEST_F(EngineSaveTest, CloseAndLoadRebindsTheSameObjects)
{
    const QString path = MakePdf("doc.pdf", {"A", "B", "C"});
    DocPtr doc = Open(path);
    IPdfEngineDocument* const same = doc.get();
    // GetPage hands out a reference that the caller must release; b and c are held raw here and
    // released at the end.
    IPdfEnginePage* b = doc->GetPage(1);
    IPdfEnginePage* c = doc->GetPage(2);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    // Rotate before deleting: C is at index 2 only until page 0 goes. DeletePages takes a start
    // and a count, so (0, 1) removes just A.
    ASSERT_EQ(org->SetRotation(2, 1), 1);
    ASSERT_EQ(org->DeletePages(0, 1), 1);
    ASSERT_EQ(Save(doc.get(), path), 1); // over the open file itself
    doc->Close(1);
    // The page object is still valid to call after Close, but reports itself as not loaded until
    // Load binds it again.
    EXPECT_EQ(b->IsLoaded(), 0);
    ASSERT_EQ(doc->Load(path, 1), kPdfLoadOk);
    EXPECT_EQ(doc.get(), same);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(c->GetIndex(), 1);
    // The rotation now comes from the saved file, so this covers both the write and the rebinding.
    EXPECT_EQ(c->GetRotation(), 1);
    // This call adds a second reference to c, which the next line gives back; the first is
    // released at the end.
    EXPECT_EQ(doc->GetPage(1), c);
    c->Release();
    EXPECT_EQ(doc->IsDirty(), 0);
    EXPECT_EQ(PageTexts(path).join(' '), "B C");
    b->Release();
    c->Release();
}

} // namespace
