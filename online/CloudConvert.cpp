/*
 * Converts one file in the cloud: it gets an upload policy, stores the file, starts a task, polls
 * it and downloads the result. RunCloudConversion does all this in order on the calling thread and
 * blocks until the end, so it belongs on a worker. The first step that fails ends the job with its
 * own failure value, and a set cancel flag turns that value into Cancelled. One watch object
 * serves the requests, passing on the cancel and, during upload and download, the progress.
 */
#include "online/CloudConvert.h"

#include "app/Language.h"
#include "document/OutputNames.h"
#include "engine/EngineCallbacks.h"
#include "online/CloudJson.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/StorageUpload.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace online {
namespace {

struct TypeInfo {
    const char* service;
    const char* suffix;
};
// The position in this table is the type number that callers pass, so entries must keep their
// places: 0 is the OCR entry that ConvertOutputPath treats specially, and 1 gives "pdf-to-word"
// with ".docx".
constexpr TypeInfo kTypes[] = {
    {"pdf-to-ocr", "_OCR.pdf"}, {"pdf-to-word", ".docx"}, {"word-to-pdf", ".pdf"}, {"pdf-to-excel", ".xlsx"},
    {"excel-to-pdf", ".pdf"},   {"pdf-to-ppt", ".pptx"},  {"ppt-to-pdf", ".pdf"},  {"pdf-to-html", ".html.zip"},
    {"html-to-pdf", ".pdf"},    {"pdf-to-text", ".txt"},  {"text-to-pdf", ".pdf"},
};

// Ends a transfer on cancel and maps its percentage into a band of the task's bar.
class BandWatch : public CTransferCallback {
public:
    BandWatch(const std::atomic<bool>& cancel, std::function<void(int)> report)
        : m_cancel(cancel), m_report(std::move(report))
    {
    }
    // Equal bounds switch reporting off while the cancel keeps working.
    void SetBand(int from, int to)
    {
        m_from = from;
        m_to = to;
    }
    int IsCancelled() override { return m_cancel.load() ? 1 : 0; }
    void SetRange(float, float) override {}
    // Half of a transfer in the band 70 to 100 reports 70 + 50 * 30 / 100 = 85. The negated
    // comparison also drops a NaN, which "percent <= 0" would let through.
    void SetPos(float percent) override
    {
        if (m_to <= m_from || !(percent > 0.0f))
            return;
        const double p = std::min(double(percent), 100.0);
        m_report(m_from + int(p * (m_to - m_from) / 100.0));
    }

private:
    const std::atomic<bool>& m_cancel;
    std::function<void(int)> m_report;
    int m_from = 0, m_to = 0; // no band: requests that only need the cancel
};

// 0 means not set, and the built-in values below apply. They are atomic because a conversion may
// read them on another thread.
std::atomic<int> g_testPollIntervalMs{0}, g_testTimeoutMs{0};
constexpr int kPollIntervalMs = 1000;
constexpr int kTimeoutMs = 10 * 60 * 1000;

// True only says that a readable reply came; whether the service agreed is in reply.successful,
// which the caller has to check.
bool GetEnvelope(const QString& url, CloudReply& reply, CTransferCallback* cb)
{
    std::string text;
    return HttpGetText(url, QString(), text, cb) == HttpDone && ParseCloudReply(text, reply);
}

} // namespace

void SetConvertTimingForTesting(int pollIntervalMs, int timeoutMs)
{
    g_testPollIntervalMs = std::max(0, pollIntervalMs);
    g_testTimeoutMs = std::max(0, timeoutMs);
}

