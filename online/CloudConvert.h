#pragma once
// One cloud conversion or OCR of a file, run synchronously on a worker: upload policy, storage
// upload, nonce, convert, polls until the task ends, and the result downloaded beside the source
// under a name that replaces nothing. It reports progress and status through callbacks (called on
// the worker) and never touches a widget.
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class CTransferCallback;

namespace online {

// "pdf-to-ocr" .. "text-to-pdf" for types 0 .. 10; empty for another number.
QString ConvertServiceName(int type);
// "_OCR.pdf" (replaces the extension), ".docx", ... ; empty for another number.
QString ConvertOutputSuffix(int type);
// The output beside the source (or in folder when given); when that name is taken (or is the
// source), "name1.ext", "name2.ext", ... Empty for a type without a suffix.
QString ConvertOutputPath(const QString& sourcePath, int type, const QString& folder = {});

enum class ConvertFailure {
    None,
    SourceMissing, // the source is not a readable file
    PolicyRefused,
    UploadFailed,
    NoObject,
    ConvertRefused,
    TaskFailed,   // status 3, or a poll the service refused
    TaskRejected, // status 4
    TimedOut,
    DownloadFailed,
    Cancelled,
};

// What the user is told about a failure (a whole sentence); empty for None.
QString ConvertFailureText(ConvertFailure failure);

struct ConvertJob {
    QString sourcePath;
    qint64 sourceSize = 0;
    int type = 1;
    QString serviceName;  // "operateType"; empty: the type's
    QString ocrLanguages; // "pdf-to-ocr": the keys each followed by ","; empty sends "English"
    // Sent as the convert request's Authorization only (never to the storage); empty: none.
    QString accessToken;
    QString outputFolder;   // empty: beside the source
    int pollIntervalMs = 0; // 0: the standard interval (1 s) or the test hook's
    int timeoutMs = 0;      // 0: the standard limit (10 min) or the test hook's
    // The batch tool sends "sort":1 in its file item and downloads to the path it chose (empty:
    // a free name in the output folder).
    bool sorted = false;
    QString outputPath;
};

// Tests and the driver only: the poll interval and overall limit of jobs that name none; zeros
// restore the standard.
void SetConvertTimingForTesting(int pollIntervalMs, int timeoutMs);

struct ConvertOutcome {
    ConvertFailure failure = ConvertFailure::None;
    QString outputPath; // set only on success
};

// percent 0-100 (never going back), status text id (0: unchanged). The upload moves the bar
// through 0-30, the service's work through 30-70 and the download through 70-100.
using ConvertProgress = std::function<void(int percent, unsigned statusId)>;

ConvertOutcome RunCloudConversion(const ConvertJob& job, const std::atomic<bool>& cancel,
                                  const ConvertProgress& progress);

} // namespace online
