// Documents made from a protected file's pages keep its protection: extracted pages saved under a
// new name, pages inserted into a document made here, files combined. Each written file is judged by
// qpdf (its encryption as shown with the same password, whether it needs one) and pdftotext.
#include "DocTestSupport.h"

#include "document/PendingSecurity.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfCombiner.h"
#include "engine/PdfCreator.h"
#include "engine/PdfEngine.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// The text of pages first..last, read with the password that opened the source.
QString PageText(const QString& path, const vtest::ProtectedVariant& variant, int first, int last)
{
    QStringList args = {"-q", "-f", QString::number(first), "-l", QString::number(last)};
    if (!variant.Password().isEmpty())
        args << (variant.byOwner ? "-opw" : "-upw") << variant.Password();
    const vtest::ProcessResult r = vtest::RunTool("pdftotext", args << path << "-");
    EXPECT_EQ(r.exitCode, 0) << path.toStdString();
    return r.out;
}

// The file `copy` carries the protection of `source`: the same encryption as qpdf shows it with the
// same password, an open password exactly when the source has one, and its text readable with it.
void ExpectSameProtection(const QString& source, const QString& copy, const QString& password)
{
    EXPECT_EQ(vtest::QpdfEncryptionShown(copy, password), vtest::QpdfEncryptionShown(source, password));
    EXPECT_EQ(vtest::QpdfRequiresPassword(copy), vtest::QpdfRequiresPassword(source));
    EXPECT_TRUE(QpdfCheckOk(copy) || vtest::QpdfRequiresPassword(copy));
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=" + password, copy}).exitCode, 0);
}

class ProtectedWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf() || !vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "qpdf and pdftotext judge the files";
        plain = dir.filePath("plain.pdf");
        vtest::PdfFixtureStyle style;
        style.pageText = true;
        vtest::WritePagesPdf(plain, {QSize(300, 400), QSize(310, 400), QSize(320, 400), QSize(330, 400)}, style);
    }

    std::unique_ptr<CVorelPDFDoc> Open(const QString& file, const QString& password)
    {
        auto d = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<ScriptedPrompts>(record);
        p->openPasswords = {password};
        d->SetPrompts(std::move(p));
        return d->OnOpenDocument(file) ? std::move(d) : nullptr;
    }

    // A document made in memory from `engine`, as the program opens extracted or combined pages.
    std::unique_ptr<CVorelPDFDoc> Attach(IPdfEngineDocument* engine, ScriptedPrompts** promptsOut = nullptr)
    {
        auto d = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<ScriptedPrompts>(record);
        if (promptsOut)
            *promptsOut = p.get();
        d->SetPrompts(std::move(p));
        d->AttachEngineDocument(engine, "Untitled");
        return d;
    }

    TestApp app;
    QTemporaryDir dir;
    QString plain;
    std::shared_ptr<ScriptedPrompts::Record> record = std::make_shared<ScriptedPrompts::Record>();
};

// Every variant of a made file; a real manual opened by its user and by its owner.
class ProtectedPageWrites : public ProtectedWrites, public ::testing::WithParamInterface<vtest::ProtectedCase> {};

