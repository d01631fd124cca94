// Work killed while its named temporary files exist (a print into a PDF file, a compression, a batch
// output): the next start removes every one of them through the records the work kept, whichever
// folder they are in, and leaves the user's files alone.
#include "batchrun/BatchOutputs.h"
#include "document/SafeFileReplace.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCompressor.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfSheetWriter.h"
#include "tests/batchrun/BatchTestSupport.h"
#include "tests/common/KilledChild.h"

namespace {

bool HasCompressStage(const QString& folder)
{
    return !QDir(folder).entryList({".vorelpdf-compress-*"}, QDir::Files | QDir::Hidden).isEmpty();
}

// The working half, run as a child process by the test below: starts the work named in the
// environment on the source and stops for good once its temporary files exist.
TEST(KilledWork, DISABLED_Child)
{
    const QString kind = qEnvironmentVariable("VOREL_KILLED_WORK_KIND");
    const QString source = qEnvironmentVariable("VOREL_KILLED_WORK_SOURCE");
    const QByteArray password = qgetenv("VOREL_KILLED_WORK_PASSWORD");
    const QString folder = QFileInfo(source).absolutePath();
    // The parent's data folder, where the next start looks for the records.
    qputenv("XDG_DATA_HOME", qgetenv("VOREL_KILLED_WORK_DATA"));
    PDF_LoadSDK();
    EngineDocumentRef doc(PDSDK_NewDocument());
    doc->SetPassword(password);
    ASSERT_EQ(doc->Load(source, 0), kPdfLoadOk);
    if (kind == "print") {
        EngineRef<IPdfEngineSheetWriter> writer(PDSDK_NewSheetWriter());
        ASSERT_EQ(writer->Begin(folder + "/printed.pdf", doc.get()), 1) << writer->GetLastError().toStdString();
        ASSERT_EQ(writer->BeginSheet(612, 792), 1);
        vtest::ReadyToBeKilled();
    } else if (kind == "compress") {
        VPDCMPSDK_InitEnv();
        VPDCMPSDK_Document compressing = VPDCMPSDK_OpenDocument(source, password.constData());
        ASSERT_TRUE(compressing);
        struct Watch {
            QString folder;
        } watch{folder};
        VPDCMPSDK_DoOptimze(
            compressing, QString(), folder + "/small.pdf", 0,
            [](void* context, int) {
                if (HasCompressStage(static_cast<Watch*>(context)->folder))
                    vtest::ReadyToBeKilled();
                return 0;
            },
            &watch);
        FAIL() << "the compression ended without a stage file";
    } else if (kind == "batch") {
        SaveDocumentChecked(doc.get(), folder + "/out.pdf", doc->GetPageCount(),
                            [](const QString&) { vtest::ReadyToBeKilled(); });
        FAIL() << "the batch output was never written";
    } else {
        FAIL() << "no such work: " << kind.toStdString();
    }
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(KilledWork, NamedTemporaryFilesGoAtTheNextStart)
{
    PDF_LoadSDK();
    const struct {
        const char* kind;
        const char* leftover; // the shape of the temporary file the work leaves
        bool protectedSource;
    } cases[] = {
        {"print", ".print-*.pdf", false},
        {"print", ".print-*.pdf", true},
        {"compress", ".vorelpdf-compress-*.tmp", false},
        {"batch", ".vorelpdf-*.part", false},
    };
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString records = SaveRecordFolder();
    ASSERT_TRUE(records.startsWith(data)) << records.toStdString();
    const vtest::ProtectedVariant aes = vtest::ProtectedVariants()[4];
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.protectedSource ? " protected" : ""));
        const QString folder = dir.filePath(QStringLiteral("work-%1-%2").arg(c.kind).arg(c.protectedSource));
        QDir().mkpath(folder);
        QString source = batchtest::MakePdf(folder + "/doc.pdf", 40);
        if (c.protectedSource) {
            ASSERT_TRUE(vtest::MakeProtectedVariant(source, folder + "/locked.pdf", aes));
            QFile::remove(source);
            source = folder + "/locked.pdf";
        }
        const QStringList before = Entries(folder);

        QProcessEnvironment env;
        env.insert("VOREL_KILLED_WORK_KIND", c.kind);
        env.insert("VOREL_KILLED_WORK_SOURCE", source);
        env.insert("VOREL_KILLED_WORK_PASSWORD", c.protectedSource ? aes.Password() : QString());
        env.insert("VOREL_KILLED_WORK_DATA", data);
        const QString failed = vtest::KillChildWhenReady("KilledWork.DISABLED_Child", env);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        // Killed: its temporary file stays behind, and so does its record.
        EXPECT_FALSE(QDir(folder).entryList({c.leftover}, QDir::Files | QDir::Hidden).isEmpty())
            << Entries(folder).join(", ").toStdString();
        EXPECT_FALSE(QDir(records).entryList(QDir::Files).isEmpty());
        // The next start: nothing the work made is left, the source is untouched, no record stays.
        EXPECT_GE(RemoveUnfinishedSaves(), 1);
        EXPECT_EQ(Entries(folder), before);
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty());
    }
    if (dataBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataBefore);
}

} // namespace
