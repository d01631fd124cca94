#include "online/CloudConvert.h"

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
constexpr TypeInfo kTypes[] = {
    {"pdf-to-ocr", "_OCR.pdf"}, {"pdf-to-word", ".docx"}, {"word-to-pdf", ".pdf"}, {"pdf-to-excel", ".xlsx"},
    {"excel-to-pdf", ".pdf"},   {"pdf-to-ppt", ".pptx"},  {"ppt-to-pdf", ".pdf"},  {"pdf-to-html", ".html.zip"},
    {"html-to-pdf", ".pdf"},    {"pdf-to-text", ".txt"},  {"text-to-pdf", ".pdf"},
};

// Ends a transfer on cancel; progress of transfers is not shown inside the bands here.
class CancelWatch : public CTransferCallback {
public:
    explicit CancelWatch(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    int IsCancelled() override { return m_cancel.load() ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float) override {}

private:
    const std::atomic<bool>& m_cancel;
};

bool GetEnvelope(const QString& url, CloudReply& reply, CTransferCallback* cb)
{
    std::string text;
    return HttpGetText(url, QString(), text, cb) == HttpDone && ParseCloudReply(text, reply);
}

} // namespace

QString ConvertServiceName(int type)
{
    return type >= 0 && type < int(std::size(kTypes)) ? QString::fromLatin1(kTypes[type].service) : QString();
}

QString ConvertOutputSuffix(int type)
{
    return type >= 0 && type < int(std::size(kTypes)) ? QString::fromLatin1(kTypes[type].suffix) : QString();
}

QString SourceExtension(const QString& sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString ConvertOutputPath(const QString& sourcePath, int type)
{
    const QString suffix = ConvertOutputSuffix(type);
    if (suffix.isEmpty() || sourcePath.isEmpty())
        return {};
    const QFileInfo source(sourcePath);
    QString base = source.fileName();
    if (const int dot = base.lastIndexOf(QLatin1Char('.')); dot > 0)
        base.truncate(dot);
    // "_OCR.pdf" keeps its stem; ".docx" becomes the extension.
    const QString stem = type == 0 ? base + QStringLiteral("_OCR") : base;
    const QString ext = type == 0 ? QStringLiteral(".pdf") : suffix;
    const QDir folder = source.absoluteDir();
    const QString sourceAbs = source.absoluteFilePath();
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = folder.filePath(stem + (n ? QString::number(n) : QString()) + ext);
        if (candidate != sourceAbs && !QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

ConvertOutcome RunCloudConversion(const ConvertJob& job, const std::atomic<bool>& cancel,
                                  const ConvertProgress& progress)
{
    int shown = 0;
    auto report = [&](int percent, unsigned status) {
        shown = std::max(shown, std::clamp(percent, 0, 100));
        if (progress)
            progress(shown, status);
    };
    auto fail = [&](ConvertFailure f) { return ConvertOutcome{cancel ? ConvertFailure::Cancelled : f, {}}; };
    CancelWatch watch(cancel);
    const QString service = job.service.isEmpty() ? ConvertServiceName(job.type) : job.service;
    if (service.isEmpty())
        return fail(ConvertFailure::PolicyRefused);
    report(0, IDS_CONVERT_ANALYZING);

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
    if (!StoreInStorage(form, job.sourcePath, &watch, object))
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
    item["ext"] = ext.isEmpty() ? std::string("pdf") : WideToUtf8(ext);
    item["filename"] = object;
    item["key"] = object;
    item["size"] = Json::Int64(job.sourceSize);
    if (job.sorted)
        item["sort"] = 1;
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
    if (cancel ||
        !HttpPostJson(CloudUrl(QStringLiteral("/api/dispatchTask/convert")), Utf8ToWide(job.accessToken),
                      Utf8ToWide(WriteCompactJson(body)), text) ||
        !ParseCloudReply(text, task) || !task.successful || !task.data.isString() || task.data.asString().empty())
        return fail(ConvertFailure::ConvertRefused);

    // 5. Polls, each at least the interval apart, within the overall limit.
    QElapsedTimer clock;
    clock.start();
    std::string resultUrl;
    for (int poll = 0;; ++poll) {
        if (poll > 0) {
            for (int waited = 0; waited < job.pollIntervalMs && !cancel; waited += 10)
                QThread::msleep(std::min(10, job.pollIntervalMs - waited));
        }
        if (cancel)
            return fail(ConvertFailure::Cancelled);
        if (clock.elapsed() > job.timeoutMs)
            return fail(ConvertFailure::TimedOut);
        CloudReply info;
        if (!GetEnvelope(CloudUrl(QStringLiteral("/api/dispatchTask/info"),
                                  {{QStringLiteral("taskId"), Utf8ToWide(task.data.asString())}}),
                         info, &watch) ||
            !info.successful)
            return fail(ConvertFailure::TaskFailed);
        long long code = 0;
        const Json::Value& status = info.data.isObject() ? info.data["taskStatus"] : Json::Value();
        if (!ReadJsonInt(status, "code", code))
            return fail(ConvertFailure::TaskFailed);
        if (code == 2) {
            if (!ReadJsonString(info.data, "url", resultUrl) || !IsSafeServiceAddress(resultUrl))
                return fail(ConvertFailure::DownloadFailed);
            break;
        }
        if (code == 3)
            return fail(ConvertFailure::TaskFailed);
        if (code == 4)
            return fail(ConvertFailure::TaskRejected);
        long long current = 0, total = 0;
        if (ReadJsonInt(info.data, "current", current) && ReadJsonInt(info.data, "total", total) && total > 0 &&
            current >= 0)
            report(30 + int(std::min(current, total) * 40 / total), 0);
        else if (code == 1)
            report(std::min(shown + 1, 70), 0);
    }

    // 6. The result beside the source, never over an existing file.
    report(70, IDS_CONVERT_SAVING);
    const QString output = job.outputPath.isEmpty() ? ConvertOutputPath(job.sourcePath, job.type) : job.outputPath;
    if (output.isEmpty() || !HttpDownloadFile(Utf8ToWide(resultUrl), output, QString(), &watch))
        return fail(ConvertFailure::DownloadFailed);
    report(100, 0);
    return {ConvertFailure::None, output};
}

} // namespace online
