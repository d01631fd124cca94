#pragma once
// One run of the batch tool, without any window: the files, passwords, output folder and options
// are a snapshot taken when the user pressed Start, the run reports through IBatchReport (called
// on the worker thread) and stops between files and pages once `cancel` is set. Every file ends
// done, failed or skipped, with the reason; outputs never replace a source or an earlier output
// (a numbered name is taken), except where the user chose to change the source itself, and then
// only by a complete, checked file.

#include "batchrun/BatchServices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class IPdfEnginePageDesigner;

enum BatchFileStatus : int { kBatchDone = 0, kBatchWorking = 1, kBatchFailed = 2, kBatchSkipped = 3 };

struct BatchFile {
    QString path;
    QByteArray password; // UTF-8, empty when none was given
};

struct BatchOptions {
    int mode = -1;
    QString operation;
    QString outputExt;
    bool sameFolder = false;                    // outputs beside each source
    QString folder;                             // the output folder otherwise
    int splitMode = 0;                          // 0 pages, 1 top-level bookmarks, 2 file size
    int splitValue = 1;                         // pages or megabytes per part (checked before the run)
    int designAction = 0;                       // 0 add, 1 update, 2 remove
    IPdfEnginePageDesigner* designer = nullptr; // not owned; its document may be open in the editor
    int compressLevel = 2;
    bool allInOne = false;
    QString ocrLanguages = QStringLiteral("English,");
    std::string accessToken;
    int pollIntervalMs = 1000;
    // The features the modes call (split, page images, conversion); see BatchServices.
    BatchServices services;
    // Sees each temporary file a page design writes before it is checked (tests only).
    std::function<void(const QString&)> designWritten;
};

class IBatchReport {
public:
    virtual ~IBatchReport() = default;
    // The file the run works on now (0-based) and its name.
    virtual void Current(int index, int count, const QString& name) = 0;
    // The percentage the mode reports (the dialog maps a compress run's values into the file's share).
    virtual void Progress(int percent) = 0;
    virtual void Status(int index, int status, const QString& reason) = 0;
    // A folder that Open shows (same-folder outputs), and the single output of a merging run.
    virtual void OutputFolder(const QString& folder) = 0;
    virtual void ResultPath(const QString& path) = 0;
    // Asks the user for a file's open password (on the user-interface thread, while the worker
    // waits); false when none is given.
    virtual bool AskPassword(const QString& path, QString* password) = 0;
    // Stamps the design on the document the editor has open (the designer's own), through that
    // document so that it can be undone, and writes `outputPath` from it unless that is empty.
    // Runs on the user-interface thread. Empty on success, else the reason.
    virtual QString DesignOpenDocument(const QString& outputPath, int kind, int action) = 0;
};

struct BatchSummary {
    int done = 0;
    int failed = 0;
    int skipped = 0;
    bool cancelled = false;
    QStringList outputs; // every file written
};

// Runs the whole batch. The caller checks the options first (BatchStartProblem).
BatchSummary RunBatch(const std::vector<BatchFile>& files, const BatchOptions& options, const std::atomic<bool>& cancel,
                      IBatchReport& report);

// Why Start cannot run with these options: the text id of the message, 0 when it can.
// splitText is the text of the number box.
unsigned BatchStartProblem(const BatchOptions& options, const QString& splitText, int* splitValue);
