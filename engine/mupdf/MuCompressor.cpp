// The compressor: an image pass (lossy levels), a merge of equal objects, a full rewrite by the
// page engine with garbage collection and compressed streams, then a structure pass with object
// streams. Every stage writes a temporary file beside the output. The results, smallest first, are
// checked against the source page by page; the first that passes (or, when nothing beats the
// source, a copy of it) replaces the output at the end. When none passes, nothing is written.
#include "engine/PdfCompressor.h"

#include "engine/PdfEngine.h"
#include "engine/QpdfRewrite.h"
#include "engine/mupdf/MuCompressCheck.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDeduplicate.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuImageRecompress.h"
#include "engine/mupdf/MuOwned.h"
#include "platform/FileModes.h"
#include "platform/WriteRecords.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

struct VPDCMPSDK_Doc {
    MuDocument* doc = nullptr;
    QString path;
    QByteArray password;
    QString lastError;
};

namespace {

struct LevelSettings {
    int maxDpi;
    int quality;
};
constexpr LevelSettings kLevels[] = {{0, 0}, {150, 80}, {120, 65}, {96, 50}};

// Reports progress as stages of a 0 .. 100 scale and remembers a cancel.
class Progress {
public:
    Progress(VPDCMPSDK_ProgressFn fn, void* context) : m_fn(fn), m_context(context) {}
    // Reports `part` of the stage [from, to]; true when the caller asked to stop.
    bool Report(int from, int to, double part)
    {
        const int percent = from + int((to - from) * std::clamp(part, 0.0, 1.0));
        // Asked on every step, also when the percentage stays, so a cancel is seen at once.
        if (m_fn && !m_cancelled && m_fn(m_context, percent))
            m_cancelled = true;
        return m_cancelled;
    }
    bool Cancelled() const { return m_cancelled; }

private:
    VPDCMPSDK_ProgressFn m_fn;
    void* m_context;
    bool m_cancelled = false;
};

struct WriteState {
    QFile* file;
    Progress* progress;
    int from, to;
    double expected;
    long long written = 0;
    bool ioError = false;
};

void StageWriteFn(fz_context* ctx, void* opaque, const void* data, size_t size)
{
    auto* s = static_cast<WriteState*>(opaque);
    if (s->file->write(static_cast<const char*>(data), qint64(size)) != qint64(size)) {
        s->ioError = true;
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the file");
    }
    s->written += (long long)size;
    if (s->progress->Report(s->from, s->to, double(s->written) / s->expected))
        fz_throw(ctx, FZ_ERROR_ABORT, "cancelled");
}

int64_t StageTellFn(fz_context*, void* opaque) { return static_cast<WriteState*>(opaque)->written; }

// Recorded: the next start removes a stage that a killed run left (as large as the document).
std::unique_ptr<RecordedTempFile> NewStageFile(const QString& folder)
{
    auto file = std::make_unique<RecordedTempFile>();
    if (!file->Create(folder, QStringLiteral(".vorelpdf-compress-"), QStringLiteral(".tmp")))
        return nullptr;
    return file;
}

// The engine's rewrite of the (possibly changed) document into `file`. Empty on success, else why.
QString EngineRewrite(MuDocument* doc, QFile* file, Progress& progress, int from, int to, double expected)
{
    fz_context* ctx = mu::Ctx();
    // Collecting with renumbering gives the pages new object numbers in the document itself.
    const auto changing = doc->ChangingPages();
    doc->PrepareToWrite();
    pdf_document* pdf = doc->Pdf();
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    opts.do_compress_images = 1;
    opts.do_compress_fonts = 1;
    // Content streams are left as they are: rewriting them saved 0.05 % on real manuals and
    // took most of this stage's time.
    // Equal objects were merged before (the engine's own search compares every pair): collect
    // and renumber only. An encrypted file is not renumbered: when keeping the security, the
    // library writes the security dictionary's old number into the trailer, where another
    // object or none now stands (a copy no password opens, its pages blank).
    opts.do_garbage = doc->LoadedEncrypted() ? 1 : 2;
    // A fresh document that was opened with its password keeps its security as it is.
    opts.do_encrypt = doc->LoadedEncrypted() ? PDF_ENCRYPT_KEEP : PDF_ENCRYPT_NONE;
    WriteState state{file, &progress, from, to, std::max(expected, 1.0)};
    WriteState* statePtr = &state;
    mu::Owned<fz_output> out(ctx);
    const bool ok = mu::TryCall(ctx, [&] {
        out.reset(fz_new_output(ctx, 64 * 1024, statePtr, StageWriteFn, nullptr, nullptr));
        out->tell = StageTellFn;
        pdf_write_document(ctx, pdf, out, &opts);
        fz_close_output(ctx, out);
    });
    doc->PageTreeChanged();
    if (ok && file->flush())
        return {};
    if (progress.Cancelled())
        return QStringLiteral("cancelled");
    if (state.ioError)
        return file->errorString();
    return QStringLiteral("the document cannot be rewritten");
}

// Copies `source` into `target` through a file that replaces the target only when complete. A new
// target gets the mode of `original` (the file it is a copy of) within the umask; one written over
// keeps its own.
QString CommitCopy(const QString& source, const QString& target, const QString& original)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const bool existed = QFileInfo::exists(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (!existed && ::fchmod(out.handle(), CopyModeOf(original)) != 0) {
        out.cancelWriting();
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return out.errorString();
        }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return in.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

int Finish(VPDCMPSDK_Doc* doc, int status, const QString& error)
{
    doc->lastError = error;
    return status;
}

} // namespace

void VPDCMPSDK_InitEnv() { PDF_LoadSDK(); }

void VPDCMPSDK_FreeEnv() { PDF_UnLoadSDK(); }

int VPDCMPSDK_NeedDocPassword(const QString& path)
{
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    if (!doc)
        return 0;
    const int status = doc->Load(path, 0);
    if (status == kPdfLoadOk)
        doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return status == kPdfLoadPassword ? 1 : 0;
}

VPDCMPSDK_Document VPDCMPSDK_OpenDocument(const QString& path, const char* utf8Password)
{
    IPdfEngineDocument* engine = PDSDK_NewDocument();
    auto* doc = dynamic_cast<MuDocument*>(engine);
    if (!doc) {
        if (engine)
            PDSDK_ReleaseDocument(engine);
        return nullptr;
    }
    const QByteArray password = utf8Password ? QByteArray(utf8Password) : QByteArray();
    doc->SetPassword(password);
    if (doc->Load(path, 0) != kPdfLoadOk) {
        PDSDK_ReleaseDocument(doc);
        return nullptr;
    }
    auto* handle = new VPDCMPSDK_Doc;
    handle->doc = doc;
    handle->path = path;
    handle->password = password;
    return handle;
}

void VPDCMPSDK_CloseDocument(VPDCMPSDK_Document doc)
{
    if (!doc)
        return;
    doc->doc->Close(0);
    PDSDK_ReleaseDocument(doc->doc);
    doc->password.fill('\0');
    delete doc;
}

QString VPDCMPSDK_GetLastError(VPDCMPSDK_Document doc) { return doc ? doc->lastError : QString(); }

int VPDCMPSDK_DoOptimze(VPDCMPSDK_Document handle, const QString& /*dataFile*/, const QString& outputPath, int level,
                        VPDCMPSDK_ProgressFn progressFn, void* context)
{
    if (!handle)
        return kCompressBadArguments;
    if (outputPath.isEmpty() || level < 0 || level > kCompressLevelMaximum || SameFile(outputPath, handle->path))
        return Finish(handle, kCompressBadArguments, QStringLiteral("The output cannot replace the source file."));
    const QString folder = QFileInfo(outputPath).absolutePath();
    if (!QFileInfo(folder).isDir())
        return Finish(handle, kCompressWriteFailed, QStringLiteral("The folder %1 does not exist.").arg(folder));
    Progress progress(progressFn, context);
    const double sourceSize = double(QFileInfo(handle->path).size());
    MuDocument* doc = handle->doc;
    DocLock lock(doc->Mutex());
    fz_context* ctx = mu::Ctx();
    if (!doc->Pdf())
        return Finish(handle, kCompressFailed, QStringLiteral("The document is not open."));
    progress.Report(0, 100, 0);

    // Stage 1, lossy levels only: images.
    const int imagesEnd = level > 0 ? 25 : 0;
    if (level > 0) {
        ImageRecompressOptions options{kLevels[level].maxDpi, kLevels[level].quality};
        const bool done = RecompressImages(
            ctx, doc->Pdf(), options,
            [&](int step, int total) { return progress.Report(0, imagesEnd, total ? double(step) / total : 1.0); },
            nullptr);
        if (!done)
            return Finish(handle, kCompressCancelled, QString());
    }

    // Stage 2: equal objects merged.
    const int mergeEnd = imagesEnd + 8;
    if (MergeDuplicateObjects(ctx, doc->Pdf(), [&](int step, int total) {
            return progress.Report(imagesEnd, mergeEnd, total ? double(step) / total : 1.0);
        }) < 0)
        return Finish(handle, kCompressCancelled, QString());

    // Stage 3: the engine's rewrite.
    const int rewriteEnd = mergeEnd + 20;
    std::unique_ptr<RecordedTempFile> rewritten = NewStageFile(folder);
    if (!rewritten)
        return Finish(handle, kCompressWriteFailed,
                      QStringLiteral("Cannot write in the folder %1.").arg(QDir::toNativeSeparators(folder)));
    QString rewriteError = EngineRewrite(doc, rewritten.get(), progress, mergeEnd, rewriteEnd, sourceSize);
    if (progress.Cancelled())
        return Finish(handle, kCompressCancelled, QString());
    if (!rewriteError.isEmpty())
        rewritten.reset();
    else
        rewritten->close();

    // Stage 4: object streams over the engine's output, or over the source when the engine failed.
    const int restructureEnd = rewriteEnd + 15;
    std::unique_ptr<RecordedTempFile> restructured = NewStageFile(folder);
    if (restructured) {
        restructured->close();
        const QString input = rewritten ? rewritten->fileName() : handle->path;
        const QpdfRewriteResult r =
            QpdfRewriteCompressed(input, handle->password, restructured->fileName(),
                                  [&](int p) { return progress.Report(rewriteEnd, restructureEnd, p / 100.0); });
        if (r.cancelled || progress.Cancelled())
            return Finish(handle, kCompressCancelled, QString());
        if (!r.ok)
            restructured.reset();
    }
    if (!rewritten && !restructured)
        return Finish(handle, kCompressFailed,
                      rewriteError.isEmpty() ? QStringLiteral("The document cannot be rewritten.") : rewriteError);

    // Stage 5: the results that beat the source, smallest first, each checked against the source
    // page by page; the first that passes is kept. When none is smaller, the source is copied.
    std::vector<std::pair<qint64, QString>> smaller;
    for (RecordedTempFile* stage : {rewritten.get(), restructured.get()}) {
        if (!stage)
            continue;
        const qint64 size = QFileInfo(stage->fileName()).size();
        if (size > 0 && size < qint64(sourceSize))
            smaller.emplace_back(size, stage->fileName());
    }
    std::sort(smaller.begin(), smaller.end());
    QString best;
    QString refused;
    for (size_t i = 0; i < smaller.size() && best.isEmpty(); ++i) {
        const int from = restructureEnd + int((99 - restructureEnd) * i / smaller.size());
        const int to = restructureEnd + int((99 - restructureEnd) * (i + 1) / smaller.size());
        const CompressCheckResult check =
            CheckCompressedCopy(handle->path, smaller[i].second, handle->password, [&](int done, int total) {
                return progress.Report(from, to, total ? double(done) / total : 1.0);
            });
        if (check.cancelled || progress.Cancelled())
            return Finish(handle, kCompressCancelled, QString());
        if (check.passed)
            best = smaller[i].second;
        else if (refused.isEmpty())
            refused = check.why;
    }
    if (best.isEmpty() && !refused.isEmpty())
        return Finish(handle, kCompressUnverified,
                      QStringLiteral("No compressed copy showed the same pages as the original (%1).").arg(refused));
    if (progress.Report(99, 99, 1.0))
        return Finish(handle, kCompressCancelled, QString());
    const bool isSmaller = !best.isEmpty();
    const QString error = CommitCopy(isSmaller ? best : handle->path, outputPath, handle->path);
    if (!error.isEmpty())
        return Finish(handle, kCompressWriteFailed, error);
    progress.Report(0, 100, 1.0);
    return Finish(handle, isSmaller ? kCompressSmaller : kCompressAlreadyCompact, QString());
}
