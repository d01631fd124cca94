// Combine: every file's pages, in list order, into "<first base name>_Combine.pdf".
#include "batchrun/BatchOutputs.h"
#include "batchrun/BatchRunContext.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCombiner.h"
#include "engine/PdfDocument.h"

#include <memory>

// Feeds the batch's files to one combiner in list order, merges them and saves a single PDF, so
// the accepted files share one outcome. Their indexes wait in taken without a final mark until the
// save has succeeded, failed or been cancelled, while a refused file is marked at once and the
// others go on. The output name and, with sameFolder, the folder come from the first accepted file
// with a non-empty base name.
void RunCombine(BatchRunContext& run)
{
    const EngineRef<IPdfEngineCombiner> combiner(PDSDK_NewPDFCombinner());
    const int n = run.Count();
    QString first, firstFolder;
    std::vector<int> taken;
    for (int i = 0; i < n; ++i) {
        if (run.Cancelled()) {
            // SkipRest starts at the current file, so the files accepted before it need their own
            // mark.
            for (int t : taken)
                run.Skipped(t, BatchReasonText(BatchReason::Cancelled));
            run.SkipRest(i);
            return;
        }
        const BatchFile& file = run.files[size_t(i)];
        const QString name = BatchBaseName(file.path);
        run.Begin(i, name + QStringLiteral(".pdf"));
        const int r = combiner->AddFile(file.path, name, file.password.isEmpty() ? nullptr : file.password.constData());
        if (r == kCombineTaken) {
            taken.push_back(i);
            if (first.isEmpty() && !name.isEmpty()) {
                first = name;
                firstFolder = QFileInfo(file.path).absolutePath();
            }
        } else {
            run.Failed(i, BatchLoadReason(r));
        }
        // Adding files fills the first 80 percent: four files step through 20, 40, 60 and 80.
        run.report.Progress(int(100.0 / n * (i + 1) * 0.8));
    }
    combiner->Combine(1);
    IPdfEngineDocument* result = combiner->GetResult();
    if (!result)
        return; // every file has failed already
    auto endTaken = [&](bool done, const QString& reason) {
        for (int t : taken)
            done ? run.Done(t) : run.Failed(t, reason);
    };
    // A cancel during the merge is noticed here, before the output is written. The loop is over,
    // so the summary flag is set directly instead of through SkipRest.
    if (run.Cancelled()) {
        for (int t : taken)
            run.Skipped(t, BatchReasonText(BatchReason::Cancelled));
        run.summary.cancelled = true;
        return;
    }
    const QString folder = run.options.sameFolder ? firstFolder : run.options.folder;
    const QString output =
        FreeOutputPath(folder, first + QStringLiteral("_Combine"), QStringLiteral(".pdf"), run.sources);
    if (output.isEmpty()) {
        endTaken(false, BatchReasonText(BatchReason::NoFreeName));
        return;
    }
    // The combined file takes its protected files' protection, and opens with their password.
    QByteArray password = result->GetProtectionPassword();
    const QString error = SaveDocumentChecked(result, output, combiner->GetPageCount(), {}, password);
    password.fill('\0');
    if (!error.isEmpty()) {
        endTaken(false, error);
        return;
    }
    run.Wrote(output);
    run.report.ResultPath(output);
    endTaken(true, {});
    run.report.Progress(100);
}
