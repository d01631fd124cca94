/*
 * Checks the options of a batch and sends the run to the worker for its operation.
 * BatchStartProblem comes first, since RunBatch does not check the folder or split number itself.
 * The worker reports and counts its files through the shared context, whose summary is returned.
 */
#include "batchrun/BatchRun.h"

#include "batchrun/BatchRunContext.h"
#include "batchrun/BatchTasks.h"
#include "resources/ResourceIds.h"

BatchSummary RunBatch(const std::vector<BatchFile>& files, const BatchOptions& options, const std::atomic<bool>& cancel,
                      IBatchReport& report)
{
    BatchRunContext run(files, options, cancel, report);
    if (files.empty())
        return run.summary;
    const int code = BatchTaskCode(options.operation);
    // Codes 0 to 12 all convert; the create mode does too, whatever its code.
    if ((code >= 0 && code <= 5) || code == 11 || code == 12 || (code >= 6 && code <= 10) ||
        options.mode == kBatchCreate)
        RunConversion(run);
    else if (code >= 13 && code <= 24)
        RunPageDesign(run);
    else if (code == 25)
        RunCombine(run);
    else if (code == 26)
        RunSplit(run);
    else if (code == 27)
        RunCompress(run);
    else
        for (int i = 0; i < run.Count(); ++i)
            run.Failed(i, BatchReasonText(BatchReason::NotConvertible));
    return run.summary;
}

unsigned BatchStartProblem(const BatchOptions& options, const QString& splitText, int* splitValue)
{
    // An all-in-one create run needs the chosen folder even when sameFolder is set.
    const bool needsFolder = !options.sameFolder || (options.mode == kBatchCreate && options.allInOne);
    if (needsFolder && (options.folder.trimmed().isEmpty() || !QFileInfo(options.folder).isDir()))
        return IDS_BATCH_FOLDER_MISSING;
    if (options.mode == kBatchSplit && options.splitMode != 1) {
        bool ok = false;
        const int n = splitText.trimmed().toInt(&ok);
        // " 5 " passes as 5; "0", "2.5" and empty text are refused, leaving *splitValue unchanged.
        if (!ok || n < 1)
            return IDS_BATCH_MAX_VALUE;
        if (splitValue)
            *splitValue = n;
    }
    return 0;
}
