#pragma once
// What a batch run asks of the features above it: splitting a file into parts, drawing its pages
// as images and the cloud conversion. The run itself links only the document and the engine; the
// batch tool's window fills these (FeatureBatchServices) from the split, export and online
// libraries. A run whose mode needs an empty one fails those files with the reason.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// One file split into parts "<base>_Part <n>.pdf" inside `folder` (which exists and is empty).
struct BatchSplitJob {
    QString source;
    QByteArray password; // UTF-8, empty for none
    int mode = 0;        // 0 pages, 1 top-level bookmarks, 2 file size
    int value = 1;       // pages or megabytes per part
    QString folder;
    QString baseName;
    std::function<bool()> cancelled;
};

// Whatever a feature wrote for one file: its outputs, or why it stopped.
struct BatchPartsOutcome {
    QStringList parts; // complete files, in order
    QString error;     // empty when it ran to its end or was cancelled
    bool cancelled = false;
};

// One file's pages drawn into `folder` (made when missing) as PNG or JPEG images.
struct BatchImagesJob {
    QString source;
    QByteArray password;
    QString folder;
    bool png = true;
    std::function<void(int page, int count)> onPage; // before each page, on the run's thread
    const std::atomic<int>* stop = nullptr;          // set: stop between pages
};

struct BatchImagesOutcome {
    bool opened = false;
    bool cancelled = false;
    int written = 0;
    int failed = 0;
    QString error; // why nothing could be written, or the first failure
};

// One file sent to the conversion service; the result downloaded to `outputPath`.
struct BatchConvertJob {
    QString source;
    QString serviceName;
    QString ocrLanguages;
    QString accessToken;
    int pollIntervalMs = 0;
    QString outputPath;
};

enum class BatchConvertFailure { None, Transfer, Refused, Cancelled };

struct BatchServices {
    std::function<BatchPartsOutcome(const BatchSplitJob&)> split;
    std::function<BatchImagesOutcome(const BatchImagesJob&)> pageImages;
    std::function<BatchConvertFailure(const BatchConvertJob&, const std::atomic<bool>& cancel,
                                      const std::function<void(int percent)>& progress)>
        convert;
};