QString ConvertFailureText(ConvertFailure failure)
{
    // There is no default case, so a compiler can warn when a new failure value lacks its text.
    switch (failure) {
    case ConvertFailure::None:
        return {};
    case ConvertFailure::SourceMissing:
        return LoadLangString(IDS_CONVERT_FAIL_SOURCE);
    case ConvertFailure::PolicyRefused:
        return LoadLangString(IDS_CONVERT_FAIL_POLICY);
    case ConvertFailure::UploadFailed:
        return LoadLangString(IDS_CONVERT_FAIL_UPLOAD);
    case ConvertFailure::NoObject:
        return LoadLangString(IDS_CONVERT_FAIL_NO_OBJECT);
    case ConvertFailure::ConvertRefused:
        return LoadLangString(IDS_CONVERT_FAIL_REFUSED);
    case ConvertFailure::TaskFailed:
        return LoadLangString(IDS_CONVERT_FAIL_TASK);
    case ConvertFailure::TaskRejected:
        return LoadLangString(IDS_CONVERT_FAIL_REJECTED);
    case ConvertFailure::TimedOut:
        return LoadLangString(IDS_CONVERT_FAIL_TIMEOUT);
    case ConvertFailure::DownloadFailed:
        return LoadLangString(IDS_CONVERT_FAIL_DOWNLOAD);
    case ConvertFailure::Cancelled:
        return LoadLangString(IDS_CONVERT_FAIL_CANCELLED);
    }
    return {};
}

QString ConvertServiceName(int type)
{
    // A type outside the table gives an empty name, which RunCloudConversion turns into a failure
    // before any request.
    return type >= 0 && type < int(std::size(kTypes)) ? QString::fromLatin1(kTypes[type].service) : QString();
}

QString ConvertOutputSuffix(int type)
{
    return type >= 0 && type < int(std::size(kTypes)) ? QString::fromLatin1(kTypes[type].suffix) : QString();
}

QString ConvertOutputPath(const QString& sourcePath, int type, const QString& folder)
{
    const QString suffix = ConvertOutputSuffix(type);
    if (suffix.isEmpty() || sourcePath.isEmpty())
        return {};
    const QFileInfo source(sourcePath);
    QString base = source.fileName();
    // Only the last extension goes: "report.v2.docx" becomes "report.v2". A dot in first place is
    // kept, so ".profile" does not end up as an empty name.
    if (const int dot = base.lastIndexOf(QLatin1Char('.')); dot > 0)
        base.truncate(dot);
    // "_OCR.pdf" keeps its stem; ".docx" becomes the extension.
    const QString stem = type == 0 ? base + QStringLiteral("_OCR") : base;
    const QString ext = type == 0 ? QStringLiteral(".pdf") : suffix;
    const QDir target = folder.isEmpty() ? source.absoluteDir() : QDir(QFileInfo(folder).absoluteFilePath());
    const QString sourceAbs = source.absoluteFilePath();
    // The first try has no number, later ones put it before the extension: "report.docx",
    // "report1.docx", or "report_OCR1.pdf" for OCR. That is why the OCR suffix was split into stem
    // and extension above.
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = target.filePath(stem + (n ? QString::number(n) : QString()) + ext);
        const QFileInfo info(candidate);
        // exists() follows links and is false for a broken one, so isSymLink() is asked too. The
        // comparison keeps the source's own path out even when that file is gone.
        if (candidate != sourceAbs && !info.exists() && !info.isSymLink())
            return candidate;
    }
    // All 10000 names are taken; the caller reports this as a failed download.
    return {};
}

