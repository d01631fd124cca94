// Split: each file into parts inside a new folder named after it.
#include "batch/BatchOutputs.h"
#include "batch/BatchRunContext.h"
#include "pages/SplitEngines.h"

#include <QDir>
#include <QFile>

// Works through the files in order. A failure ends only its own file, while a cancel hands the
// current index to SkipRest and ends the whole run.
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
        SplitNaming naming;
        naming.folder = folder;
        naming.separator = QStringLiteral("_");
        naming.baseName = base;
        SplitProgress progress;
        // Lets the split engine ask for a cancel in the middle of a file; the check at the top of
        // the loop only acts between files.
        progress.cancelled = [&run] { return run.Cancelled(); };
        SplitOutcome outcome;
        // splitValue is a page count by default and a size limit in mode 2; splitting by bookmarks
        // does not use it.
        switch (run.options.splitMode) {
        case 1:
            outcome = SplitByTopBookmarks(file.path, file.password, naming, progress);
            break;
        case 2:
            outcome = SplitByFileSize(file.path, file.password, run.options.splitValue, naming, progress);
            break;
        default:
            outcome = SplitByPageCount(file.path, file.password, run.options.splitValue, naming, progress);
            break;
        }
        if (!outcome.Ok()) {
            // A file that did not split completely leaves nothing behind.
            for (const QString& part : outcome.parts)
                QFile::remove(part);
            // rmdir removes only an empty folder, so the parts have to go first. The clean-up
            // comes before the cancel test, so a cancelled file is tidied up just like a failed
            // one.
            QDir().rmdir(folder);
            if (outcome.cancelled) {
                run.SkipRest(i);
                return;
            }
            run.Failed(i, outcome.error);
            continue;
        }
        for (const QString& part : outcome.parts)
            run.Wrote(part);
        run.Done(i);
        // Share of files handled, rounded down: with three files the first gives 33 and the second
        // 66. Failed files skip this line, so the call after the loop brings the display to 100.
        run.report.Progress(int(100.0 / n * (i + 1)));
    }
    run.report.Progress(100);
}
