/*
 * Fetches the update description, downloads a file to disk and checks it against the description's
 * size and digest. The check sorts what it fetched into newer, current or no answer. A download
 * streams blocks through a sink into a QSaveFile, so the target path changes only on commit.
 * Verification is a separate step for the caller to run after a successful download. Cancel and
 * stop requests come in through atomics that are polled during the transfer.
 */
#include "online/UpdateInfo.h"

#include "app/Language.h"
#include "engine/EngineCallbacks.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "platform/StandardFolders.h"
#include "resources/ResourceIds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// An update description is a few lines; anything longer is not one.
constexpr size_t kMaxManifestBytes = 64 * 1024;

// Lets the HTTP client poll the caller's flag. It holds a reference, so the atomic must outlive
// the transfer.
struct CancelFlag : CTransferCallback {
    explicit CancelFlag(const std::atomic<bool>& f) : flag(f) {}
    const std::atomic<bool>& flag;
    int IsCancelled() override { return flag.load() ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float) override {}
};

} // namespace

UpdateAnswer FetchUpdateInfo(UpdateInfoRecord* record, const std::atomic<bool>& cancel, const QString& running,
                             int languageId)
{
    CancelFlag flag(cancel);
    std::string text;
    // The flag is read again after the transfer, because a cancel may arrive once the last byte is
    // in; the record then stays untouched.
    if (online::HttpGetBytes(online::UpdateManifestUrl(), kMaxManifestBytes, text, &flag) != online::HttpDone || cancel)
        return UpdateAnswer::None;
    if (ParseUpdateManifest(text, running, languageId, record))
        return UpdateAnswer::Newer;
    // A page that is no description (a portal's sign-in page, say) is no answer either.
    const QString offered = CIniText(text).Value(QStringLiteral("SetupInfo"), QStringLiteral("Version"));
    // "0" parses as a version, so 2 can only mean the offered text is none. "5.1" gives -1 and
    // counts as Current; an empty version gives 2 and counts as None.
    return CompareVersionText(QStringLiteral("0"), offered) == 2 ? UpdateAnswer::None : UpdateAnswer::Current;
}

QString GetUpdaterFolder()
{
    const QString base = GetAppDataFolder();
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(QStringLiteral("Updater"));
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return QString();
    return folder + QLatin1Char('/');
}

namespace {

// Writes the blocks into the temporary file and reports progress with the average rate.
struct DownloadSink : online::IHttpStreamSink {
    // None of these pointers is owned. file and stop must be set before the transfer, since
    // OnBlock uses them untested; cb may be null.
    QSaveFile* file = nullptr;
    CUpdateDownloadCallback* cb = nullptr;
    const std::atomic<bool>* stop = nullptr;
    long long written = 0;
    long long maxBytes = -1;
    // These two flags tell Download why OnBlock broke off, which the transfer's result code alone
    // does not.
    bool writeFailed = false;
    bool tooLong = false;
    QElapsedTimer clock;

    void OnLength(long long total) override
    {
        clock.start();
        if (maxBytes > 0 && total > maxBytes)
            tooLong = true; // refused before a byte is written
        if (cb)
            cb->OnTotalSize(total);
    }
    bool OnBlock(const char* data, size_t size) override
    {
        if (stop->load() || tooLong)
            return false;
        // Checked before writing: with a limit of 1000 and 900 written, a block of 200 is refused
        // whole and written stays 900.
        if (maxBytes > 0 && written + qint64(size) > maxBytes) {
            tooLong = true;
            return false;
        }
        if (file->write(data, qint64(size)) != qint64(size)) {
            writeFailed = true;
            return false;
        }
        written += qint64(size);
        const qint64 ms = clock.elapsed();
        // The rate is in bytes per second: 3,000,000 bytes after 1500 ms give 2,000,000. In the
        // first millisecond it is 0, which avoids dividing by zero.
        if (cb)
            cb->OnProgress(written, ms > 0 ? written * 1000 / ms : 0);
        return true;
    }
    bool Cancelled() override { return stop->load(); }
};

// What ended a transfer that did not complete (a write failure has the file's own text). Every
// failure has one, whatever the order in which a stall, a cut and the size limit arrive.
QString DownloadFailure(int code, bool stopped, bool tooLong)
{
    // The order sets which cause is named: the size limit, then a stop, and the transfer's code
    // only when neither applies.
    if (tooLong)
        return LoadLangString(IDS_UPDATE_TOO_LONG);
    if (stopped)
        return LoadLangString(IDS_UPDATE_STOPPED);
    switch (code) {
    case online::HttpBadUrl:
        return LoadLangString(IDS_UPDATE_BAD_URL);
    case online::HttpNoConnection:
        return LoadLangString(IDS_UPDATE_NO_CONNECTION);
    case online::HttpNoRequest:
        return LoadLangString(IDS_UPDATE_NO_REQUEST);
    default:
        return LoadLangString(IDS_UPDATE_TRANSFER_FAILED);
    }
}

} // namespace

int CHttpDownloader::Download(const QString& url, const QString& localPath, long long maxBytes)
{
    // Results of an earlier run are cleared, but m_stop is not: after a Stop, this object
    // completes no further download.
    m_written = 0;
    m_error.clear();
    if (localPath.isEmpty()) {
        m_error = LoadLangString(IDS_UPDATE_NO_TARGET);
        return 0;
    }
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return 0;
    }
    DownloadSink sink;
    sink.file = &file;
    sink.cb = m_callback;
    sink.stop = &m_stop;
    sink.maxBytes = maxBytes;
    const int code = online::HttpGetStream(url, sink);
    m_written = sink.written;
    // The flags count even when the transfer reports HttpDone, so a stop at the last moment or an
    // announced length over the limit still fails.
    if (code != online::HttpDone || m_stop || sink.writeFailed || sink.tooLong) {
        m_error = sink.writeFailed ? file.errorString() : DownloadFailure(code, m_stop, sink.tooLong);
        file.cancelWriting();
        return 0;
    }
    // Until this call the target path is untouched; commit moves the temporary file into place.
    if (!file.commit()) {
        m_error = file.errorString();
        return 0;
    }
    // Runs on the thread that called Download, before any digest has been checked.
    if (m_callback)
        m_callback->OnFinished();
    return 1;
}

DownloadBar DownloadProgress(long long written, long long total)
{
    DownloadBar bar;
    if (total <= 0)
        return bar; // no length announced: the bar stays empty until the end
    // A server sending more than it announced cannot push the bar past its end.
    written = std::clamp(written, 0LL, total);
    // A total of 1,000,000 with 500,000 written gives range 15, pos 7 and 50 percent.
    const long long unit = total >= 65536 ? 65536 : 1;
    bar.range = int(total / unit);
    bar.pos = int(written / unit);
    // Adding half the total rounds to nearest: 2 of 3 bytes give (200 + 1) / 3 = 67.
    bar.percent = int(std::min<long long>(100, (written * 100 + total / 2) / total));
    return bar;
}

bool VerifyDownloadedFile(const QString& path, const UpdateInfoRecord& record)
{
    QFile file(path);
    bool ok = false;
    bool sizeOk = false;
    const qulonglong size = record.size.toULongLong(&sizeOk);
    // The cheap tests come first, so a file of the wrong length is never hashed.
    if (sizeOk && record.sha256.size() == 64 && file.open(QIODevice::ReadOnly) && qulonglong(file.size()) == size) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (hash.addData(&file))
            ok = hash.result().toHex() == record.sha256.toLower().toLatin1();
    }
    // Closed before removal, because Windows does not normally delete a file that is open.
    file.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}