ConvertOutcome RunCloudConversion(const ConvertJob& job, const std::atomic<bool>& cancel,
                                  const ConvertProgress& progress)
{
    int shown = 0;
    // The bar never runs backwards: a lower percentage is raised to the one already shown. A
    // repeat is dropped unless it brings a new status text, which is how the first report gets
    // through at 0.
    auto report = [&](int percent, unsigned status) {
        const int next = std::max(shown, std::clamp(percent, 0, 100));
        if (next == shown && status == 0)
            return;
        shown = next;
        if (progress)
            progress(shown, status);
    };
    // A request ended by the cancel looks like a failure of its step, so the flag is looked at
    // first and the user's cancel is not shown as an error.
    auto fail = [&](ConvertFailure f) { return ConvertOutcome{cancel ? ConvertFailure::Cancelled : f, {}}; };
    BandWatch watch(cancel, [&](int percent) { report(percent, 0); });
    const QString service = job.serviceName.isEmpty() ? ConvertServiceName(job.type) : job.serviceName;
    // The job's own value comes first, then the one set for tests, then the built-in one; the time
    // limit below follows the same order.
    const int pollIntervalMs = job.pollIntervalMs > 0 ? job.pollIntervalMs
                               : g_testPollIntervalMs ? g_testPollIntervalMs.load()
                                                      : kPollIntervalMs;
    const int timeoutMs = job.timeoutMs > 0 ? job.timeoutMs : g_testTimeoutMs ? g_testTimeoutMs.load() : kTimeoutMs;
    if (service.isEmpty())
        return fail(ConvertFailure::PolicyRefused);
    report(0, IDS_CONVERT_ANALYZING);
    if (!QFileInfo(job.sourcePath).isFile())
        return fail(ConvertFailure::SourceMissing);

    // 1. Upload policy.
    const QString ext = SourceExtension(job.sourcePath);
    CloudReply policy;
    if (!GetEnvelope(CloudUrl(QStringLiteral("/api/oss/clientToken"), {{QStringLiteral("ext"), ext}}), policy,
                     &watch) ||
        !policy.successful)
        return fail(ConvertFailure::PolicyRefused);
    StorageForm form;
    if (!ReadStorageForm(policy.data, form))
        return fail(ConvertFailure::PolicyRefused);

    // 2. The file to the storage: the policy's fields only, never the account's token.
    std::string object;
    watch.SetBand(0, 30);
    const bool uploaded = StoreInStorage(form, job.sourcePath, &watch, object);
    // The band is closed at once, or the small requests that follow would move the bar with their
    // own percentages.
    watch.SetBand(0, 0);
    if (!uploaded)
        return fail(ConvertFailure::UploadFailed);
    report(30, 0);

    // 3. Nonce: a refusal ends the task; no answer goes on with an empty nonce.
    std::string nonce;
    CloudReply nonceReply;
    if (GetEnvelope(CloudUrl(QStringLiteral("/api/dispatchTask/getNonceStr")), nonceReply, &watch)) {
        if (!nonceReply.successful)
            return fail(ConvertFailure::ConvertRefused);
        if (nonceReply.data.isString())
            nonce = nonceReply.data.asString();
    }
    if (object.empty())
        return fail(ConvertFailure::NoObject);

    // 4. Convert.
    Json::Value item(Json::objectValue), body(Json::objectValue);
    // A source without an extension is declared as pdf. Both name fields below carry the storage
    // object, not the local file name.
    item["ext"] = ext.isEmpty() ? std::string("pdf") : WideToUtf8(ext);
    item["filename"] = object;
    item["key"] = object;
    item["size"] = Json::Int64(job.sourceSize);
    if (job.sorted)
        item["sort"] = 1;
    // Asks for the service name and not for type 0, so a job that brings its own service name gets
    // the OCR fields as well.
    if (service == QLatin1String("pdf-to-ocr")) {
        item["pageRange"] = "0";
        item["options"] = job.ocrLanguages.isEmpty() ? std::string("English") : WideToUtf8(job.ocrLanguages);
    }
    body["fileInfoList"].append(item);
    body["nonceStr"] = nonce;
    body["operateType"] = WideToUtf8(service);
    report(30, IDS_CONVERT_CONVERTING);
    std::string text;
    CloudReply task;
    // The cancel is tested here because a nonce request it interrupted does not end the job by
    // itself. This is the one request that is given the account's token. The reply's data must be
    // the task's id as a text that is not empty.
    if (cancel ||
        !HttpPostJson(CloudUrl(QStringLiteral("/api/dispatchTask/convert")), job.accessToken,
                      Utf8ToWide(WriteCompactJson(body)), text, &watch) ||
        !ParseCloudReply(text, task) || !task.successful || !task.data.isString() || task.data.asString().empty())
        return fail(ConvertFailure::ConvertRefused);

    // 5. Polls, each at least the interval after the one before, within the overall limit.
    QElapsedTimer clock;
    // Started only after the task was accepted, so a slow upload does not use up the time limit.
    clock.start();
    std::string resultUrl;
    for (int poll = 0;; ++poll) {
        if (poll > 0) {
            // Sleeps in slices of at most 10 ms so that a cancel is noticed quickly; an interval
            // of 25 is waited as 10, 10 and 5. The first poll goes out at once.
            for (int waited = 0; waited < pollIntervalMs && !cancel; waited += 10)
                QThread::msleep(std::min(10, pollIntervalMs - waited));
        }
        if (cancel)
            return fail(ConvertFailure::Cancelled);
        if (clock.elapsed() > timeoutMs)
            return fail(ConvertFailure::TimedOut);
        CloudReply info;
        // There is no second try: one poll without a successful answer ends the job.
        if (!GetEnvelope(CloudUrl(QStringLiteral("/api/dispatchTask/info"),
                                  {{QStringLiteral("taskId"), Utf8ToWide(task.data.asString())}}),
                         info, &watch) ||
            !info.successful)
            return fail(ConvertFailure::TaskFailed);
        long long code = 0;
        // isObject() comes first because JsonCpp does not allow a key lookup on a text or an
        // array. The expression yields a temporary copy, which the reference keeps alive.
        const Json::Value& status = info.data.isObject() ? info.data["taskStatus"] : Json::Value();
        if (!ReadJsonInt(status, "code", code))
            return fail(ConvertFailure::TaskFailed);
        // Code 2 brings the result's address and is the only way out of the loop that leads to the
        // download. Codes 3 and 4 end the job, and other codes keep polling.
        if (code == 2) {
            if (!ReadJsonString(info.data, "url", resultUrl) || !IsSafeServiceAddress(resultUrl))
                return fail(ConvertFailure::DownloadFailed);
            break;
        }
        if (code == 3)
            return fail(ConvertFailure::TaskFailed);
        if (code == 4)
            return fail(ConvertFailure::TaskRejected);
        // The service's own count where it gives one, else a slow creep while it works.
        long long current = 0, total = 0;
        // The task fills 30 to 70: 3 of 4 gives 30 + 3 * 40 / 4 = 60. total > 0 prevents a
        // division by zero, and min() holds a count beyond the total at 70. Without a count, code
        // 1 adds one point per poll up to 70.
        if (ReadJsonInt(info.data, "current", current) && ReadJsonInt(info.data, "total", total) && total > 0 &&
            current >= 0)
            report(30 + int(std::min(current, total) * 40 / total), 0);
        else if (code == 1)
            report(std::min(shown + 1, 70), 0);
    }

    // 6. The result beside the source, never over an existing file.
    report(70, IDS_CONVERT_SAVING);
    // A path given by the job is used as it stands. Otherwise the free name is looked for only
    // now, after the long wait, when other files may have appeared.
    const QString output =
        job.outputPath.isEmpty() ? ConvertOutputPath(job.sourcePath, job.type, job.outputFolder) : job.outputPath;
    if (output.isEmpty())
        return fail(ConvertFailure::DownloadFailed);
    report(72, 0);
    // With 72 already shown, the start of the download does not move the bar: 6 % maps to 71 and
    // is dropped, 10 % maps to 73.
    watch.SetBand(70, 100);
    if (cancel || !HttpDownloadFile(Utf8ToWide(resultUrl), output, QString(), &watch))
        return fail(ConvertFailure::DownloadFailed);
    if (cancel) {
        // Cancelled after the last byte: the user asked for nothing, so nothing stays.
        QFile::remove(output);
        return fail(ConvertFailure::Cancelled);
    }
    report(100, 0);
    return {ConvertFailure::None, output};
}

} // namespace online
