/*
 * Adapts the split, image export and conversion features to the plain job and outcome types of the
 * batch run. Each adapter copies the job into the feature's own request, runs it to the end on the
 * calling thread and translates the result back, so the batch run needs none of the feature
 * headers.
 */
#include "batch/FeatureBatchServices.h"

#include "export/PageImageExport.h"
#include "online/CloudConvert.h"
#include "pages/SplitEngines.h"

#include <QFileInfo>

namespace {

BatchPartsOutcome Split(const BatchSplitJob& job)
{
    SplitNaming naming;
    naming.folder = job.folder;
    naming.separator = QStringLiteral("_");
    naming.baseName = job.baseName;
    SplitProgress progress;
    progress.cancelled = job.cancelled;
    SplitOutcome outcome;
    // Mode 1 ignores job.value, mode 2 takes it as the size limit, and any other mode takes it as
    // the page count.
    switch (job.mode) {
    case 1:
        outcome = SplitByTopBookmarks(job.source, job.password, naming, progress);
        break;
    case 2:
        outcome = SplitByFileSize(job.source, job.password, job.value, naming, progress);
        break;
    default:
        outcome = SplitByPageCount(job.source, job.password, job.value, naming, progress);
        break;
    }
    return {outcome.parts, outcome.error, outcome.cancelled};
}

BatchImagesOutcome PageImages(const BatchImagesJob& job)
{
    CPageImageExporter exporter;
    exporter.m_strFilePath = job.source;
    exporter.m_strPassword = job.password;
    exporter.m_strImageFolder = job.folder;
    exporter.m_nImageFormat = job.png ? kImagePng : kImageJpeg;
    // The page callback must be set before Run, which does the whole export before it returns.
    exporter.onPage = job.onPage;
    const PageImageExportResult result = exporter.Run(job.stop);
    BatchImagesOutcome outcome;
    outcome.opened = result.opened;
    outcome.cancelled = result.cancelled;
    outcome.written = result.written;
    outcome.failed = result.failed;
    outcome.error = result.error;
    return outcome;
}

BatchConvertFailure Convert(const BatchConvertJob& job, const std::atomic<bool>& cancel,
                            const std::function<void(int)>& progress)
{
    online::ConvertJob request;
    request.sourcePath = job.source;
    // The size is read from disk at this moment; Qt reports 0 for a file that does not exist.
    request.sourceSize = QFileInfo(job.source).size();
    request.serviceName = job.serviceName;
    request.ocrLanguages = job.ocrLanguages;
    request.pollIntervalMs = job.pollIntervalMs;
    request.accessToken = job.accessToken;
    request.sorted = true;
    request.outputPath = job.outputPath;
    // Capturing progress by reference relies on the callback being used only during this call. The
    // second callback argument is dropped, as the batch run takes a percentage alone.
    const online::ConvertOutcome outcome =
        online::RunCloudConversion(request, cancel, [&progress](int percent, unsigned) { progress(percent); });
    // Upload and download failures both become Transfer. Failures without a case of their own
    // count as Refused, so a new kind also ends up there until it gets its own case.
    switch (outcome.failure) {
    case online::ConvertFailure::None:
        return BatchConvertFailure::None;
    case online::ConvertFailure::UploadFailed:
    case online::ConvertFailure::DownloadFailed:
        return BatchConvertFailure::Transfer;
    case online::ConvertFailure::Cancelled:
        return BatchConvertFailure::Cancelled;
    default:
        return BatchConvertFailure::Refused;
    }
}

} // namespace

// The initialisers are matched by position, so their order must follow the member order of
// BatchServices.
BatchServices FeatureBatchServices() { return {Split, PageImages, Convert}; }
