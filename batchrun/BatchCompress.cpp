// Compress: a smaller copy of each file, "<name>_Compressed.pdf" in the output folder.
#include "app/EngineReasons.h"
#include "batchrun/BatchRunContext.h"
#include "document/OutputNames.h"
#include "engine/PdfCompressor.h"

#include <QDir>

namespace {

// Runs the files one at a time through the compression library, writing a compressed copy of each.
// The struct carries the run through the library's untyped callback pointer, so the progress
// callback can report percentages and ask for a stop once the run is cancelled. The library
// environment is set up before the loop and freed after it, so the loop must be left by break, not
// by return.
struct CompressContext {
    BatchRunContext* run;
};

int CompressProgress(void* context, int percent)
{
    auto* c = static_cast<CompressContext*>(context);
    c->run->report.Progress(percent);
    return c->run->Cancelled() ? 1 : 0;
}

} // namespace

void RunCompress(BatchRunContext& run)
{
    // A level outside 0 to 3 falls back to 1, so both -1 and 4 compress at level 1.
    const int level = run.options.compressLevel >= 0 && run.options.compressLevel <= 3 ? run.options.compressLevel : 1;
    VPDCMPSDK_InitEnv();
    run.report.Progress(0);
    CompressContext context{&run};
    for (int i = 0; i < run.Count(); ++i) {
        if (run.Cancelled()) {
            run.SkipRest(i);
            break;
        }
        const BatchFile& file = run.files[size_t(i)];
        run.Begin(i, QFileInfo(file.path).fileName());
        run.report.Progress(0);
        // Compressed copies are not recorded for Open.
        const QString folder = run.OutputFolder(file.path);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            run.Failed(i, BatchReasonText(BatchReason::NoFolder));
            continue;
        }
        const QString output = CompressOutputPath(QDir(folder).absolutePath() + QLatin1Char('/'), file.path);
        // An output that is itself one of the batch's sources is refused rather than overwritten.
        if (output.isEmpty() || run.sources.contains(output)) {
            run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
            continue;
        }
        VPDCMPSDK_Document doc =
            VPDCMPSDK_OpenDocument(file.path, file.password.isEmpty() ? nullptr : file.password.constData());
        if (!doc) {
            run.Failed(i, BatchReasonText(VPDCMPSDK_NeedDocPassword(file.path) == 1 ? BatchReason::Password
                                                                                    : BatchReason::CannotOpen));
            continue;
        }
        const int status = VPDCMPSDK_DoOptimze(doc, QString(), output, level, CompressProgress, &context);
        // The error text is asked of the document handle, so it must be fetched before the close.
        const QString error = TranslateEngineReason(VPDCMPSDK_GetLastError(doc));
        VPDCMPSDK_CloseDocument(doc);
        // A file the library finds already compact counts as done too, with its output recorded.
        if (status == kCompressSmaller || status == kCompressAlreadyCompact) {
            run.Wrote(output);
            run.Done(i);
        } else if (status == kCompressCancelled) {
            run.SkipRest(i);
            break;
        } else {
            run.Failed(i, error.isEmpty() ? BatchReasonText(BatchReason::WriteFailed) : error);
        }
        run.report.Progress(100);
    }
    VPDCMPSDK_FreeEnv();
}