// Extract pages 2-3 of the protected file into a new document, save it under a name: the new file
// has the source's protection, opens with the same password and reads the same text. Pages
// inserted into a blank document made here do the same.
TEST_P(ProtectedPageWrites, ExtractedAndInsertedPagesKeepTheSourceProtection)
{
    const vtest::ProtectedVariant variant = GetParam().Variant();
    const QString base = GetParam().realFile ? vtest::RealCorpusFile(GetParam().realFile).path : plain;
    ASSERT_FALSE(base.isEmpty());
    const QString source = dir.filePath(QStringLiteral("%1-%2.pdf").arg(QFileInfo(base).baseName(), variant.name));
    ASSERT_TRUE(vtest::MakeProtectedVariant(base, source, variant));
    auto doc = Open(source, variant.Password());
    ASSERT_TRUE(doc);

    // Extract.
    IPdfEngineDocument* target = PDSDK_NewDocument();
    ASSERT_TRUE(target->CreateNew(1, 1, 0));
    ASSERT_EQ(doc->ExtractPages({1, 2}, target), 1);
    ScriptedPrompts* prompts = nullptr;
    auto extracted = Attach(target, &prompts);
    // The rights of the new window are those the source was opened with.
    int copy = -1;
    extracted->GetPermissions(nullptr, nullptr, nullptr, nullptr, &copy, nullptr, nullptr);
    EXPECT_EQ(copy, variant.byOwner ? 1 : 0);
    const QString saved =
        dir.filePath(QStringLiteral("extracted-%1-%2.pdf").arg(QFileInfo(base).baseName(), variant.name));
    prompts->saveTargets = {saved};
    ASSERT_EQ(extracted->SaveAs(), 1) << record->lastFailure.toStdString();
    ExpectSameProtection(source, saved, variant.Password());
    if (!variant.user.isEmpty()) {
        EXPECT_NE(vtest::RunTool("pdftotext", {"-q", saved, "-"}).exitCode, 0); // no password: nothing
    }
    EXPECT_EQ(PageText(saved, variant, 1, 2), PageText(source, variant, 2, 3));
    // Saved again in place: still the same protection.
    extracted->SetModified(1);
    ASSERT_EQ(extracted->Save(), 1) << record->lastFailure.toStdString();
    ExpectSameProtection(source, saved, variant.Password());

    // Insert into a blank document made here.
    IPdfEngineDocument* blank = PDSDK_NewDocument();
    ASSERT_TRUE(blank->CreateNew(200, 200, 1));
    auto made = Attach(blank, &prompts);
    const int last = doc->GetPageCount() - 1;
    ASSERT_EQ(made->InsertPages(1, doc->GetEngineDocument(), {0, last}), 1);
    const QString inserted =
        dir.filePath(QStringLiteral("inserted-%1-%2.pdf").arg(QFileInfo(base).baseName(), variant.name));
    prompts->saveTargets = {inserted};
    ASSERT_EQ(made->Save(), 1) << record->lastFailure.toStdString();
    ExpectSameProtection(source, inserted, variant.Password());
    EXPECT_EQ(PageText(inserted, variant, 2, 3),
              PageText(source, variant, 1, 1) + PageText(source, variant, last + 1, last + 1));
    EXPECT_EQ(record->protectionNotKept, 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, ProtectedPageWrites,
                         ::testing::ValuesIn(vtest::ProtectedCases("libtasn1-doc/libtasn1-manual.pdf", {2, 5})),
                         vtest::ProtectedCaseParamName());

// A plain source stays plain; protected pages going into a plain file on disk are written in the
// clear only when the user says so; pages of two files protected differently never meet.
TEST_F(ProtectedWrites, PlainFilesAndRefusals)
{
    const vtest::ProtectedVariant aes = vtest::ProtectedVariants()[2];
    const vtest::ProtectedVariant other = vtest::ProtectedVariants()[4];
    const QString protectedFile = dir.filePath("protected.pdf");
    const QString otherFile = dir.filePath("other.pdf");
    ASSERT_TRUE(vtest::MakeProtectedVariant(plain, protectedFile, aes));
    ASSERT_TRUE(vtest::MakeProtectedVariant(plain, otherFile, other));

    // Plain extracted pages stay plain.
    auto plainDoc = Open(plain, QString());
    ASSERT_TRUE(plainDoc);
    IPdfEngineDocument* target = PDSDK_NewDocument();
    ASSERT_TRUE(target->CreateNew(1, 1, 0));
    ASSERT_EQ(plainDoc->ExtractPages({0}, target), 1);
    ScriptedPrompts* prompts = nullptr;
    auto extracted = Attach(target, &prompts);
    const QString saved = dir.filePath("plain-extracted.pdf");
    prompts->saveTargets = {saved};
    ASSERT_EQ(extracted->SaveAs(), 1);
    EXPECT_EQ(vtest::QpdfEncryptionShown(saved, QString()), "0\nFile is not encrypted\n");

    // Into the plain file on disk: asked; No leaves the document as it was, Yes inserts.
    auto source = Open(protectedFile, aes.Password());
    ASSERT_TRUE(source);
    auto onDisk = Open(plain, QString());
    ASSERT_TRUE(onDisk);
    auto* diskPrompts = static_cast<ScriptedPrompts*>(onDisk->Prompts());
    EXPECT_EQ(onDisk->InsertPages(0, source->GetEngineDocument(), {0}), 0);
    EXPECT_EQ(record->protectedInsertAsked, 1);
    EXPECT_EQ(onDisk->GetPageCount(), 4);
    diskPrompts->insertProtectedPages = true;
    EXPECT_EQ(onDisk->InsertPages(0, source->GetEngineDocument(), {0}), 1);
    EXPECT_EQ(onDisk->GetPageCount(), 5);

    // A document made from one protected file refuses pages protected with other passwords.
    IPdfEngineDocument* fresh = PDSDK_NewDocument();
    ASSERT_TRUE(fresh->CreateNew(1, 1, 0));
    ASSERT_EQ(source->ExtractPages({0}, fresh), 1);
    auto made = Attach(fresh);
    auto otherDoc = Open(otherFile, other.Password());
    ASSERT_TRUE(otherDoc);
    EXPECT_EQ(made->InsertPages(1, otherDoc->GetEngineDocument(), {0}), 0);
    EXPECT_EQ(record->protectionNotKept, 1);
    EXPECT_EQ(made->GetPageCount(), 1);
}

// Pages of a protected file go into a protected file on disk without a question only when what its
// next save writes keeps them at least as safe: an open password where they had one, the same or a
// stronger method, no right more. Otherwise the user is asked; No leaves the document and its file
// as they were; Yes writes the pages under the target's protection as it stands.
TEST_F(ProtectedWrites, PagesGoOnlyUnderAProtectionAtLeastAsStrong)
{
    const QString manual = vtest::RealCorpusFile("libtasn1-doc/libtasn1-manual.pdf").path;
    ASSERT_FALSE(manual.isEmpty());
    const QStringList restricted = {"--extract=n", "--print=low"};
    const QStringList restricted40 = {"--extract=n", "--print=n"};
    const QStringList fewer = {"--extract=n", "--print=none", "--accessibility=n"};
    using V = vtest::ProtectedVariant;
    const V aes256{"aes-256", 256, restricted, "u256", "o256", false};
    struct Case {
        const char* name;
        V source, target;
        bool removalPending;
        bool asked;
    };
    const QList<Case> cases = {
        {"open password into an owner password only, rc4-40",
         aes256,
         {"t", 40, restricted40, "", "t40", false},
         false,
         true},
        {"into a weaker method",
         aes256,
         {"t", 128, restricted + QStringList{"--use-aes=y"}, "t1", "t2", false},
         false,
         true},
        {"into more rights", aes256, {"t", 256, {}, "t1", "t2", false}, false, true},
        {"into no open password", aes256, {"t", 256, restricted, "", "t2", false}, false, true},
        {"into a removal waiting for its save", aes256, {"t", 256, restricted, "t1", "t2", true}, true, true},
        {"into the same protection", aes256, {"t", 256, restricted, "t1", "t2", false}, false, false},
        {"into a stronger method",
         {"s", 128, restricted + QStringList{"--use-aes=y"}, "u128", "o128", false},
         {"t", 256, restricted, "t1", "t2", false},
         false,
         false},
        {"rc4-40 into rc4-128 with fewer rights",
         {"s", 40, restricted40, "u40", "o40", false},
         {"t", 128, fewer, "t1", "t2", false},
         false,
         false},
        {"owner password only into owner password only",
         {"s", 128, restricted, "", "o128", false},
         {"t", 256, fewer, "", "t2", false},
         false,
         false},
    };
    auto text = [](const QString& path, const QString& password, int page) {
        QStringList args = {"-q", "-f", QString::number(page), "-l", QString::number(page)};
        if (!password.isEmpty())
            args << "-upw" << password;
        return vtest::RunTool("pdftotext", args << path << "-").out;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString source = dir.filePath(QStringLiteral("source-%1.pdf").arg(n));
        const QString target = dir.filePath(QStringLiteral("target-%1.pdf").arg(n));
        ASSERT_TRUE(vtest::MakeProtectedVariant(manual, source, c.source));
        ASSERT_TRUE(vtest::MakeProtectedVariant(plain, target, c.target));
        auto from = Open(source, c.source.Password());
        ASSERT_TRUE(from);
        // The owner's password opens the target: removing its protection needs it.
        auto into = Open(target, c.removalPending ? c.target.owner : c.target.Password());
        ASSERT_TRUE(into);
        if (c.removalPending)
            into->GetPendingSecurity()->Action = CPendingSecurity::ActionRemove;
        const QString shown = vtest::QpdfEncryptionShown(target, c.target.owner);
        const QByteArray targetBytes = FileSha(target);
        const int asked = record->protectedInsertAsked;

        auto* prompts = static_cast<ScriptedPrompts*>(into->Prompts());
        if (c.asked) {
            EXPECT_EQ(into->InsertPages(0, from->GetEngineDocument(), {0}), 0);
            EXPECT_EQ(into->ReplacePages(1, from->GetEngineDocument(), {0}), 0);
            EXPECT_EQ(record->protectedInsertAsked, asked + 2);
            EXPECT_EQ(record->protectedInsertWeaker, !c.removalPending);
            EXPECT_EQ(into->GetPageCount(), 4);
            EXPECT_EQ(into->IsModified(), 0);
            EXPECT_EQ(FileSha(target), targetBytes);
            prompts->insertProtectedPages = true;
        }
        ASSERT_EQ(into->InsertPages(0, from->GetEngineDocument(), {0}), 1);
        EXPECT_EQ(record->protectedInsertAsked, asked + (c.asked ? 3 : 0));
        ASSERT_EQ(into->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", "--password=" + c.target.owner, target}).out.trimmed(), "5");
        EXPECT_EQ(text(target, c.removalPending ? QString() : c.target.user, 1), text(source, c.source.user, 1));
        if (c.removalPending) {
            EXPECT_FALSE(vtest::QpdfRequiresPassword(target));
            EXPECT_EQ(vtest::QpdfEncryptionShown(target, QString()), "0\nFile is not encrypted\n");
            continue;
        }
        // The target's own protection, as it was.
        EXPECT_EQ(vtest::QpdfEncryptionShown(target, c.target.owner), shown);
        EXPECT_EQ(vtest::QpdfRequiresPassword(target), !c.target.user.isEmpty());
        if (!c.asked && !c.source.user.isEmpty()) {
            EXPECT_NE(vtest::RunTool("pdftotext", {"-q", target, "-"}).exitCode, 0); // no password: nothing
        }
    }
}

// Files combined into one: the result takes the protection of its protected files; a second file
// protected with other passwords is refused with its reason, a plain one joins.
TEST_F(ProtectedWrites, CombinedFilesKeepTheirProtection)
{
    const vtest::ProtectedVariant variant = vtest::ProtectedVariants()[5]; // AES-256 opened by its owner
    const QString protectedFile = dir.filePath("protected.pdf");
    const QString otherFile = dir.filePath("other.pdf");
    ASSERT_TRUE(vtest::MakeProtectedVariant(plain, protectedFile, variant));
    ASSERT_TRUE(vtest::MakeProtectedVariant(plain, otherFile, vtest::ProtectedVariants()[2]));
    IPdfEngineCombiner* combiner = PDSDK_NewPDFCombinner();
    ASSERT_TRUE(combiner);
    EXPECT_EQ(combiner->AddFile(plain, "plain", nullptr), kCombineTaken);
    EXPECT_EQ(combiner->AddFile(protectedFile, "protected", variant.Password().toUtf8().constData()), kCombineTaken);
    EXPECT_EQ(combiner->AddFile(otherFile, "other", "u128"), kCombineProtection);
    ASSERT_EQ(combiner->Combine(1), 1);
    // Written as the batch tool writes it: no security choice of its own.
    const QString saved = dir.filePath("combined.pdf");
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    ASSERT_TRUE(creator->Begin(combiner->GetResult(), 8));
    EXPECT_EQ(creator->SaveAs(saved, nullptr, nullptr), 1) << creator->GetLastError().toStdString();
    creator->Release();
    ExpectSameProtection(protectedFile, saved, variant.Password());
    EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", "--password=" + variant.Password(), saved}).out.trimmed(), "8");
    combiner->Release();
}

} // namespace
