// Split: each file into parts inside a new folder named after it.
#include "batchrun/BatchOutputs.h"
#include "batchrun/BatchRunContext.h"

#include <QDir>
#include <QFile>

// Each file passes the same checks in order: a base name, a parent folder, a free folder name, the
// new folder, then the split service. A file that fails one is left behind and the loop moves on,
// so one bad file does not stop the batch. Only cancellation ends the run early.
void RunSplit(BatchRunContext& run)
{
    const int n = run.Count();
    for (int i = 0; i < n; ++i) {
        if (run.Cancelled()) {
            run.SkipRest(i);
            return;
        }
        const BatchFile& file = run.files[size_t(i)];
        const QString base = BatchBaseName(file.path);
        run.Begin(i, base + QStringLiteral(".pdf"));
        if (base.isEmpty()) {
            run.Failed(i, BatchReasonText(BatchReason::CannotOpen));
            continue;
        }
        const QString parent = run.UsableFolder(i);
        if (parent.isEmpty())
            continue;
        // A folder of its own that nothing else uses; parts are never written into an old one.
        const QString folder = FreeFolderPath(parent, base);
        if (folder.isEmpty()) {
            run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
            continue;
        }
        if (!QDir().mkdir(folder)) {
            run.Failed(i, BatchReasonText(BatchReason::NoFolder));
            continue;
        }
        // The folder already exists by now, so this exit has to take it away again.
        if (!run.options.services.split) {
            QDir().rmdir(folder);
            run.Failed(i, BatchReasonText(BatchReason::WriteFailed));
            continue;
        }
        BatchSplitJob job;
        job.source = file.path;
        job.password = file.password;
        job.mode = run.options.splitMode;
        job.value = run.options.splitValue;
        job.folder = folder;
        job.baseName = base;
        job.cancelled = [&run] { return run.Cancelled(); };
        const BatchPartsOutcome outcome = run.options.services.split(job);
        // The parts go first because rmdir removes only an empty folder.
        if (!outcome.error.isEmpty() || outcome.cancelled) {
            // A file that did not split completely leaves nothing behind.
            for (const QString& part : outcome.parts)
                QFile::remove(part);
            QDir().rmdir(folder);
            if (outcome.cancelled) {
                // Counting starts at i, not i + 1, because this file's parts have just been
                // deleted.
                run.SkipRest(i);
                return;
            }
            run.Failed(i, outcome.error);
            continue;
        }
        for (const QString& part : outcome.parts)
            run.Wrote(part);
        run.Done(i);
        // With four files this gives 25, 50, 75 and 100.
        run.report.Progress(int(100.0 / n * (i + 1)));
    }
    // Failed files skip the update above, and an empty batch never enters the loop, so the end is
    // reported here.
    run.report.Progress(100);
}
