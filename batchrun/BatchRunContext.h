#pragma once
// What every batch worker shares: the snapshot, the cancel flag, the report, the tally of file
// outcomes and the output folder rule.

#include "batchrun/BatchReasons.h"
#include "batchrun/BatchRun.h"

#include <QFileInfo>
#include <QSet>

struct BatchRunContext {
    const std::vector<BatchFile>& files;
    const BatchOptions& options;
    const std::atomic<bool>& cancel;
    IBatchReport& report;
    BatchSummary summary;
    QSet<QString> sources; // absolute paths of every source: never an output

    BatchRunContext(const std::vector<BatchFile>& f, const BatchOptions& o, const std::atomic<bool>& c, IBatchReport& r)
        : files(f), options(o), cancel(c), report(r)
    {
        for (const BatchFile& file : files)
            sources.insert(QFileInfo(file.path).absoluteFilePath());
    }

    int Count() const { return int(files.size()); }
    bool Cancelled() const { return cancel.load(); }

    void Done(int i, const QString& note = {})
    {
        ++summary.done;
        report.Status(i, kBatchDone, note);
    }
    void Failed(int i, const QString& reason)
    {
        ++summary.failed;
        report.Status(i, kBatchFailed, reason);
    }
    void Skipped(int i, const QString& reason)
    {
        ++summary.skipped;
        report.Status(i, kBatchSkipped, reason);
    }
    // Files from `first` on end skipped because the run was cancelled.
    void SkipRest(int first)
    {
        summary.cancelled = true;
        for (int i = first; i < Count(); ++i)
            Skipped(i, BatchReasonText(BatchReason::Cancelled));
    }
    void Wrote(const QString& path) { summary.outputs << path; }

    // The folder a file's outputs go to: beside it, or the chosen folder.
    QString OutputFolder(const QString& source) const
    {
        return options.sameFolder ? QFileInfo(source).absolutePath() : options.folder;
    }
    // Shows file i as the current one and marks it working.
    void Begin(int i, const QString& name)
    {
        report.Current(i, Count(), name);
        report.Status(i, kBatchWorking, {});
    }
    // The output folder of file i when it exists (recorded for Open when it is the file's own
    // folder); otherwise empty, and the file has failed.
    QString UsableFolder(int i)
    {
        const QString folder = OutputFolder(files[size_t(i)].path);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            Failed(i, BatchReasonText(BatchReason::NoFolder));
            return {};
        }
        if (options.sameFolder)
            report.OutputFolder(folder);
        return folder;
    }
};

// The workers of the modes.
void RunCombine(BatchRunContext& run);
void RunCompress(BatchRunContext& run);
void RunSplit(BatchRunContext& run);
void RunPageDesign(BatchRunContext& run);
void RunConversion(BatchRunContext& run);
