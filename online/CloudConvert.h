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
// The source's extension: the text after the last "." of its file name (not of a folder), empty
// when the name has none or starts with its only ".".
QString SourceExtension(const QString& sourcePath);
// The output beside the source; when that name is taken (or is the source), "name1.ext",
// "name2.ext", ... Empty for a type without a suffix.
QString ConvertOutputPath(const QString& sourcePath, int type);

enum class ConvertFailure {
    None,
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

struct ConvertJob {
    QString sourcePath;
    qint64 sourceSize = 0;
    int type = 1;
    QString ocrLanguages; // type 0: the keys each followed by ","; empty sends "English"
    int pollIntervalMs = 1000;
    int timeoutMs = 10 * 60 * 1000;
    // The batch tool names the service's task itself ("images-to-pdf" has no type number), sends
    // the account's token and "sort":1 in its file item, and downloads to the path it chose
    // (empty: ConvertOutputPath).
    QString service;
    std::string accessToken;
    bool sorted = false;
    QString outputPath;
};

struct ConvertOutcome {
    ConvertFailure failure = ConvertFailure::None;
    QString outputPath; // set only on success
};

// percent 0-100 (never going back), status text id (0: unchanged).
using ConvertProgress = std::function<void(int percent, unsigned statusId)>;

ConvertOutcome RunCloudConversion(const ConvertJob& job, const std::atomic<bool>& cancel,
                                  const ConvertProgress& progress);

} // namespace online
