#include "engine/PdfCreator.h"

#include "engine/QpdfSecurity.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuSaveTarget.h"
#include "platform/DiskSpace.h"
#include "platform/WriteRecords.h"
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

enum class SecurityChoice { Keep, Reset, Set, KeepWithPermissions };

// State of one write, reached from the library's output callbacks.
struct SaveSink {
    QFileDevice* file = nullptr;
    IEnginePause* pause = nullptr;
    CTransferCallback* progress = nullptr;
    long long written = 0;
    long long handedToDisk = 0; // bytes whose writing to the disk has been started
    long long dropped = 0;      // bytes written to the disk and dropped from the cache
    float upper = 1;
    bool cancelled = false;
    bool ioError = false;
};

// Starts the disk writing what has been written so far, in steps of a few megabytes, without
// waiting for it: the final sync before the file replaces the original then finds little left
// to write, instead of the whole file. Durability still rests on that sync alone.
//
// The step before the one just started is waited for and dropped from the cache: the copy then
// writes into the few megabytes of cache it just gave back instead of taking fresh memory for
// the whole file (on a machine short of free memory, every fresh page costs more than writing
// it; 539 MB: 2-3 s of system time against 0.3-0.5 s). The original is still whole on disk.
void StartWriteBehind(SaveSink* sink)
{
#ifdef Q_OS_LINUX
    constexpr long long kStep = 8ll << 20;
    const long long pending = sink->written - sink->handedToDisk;
    if (pending < kStep)
        return;
    if (!sink->file->flush())
        return; // the write that failed reports it
    const int fd = sink->file->handle();
    if (fd < 0)
        return;
    ::sync_file_range(fd, sink->handedToDisk, pending, SYNC_FILE_RANGE_WRITE);
    if (const long long before = sink->handedToDisk - sink->dropped; before > 0) {
        if (::sync_file_range(fd, sink->dropped, before,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
            ::posix_fadvise(fd, sink->dropped, before, POSIX_FADV_DONTNEED);
        sink->dropped = sink->handedToDisk;
    }
    sink->handedToDisk = sink->written;
#else
    (void)sink;
#endif
}

// C++ work of a write callback: 0 to go on, 1 cancelled, 2 write error. Never throws.
int SinkWrite(SaveSink* sink, const void* data, size_t size)
{
    try {
        if (sink->file->write(static_cast<const char*>(data), qint64(size)) != qint64(size)) {
            sink->ioError = true;
            return 2;
        }
        sink->written += (long long)size;
        StartWriteBehind(sink);
        if (sink->progress && (!sink->pause || sink->pause->NeedToPause())) {
            sink->progress->SetPos(std::min(float(sink->written), sink->upper));
            if (sink->progress->IsCancelled()) {
                sink->cancelled = true;
                return 1;
            }
        }
    } catch (...) {
        sink->ioError = true;
        return 2;
    }
    return 0;
}

void SinkWriteFn(fz_context* ctx, void* state, const void* data, size_t size)
{
    const int status = SinkWrite(static_cast<SaveSink*>(state), data, size);
    if (status == 1)
        fz_throw(ctx, FZ_ERROR_ABORT, "save cancelled");
    if (status == 2)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the file");
}

int64_t SinkTellFn(fz_context*, void* state) { return static_cast<SaveSink*>(state)->written; }

int MethodOf(int algorithm)
{
    switch (algorithm) {
    case kPdfRc4_128:
        return PDF_ENCRYPT_RC4_128;
    case kPdfAes128:
        return PDF_ENCRYPT_AES_128;
    case kPdfAes256:
        return PDF_ENCRYPT_AES_256;
    default:
        return -1;
    }
}

// Replaces every object the library cannot parse by null; how many were.
int NullUnreadableObjects(pdf_document* doc)
{
    fz_context* ctx = mu::Ctx();
    int count = 0;
    mu::TryCall(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    int replaced = 0;
    for (int num = 1; num < count; ++num) {
        mu::Owned<pdf_obj> obj(ctx);
        const bool readable = mu::TryCall(ctx, [&] { obj.reset(pdf_load_object(ctx, doc, num)); });
        obj.reset();
        if (!readable && mu::TryCall(ctx, [&] { pdf_update_object(ctx, doc, num, PDF_NULL); }))
            ++replaced;
    }
    return replaced;
}

void CopyPassword(char* dst, const std::string& src)
{
    const size_t n = std::min(src.size(), size_t(127));
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

class MuCreator final : public IPdfEngineCreator {
public:
    ~MuCreator() override { Forget(); }
    void Release() override { delete this; }

    int Begin(IPdfEngineDocument* doc, int) override
    {
        m_doc = dynamic_cast<MuDocument*>(doc);
        m_choice = SecurityChoice::Keep;
        return m_doc && m_doc->IsLoaded() ? 1 : 0;
    }
    void WriteInPlaceUnsynced() override { m_inPlaceUnsynced = true; }
    void ResetSecurity() override
    {
        Forget();
        m_choice = SecurityChoice::Reset;
    }
    int SetPasswordSecurity(int permissions, const char* ownerPassword, const char* userPassword, int algorithm, int,
                            int encryptMetadata) override
    {
        const int method = MethodOf(algorithm);
        if (method < 0)
            return 0;
        m_algorithm = algorithm;
        const std::string owner = ownerPassword ? ownerPassword : "";
        const std::string user = userPassword ? userPassword : "";
        // The format stores at most 127 bytes of a password.
        if (owner.size() > 127 || user.size() > 127)
            return 0;
        Forget();
        m_security.method = method;
        m_security.permissions = permissions;
        m_security.owner = owner;
        m_security.user = user;
        m_encryptMetadata = encryptMetadata != 0;
        m_choice = SecurityChoice::Set;
        return 1;
    }
    void KeepPasswordsWithPermissions(int permissions, int encryptMetadata) override
    {
        Forget();
        m_security.permissions = permissions;
        m_encryptMetadata = encryptMetadata != 0;
        m_choice = SecurityChoice::KeepWithPermissions;
    }
    int SaveAs(const QString& path, IEnginePause* pause, CTransferCallback* progress) override;
    int GetLastStatus() const override { return m_status; }
    QString GetLastError() const override { return m_error; }

private:
    void Forget() { m_security.Clear(); }
    int Fail(int status, const QString& error)
    {
        m_status = status;
        m_error = error;
        return 0;
    }
    // Writing `path` failed with the system's text: a full disk has a status of its own.
    int FailWrite(const QString& path, const QString& systemText)
    {
        return Fail(WriteFailedForSpace(path, systemText) ? kPdfSaveNoSpace : kPdfSaveFailed,
                    WriteFailureText(path, systemText));
    }

    // What the library writes, and how qpdf then rewrites it for what the library cannot write.
    int Write(pdf_document* doc, pdf_write_options& opts, QFileDevice& out, SaveSink& sink);
    // `writeError`: the system's text when writing `out` failed.
    QString Rewrite(const QString& stage, QFileDevice& out, QString* writeError) const;
    bool NeedsRewrite() const
    {
        return m_copyTaken || m_choice == SecurityChoice::KeepWithPermissions ||
               (m_choice == SecurityChoice::Set && !m_encryptMetadata);
    }

    MuDocument* m_doc = nullptr;
    SecurityChoice m_choice = SecurityChoice::Keep;
    MuSavedSecurity m_security;
    bool m_encryptMetadata = true;
    int m_algorithm = 0;
    // Writes the stage encrypted under a password of its own, to be rewritten with a protection
    // copied whole: nothing of a protected file's pages lies on disk in clear.
    void EncryptStage(pdf_write_options& opts)
    {
        quint32 random[6];
        QRandomGenerator::system()->fillRange(random);
        m_stagePassword = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
        memset(random, 0, sizeof random);
        opts.do_encrypt = PDF_ENCRYPT_AES_256;
        opts.permissions = -4;
        CopyPassword(opts.opwd_utf8, m_stagePassword.toStdString());
        CopyPassword(opts.upwd_utf8, m_stagePassword.toStdString());
        m_copyTaken = true;
    }

    bool m_inPlaceUnsynced = false;
    bool m_copyTaken = false;           // this write takes a protection copied whole
    QpdfSecurityTemplate m_ownSecurity; // the document's own, read from its file
    QByteArray m_stagePassword;         // of the stage such a write goes through
    int m_status = kPdfSaveOk;
    QString m_error;
};

int MuCreator::SaveAs(const QString& path, IEnginePause* pause, CTransferCallback* progress)
{
    if (!m_doc || path.isEmpty() || !mu::BaseContext())
        return Fail(kPdfSaveFailed, QStringLiteral("nothing to save"));
    DocChange change(m_doc->Mutex());
    pdf_document* doc = m_doc->Pdf();
    if (!doc)
        return Fail(kPdfSaveFailed, QStringLiteral("the document is not loaded"));
    fz_context* ctx = mu::Ctx();

    m_copyTaken = false;
    m_ownSecurity.Wipe();
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    opts.do_garbage = 1; // drops objects left behind by page and annotation changes
    // The encryption choice is always explicit, except for keeping an encrypted file's own
    // security, which the library can only do on a document it has not yet written with an
    // explicit choice (it would write a file no password opens): that case is refused.
    if (m_choice == SecurityChoice::Set) {
        opts.do_encrypt = m_security.method;
        opts.permissions = m_security.permissions;
        CopyPassword(opts.opwd_utf8, m_security.owner);
        CopyPassword(opts.upwd_utf8, m_security.user);
    } else if ((m_choice == SecurityChoice::Keep || m_choice == SecurityChoice::KeepWithPermissions) &&
               m_doc->LoadedEncrypted()) {
        if (m_doc->ExplicitSecuritySaved())
            return Fail(kPdfSaveFailed, QStringLiteral("reload the document before saving it with its own security"));
        opts.do_encrypt = PDF_ENCRYPT_KEEP;
        if (m_choice == SecurityChoice::Keep && doc->repair_attempted) {
            // The library writes a repaired file's own encryption back so that no password opens
            // it: the file's encryption is taken from the file itself, as for pages of another.
            QString error;
            m_ownSecurity = QpdfCaptureSecurity(m_doc->GetPath(), m_doc->OpenPassword(), &error);
            if (m_ownSecurity.Empty())
                return Fail(kPdfSaveFailed,
                            error.isEmpty() ? QStringLiteral("the file's protection cannot be read") : error);
            EncryptStage(opts);
        }
    } else if (m_choice == SecurityChoice::KeepWithPermissions) {
        return Fail(kPdfSaveFailed, QStringLiteral("the document has no security of its own to keep"));
    } else if (m_choice == SecurityChoice::Keep && !m_doc->TakenSecurity().Empty()) {
        EncryptStage(opts);
    } else {
        opts.do_encrypt = PDF_ENCRYPT_NONE;
    }

    MuSaveTarget file(path, m_inPlaceUnsynced);
    if (!file.Open()) {
        memset(opts.opwd_utf8, 0, sizeof opts.opwd_utf8);
        memset(opts.upwd_utf8, 0, sizeof opts.upwd_utf8);
        return Fail(kPdfSaveFailed, file.Device().errorString());
    }
    SaveSink sink;
    sink.pause = pause;
    sink.progress = progress;
    // The output is about as large as the file it came from; a document made in memory has none,
    // so its object count gives the estimate.
    qint64 estimate = m_doc->GetPath().isEmpty() ? 0 : QFileInfo(m_doc->GetPath()).size();
    if (estimate <= 0)
        estimate = qint64(pdf_xref_len(ctx, doc)) * 512;
    sink.upper = float(std::max<qint64>(estimate, 1));
    if (progress)
        progress->SetRange(0, sink.upper);

    // What the library cannot write itself goes first to a stage beside the target, already
    // encrypted, and is rewritten from there into the target.
    // Recorded, so that the next start removes it after a kill.
    std::unique_ptr<RecordedTempFile> stage;
    if (NeedsRewrite()) {
        stage = std::make_unique<RecordedTempFile>();
        if (!stage->Create(QFileInfo(path).absolutePath(), QStringLiteral(".stage-"), QStringLiteral(".pdf"))) {
            memset(opts.opwd_utf8, 0, sizeof opts.opwd_utf8);
            memset(opts.upwd_utf8, 0, sizeof opts.upwd_utf8);
            file.Cancel();
            return Fail(kPdfSaveFailed, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    QFileDevice& out = stage ? static_cast<QFileDevice&>(*stage) : file.Device();
    // Until the file is complete and in place, nothing draws from the document: a progress
    // callback that repaints would read objects the writer is renumbering.
    struct WritingScope {
        MuDocument& doc;
        explicit WritingScope(MuDocument& d) : doc(d) { doc.SetWriting(true); }
        ~WritingScope() { doc.SetWriting(false); }
    } writing(*m_doc);
    int wrote = Write(doc, opts, out, sink);
    // Objects the library cannot parse (a damaged token, say) stop the writer wherever they are,
    // also where nothing uses them. Other readers take them as null: written so, once.
    if (wrote == kPdfSaveFailed && !sink.ioError && NullUnreadableObjects(doc) > 0 && out.seek(0) && out.resize(0)) {
        SaveSink again;
        again.pause = pause;
        again.progress = progress;
        again.upper = sink.upper;
        sink = again;
        wrote = Write(doc, opts, out, sink);
    }
    memset(opts.opwd_utf8, 0, sizeof opts.opwd_utf8);
    memset(opts.upwd_utf8, 0, sizeof opts.upwd_utf8);

    if (wrote != kPdfSaveOk) {
        // The reason is taken before the cancel, which replaces it with its own words.
        const QString systemText = out.errorString();
        file.Cancel();
        if (wrote == kPdfSaveCancelled)
            return Fail(kPdfSaveCancelled, QStringLiteral("cancelled"));
        return sink.ioError ? FailWrite(path, systemText)
                            : Fail(kPdfSaveFailed, QStringLiteral("the document cannot be written"));
    }
    if (stage) {
        if (!stage->flush()) {
            const QString systemText = stage->errorString();
            file.Cancel();
            return FailWrite(path, systemText);
        }
        QString writeError;
        const QString error = Rewrite(stage->fileName(), file.Device(), &writeError);
        m_stagePassword.fill('\0');
        if (!writeError.isEmpty()) {
            file.Cancel();
            return FailWrite(path, writeError);
        }
        if (!error.isEmpty()) {
            file.Cancel();
            return Fail(kPdfSaveFailed, error);
        }
    }
    if (!file.Commit())
        return FailWrite(path, file.Device().errorString());
    if (progress)
        progress->SetPos(sink.upper);

    m_status = kPdfSaveOk;
    m_error.clear();
    return 1;
}

int MuCreator::Write(pdf_document* doc, pdf_write_options& opts, QFileDevice& out, SaveSink& sink)
{
    fz_context* ctx = mu::Ctx();
    sink.file = &out;
    m_doc->PrepareToWrite();
    // Even a write that stops half way has changed the library's security state.
    if (opts.do_encrypt != PDF_ENCRYPT_KEEP)
        m_doc->SetExplicitSecuritySaved();
    mu::Owned<fz_output> output(ctx);
    SaveSink* sinkPtr = &sink;
    const bool written = mu::TryCall(ctx, [&] {
        output.reset(fz_new_output(ctx, 64 * 1024, sinkPtr, SinkWriteFn, nullptr, nullptr));
        output->tell = SinkTellFn;
        pdf_write_document(ctx, doc, output, &opts);
        fz_close_output(ctx, output);
    });
    if (sink.cancelled)
        return kPdfSaveCancelled;
    return written && !sink.ioError ? kPdfSaveOk : kPdfSaveFailed;
}

QString MuCreator::Rewrite(const QString& stage, QFileDevice& out, QString* writeError) const
{
    QpdfSecurityChange change;
    QByteArray openWith;
    if (m_copyTaken) {
        change.mode = QpdfSecurityChange::CopyFrom;
        change.from = m_ownSecurity.Empty() ? &m_doc->TakenSecurity() : &m_ownSecurity;
        openWith = m_stagePassword;
    } else if (m_choice == SecurityChoice::KeepWithPermissions) {
        change.mode = QpdfSecurityChange::KeepPasswords;
        openWith = m_doc->OpenPassword(); // the owner password the document was opened with
    } else {
        change.mode = QpdfSecurityChange::NewPasswords;
        change.ownerPassword = QByteArray::fromStdString(m_security.owner);
        change.userPassword = QByteArray::fromStdString(m_security.user);
        change.algorithm = m_algorithm;
        openWith = change.ownerPassword.isEmpty() ? change.userPassword : change.ownerPassword;
    }
    change.permissions = m_security.permissions;
    change.encryptMetadata = m_encryptMetadata;
    const QString error = QpdfRewriteSecurity(stage, openWith, change, [&](const char* data, size_t size) {
        if (out.write(data, qint64(size)) == qint64(size))
            return true;
        *writeError =
            out.errorString().isEmpty() ? QStringLiteral("The file could not be written.") : out.errorString();
        return false;
    });
    change.ownerPassword.fill('\0');
    change.userPassword.fill('\0');
    openWith.fill('\0');
    return error;
}

} // namespace

long long PDSDK_MeasureSaveSize(IPdfEngineDocument* engine)
{
    auto* doc = dynamic_cast<MuDocument*>(engine);
    if (!doc || !mu::BaseContext())
        return -1;
    DocLock lock(doc->Mutex());
    pdf_document* pdf = doc->Pdf();
    if (!pdf)
        return -1;
    doc->PrepareToWrite();
    fz_context* ctx = mu::Ctx();
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    opts.do_garbage = 1;
    opts.do_encrypt = PDF_ENCRYPT_NONE;
    long long counted = 0;
    long long* countedPtr = &counted;
    mu::Owned<fz_output> out(ctx);
    const bool ok = mu::TryCall(ctx, [&] {
        out.reset(fz_new_output(
            ctx, 64 * 1024, countedPtr,
            [](fz_context*, void* state, const void*, size_t size) {
                *static_cast<long long*>(state) += (long long)size;
            },
            nullptr, nullptr));
        out->tell = [](fz_context*, void* state) -> int64_t { return *static_cast<long long*>(state); };
        pdf_write_document(ctx, pdf, out, &opts);
        fz_close_output(ctx, out);
    });
    return ok ? counted : -1;
}

IPdfEngineCreator* PDSDK_NewCreator()
{
    if (!mu::BaseContext())
        return nullptr;
    return new MuCreator;
}
