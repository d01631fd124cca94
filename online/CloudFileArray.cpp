/*
 * Exchanges JSON requests with the service to list, fetch, store, replace and delete the account's
 * files, keeping the fetched list in m_records. An upload passes the content to the storage first
 * and then registers the returned object key with the service; a download first asks the service
 * for an address and then fetches from it. The requests share m_token, which RefreshToken may
 * replace in the middle of an operation, so each attempt reads it again. The functions at the end
 * turn server text and byte counts into display text, digests and local paths.
 */
#include "online/CloudFileArray.h"

#include "online/HttpClient.h"
#include "online/StorageUpload.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace online {
namespace {

// The header line sending the token; empty for a token that would break the request's headers.
QString AuthorizationHeader(const std::string& token)
{
    QString line;
    MakeHeaderLine(QStringLiteral("Authorization"), Utf8ToWide(token), line);
    return line;
}

// One list entry; false for an entry that is not an object or has a field of another type.
bool ReadListEntry(const Json::Value& entry, CCloudFileRecord& record)
{
    if (!entry.isObject())
        return false;
    std::string name, key, md5, id, time, size;
    // A missing or null field reads as empty text and passes; only a field of another type, such
    // as a number for size, drops the entry.
    if (!ReadJsonString(entry, "name", name) || !ReadJsonString(entry, "objectKey", key) ||
        !ReadJsonString(entry, "md5", md5) || !ReadJsonString(entry, "id", id) ||
        !ReadJsonString(entry, "updateTime", time) || !ReadJsonString(entry, "size", size))
        return false;
    record.Name = Utf8ToWide(name);
    record.ObjectKey = Utf8ToWide(key);
    record.Md5 = Utf8ToWide(md5);
    record.Id = Utf8ToWide(id);
    record.UpdateTime = Utf8ToWide(time);
    record.SizeText = CloudSizeTextOf(Utf8ToWide(size));
    // Download, update and delete address a file by its id, and the list is made unique by it, so
    // an entry without one is of no use.
    return !record.Id.isEmpty();
}

} // namespace

bool CCloudFileArray::RefreshToken()
{
    if (m_refreshed || !m_refresher)
        return false;
    // Set before the refresher is called, so one that returns nothing is not asked again. Only
    // FetchCloudFileList clears the flag, so the requests after it share the one refresh.
    m_refreshed = true;
    std::string fresh = m_refresher();
    if (fresh.empty())
        return false;
    m_token = std::move(fresh);
    return true;
}

int CCloudFileArray::FetchCloudFileList(const std::string& token)
{
    m_records.clear();
    m_token = token;
    m_refreshed = false;
    // Files are gathered here and moved to m_records only at the end, so a failure on a later page
    // does not leave half a list.
    std::vector<CCloudFileRecord> found;
    std::set<QString> ids;
    // One page is assumed until the first reply gives the real count: a totalPage of 3 reads pages
    // 1 to 3, while 60 stops after page 50.
    long long totalPages = 1;
    for (int page = 1; page <= totalPages && page <= kMaxListPages; ++page) {
        const QString url =
            CloudUrl(QStringLiteral("/api/file/page"), {{QStringLiteral("current"), QString::number(page)},
                                                        {QStringLiteral("size"), QString::number(kPageSize)}});
        CloudReply reply;
        long long pageSize = 0;
        // An expired token is refreshed once; a page size of 0 is asked for once more.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string text;
            reply = CloudReply();
            // Built inside the loop because RefreshToken may have replaced m_token since the last
            // attempt.
            const QString auth = AuthorizationHeader(m_token);
            if (auth.isEmpty() || HttpGetRaw(url, auth, text, nullptr) != HttpDone || !ParseCloudReply(text, reply))
                return 0;
            if (!reply.successful && reply.code == kCodeTokenExpired && RefreshToken())
                continue;
            // A missing pageSize reads as 0 and gets the repeat below; one that is not a whole
            // number fails the whole list.
            if (!reply.successful || !reply.data.isObject() || !ReadJsonInt(reply.data, "pageSize", pageSize))
                return 0;
            // Only the first attempt repeats a page size of 0; later replies are taken as they
            // are. The third attempt is reached when the first reply had page size 0 and the
            // second reported an expired token.
            if (pageSize != 0 || attempt > 0)
                break;
        }
        if (!reply.successful)
            return 0;
        long long pages = 0;
        // The result is not checked: a missing or unreadable totalPage leaves pages at 0, which
        // ends the loop after page 1.
        ReadJsonInt(reply.data, "totalPage", pages);
        if (page == 1)
            totalPages = pages;
        const Json::Value& result = reply.data["result"];
        // No array here, or an empty one below, ends the reading early but keeps the files found
        // so far.
        if (!result.isArray())
            break;
        for (const Json::Value& entry : result) {
            CCloudFileRecord record;
            // A file that moved between pages while they were read is listed once.
            if (ReadListEntry(entry, record) && ids.insert(record.Id).second)
                found.push_back(std::move(record));
        }
        if (result.empty())
            break;
    }
    m_records = std::move(found);
    return GetCount();
}

int CCloudFileArray::DownloadCloudFile(const QString& localPath, const QString& id, CTransferCallback* cb)
{
    if (id.isEmpty() || localPath.isEmpty())
        return 0;
    const QString url = CloudUrl(QStringLiteral("/api/file/downloadUrl"), {{QStringLiteral("id"), id}});
    CloudReply reply;
    // The second attempt runs only after an expired token was replaced; any other refusal leaves
    // the loop at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string text;
        reply = CloudReply();
        const QString auth = AuthorizationHeader(m_token);
        if (auth.isEmpty() || HttpGetText(url, auth, text, cb) != HttpDone || !ParseCloudReply(text, reply))
            return 0;
        if (reply.successful || reply.code != kCodeTokenExpired || !RefreshToken())
            break;
    }
    // The address comes as a bare text in data, and it must pass IsSafeServiceAddress before
    // anything is fetched from it.
    if (!reply.successful || !reply.data.isString() || !IsSafeServiceAddress(reply.data.asString()))
        return 0;
    if (HttpDownloadFile(Utf8ToWide(reply.data.asString()), localPath, QString(), cb) != HttpDone)
        return 0;
    if (m_recorder)
        m_recorder(localPath, id);
    return 1;
}

// A null body sends the empty JSON post. False means either no usable reply or a refusal by the
// service; only after a refusal does reply hold the service's code and message.
bool CCloudFileArray::PostWithToken(const QString& url, const std::string* body, CloudReply& reply)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string text;
        reply = CloudReply();
        const QString token = Utf8ToWide(m_token);
        const int ok = body ? HttpPostJson(url, token, Utf8ToWide(*body), text) : HttpPostEmptyJson(url, token, text);
        if (!ok || !ParseCloudReply(text, reply))
            return false;
        if (reply.successful || reply.code != kCodeTokenExpired || !RefreshToken())
            break;
    }
    return reply.successful;
}

std::string CCloudFileArray::StoreObject(const QString& localPath, const QString& name, CTransferCallback* cb)
{
    CloudReply reply;
    Json::Value request(Json::objectValue);
    request["fileName"] = WideToUtf8(name);
    const std::string body = WriteCompactJson(request);
    StorageForm form;
    std::string object;
    // The order matters: the reply to the first call supplies the form, and the form is needed to
    // send the file. The first step that fails skips the rest.
    if (!PostWithToken(CloudUrl(QStringLiteral("/api/file/oss/token")), &body, reply) ||
        !ReadStorageForm(reply.data, form) || !StoreInStorage(form, localPath, cb, object))
        return {};
    return object;
}

int CCloudFileArray::UploadFileToCloud(const QString& localPath, const QString& name, QString& objectKey,
                                       CTransferCallback* cb)
{
    const QString storedName = name.isEmpty() ? QFileInfo(localPath).fileName() : name;
    // The digest first: a file that cannot be read is not sent at all.
    const QString md5 = FileMd5Text(localPath);
    if (md5.isEmpty() || storedName.isEmpty())
        return 0;
    const qint64 size = QFileInfo(localPath).size();
    const std::string object = StoreObject(localPath, storedName, cb);
    if (object.empty())
        return 0;
    // Set once the content is stored, so the caller has the key even when the save request below
    // fails and 0 is returned.
    objectKey = Utf8ToWide(object);

    Json::Value request(Json::objectValue);
    request["objectKey"] = object;
    request["name"] = WideToUtf8(storedName);
    request["md5"] = WideToUtf8(md5);
    const std::string body = WriteCompactJson(request);
    CloudReply reply;
    std::string id, time;
    // A missing id still reads successfully as empty text, hence the separate test for it.
    if (!PostWithToken(CloudUrl(QStringLiteral("/api/file/save")), &body, reply) || !reply.data.isObject() ||
        !ReadJsonString(reply.data, "id", id) || id.empty())
        return 0;
    // Optional: without an updateTime the record just has an empty time, and the upload still
    // counts.
    ReadJsonString(reply.data, "updateTime", time);

    // The values follow the member order of CCloudFileRecord. All six are QString, so a swapped
    // pair would compile unnoticed.
    CCloudFileRecord record{objectKey, storedName, md5, Utf8ToWide(time), Utf8ToWide(id), CloudSizeText(size)};
    // Inserting in front moves every existing record up by one index.
    m_records.insert(m_records.begin(), record);
    if (m_recorder)
        m_recorder(localPath, record.Id);
    return 1;
}

// Stores the content as a new object and points the existing id at it. The name goes only into the
// storage request, and m_records is left as it was, so the list shows the old digest and time
// until it is fetched again.
int CCloudFileArray::UpdateCloudFile(const QString& localPath, const QString& name, const QString& id,
                                     CTransferCallback* cb)
{
    const QString storedName = name.isEmpty() ? QFileInfo(localPath).fileName() : name;
    const QString md5 = FileMd5Text(localPath);
    if (id.isEmpty() || md5.isEmpty() || storedName.isEmpty())
        return 0;
    const std::string object = StoreObject(localPath, storedName, cb);
    if (object.empty())
        return 0;
    Json::Value request(Json::objectValue);
    request["objectKey"] = object;
    request["md5"] = WideToUtf8(md5);
    request["id"] = WideToUtf8(id);
    const std::string body = WriteCompactJson(request);
    CloudReply reply;
    return PostWithToken(CloudUrl(QStringLiteral("/api/file/update")), &body, reply) ? 1 : 0;
}

int CCloudFileArray::DeleteCloudFile(const QString& id)
{
    if (id.isEmpty())
        return 0;
    CloudReply reply;
    if (!PostWithToken(CloudUrl(QStringLiteral("/api/file/remove"), {{QStringLiteral("id"), id}}), nullptr, reply))
        return 0;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (it->Id == id) {
            // Erasing invalidates the iterator, so the loop must end here. An id that is not in
            // the list still returns 1, since the service has removed the file.
            m_records.erase(it);
            break;
        }
    return 1;
}

std::time_t ParseServerDateTime(const QString& text)
{
    // The server writes the date first: a text opening with a blank is not one of its dates.
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The whole text must fit the pattern and be a real date: "2024-05-01" without a time and
    // "2024-02-30 10:00:00" both give 0.
    if (!when.isValid())
        return 0;
    return std::time_t(when.toSecsSinceEpoch());
}

QString CloudSizeText(unsigned long long size)
{
    // The whole-number division picks the unit: 1572864 gives "1.50 MB" and 1536 gives "1.50 KB".
    // 1048575 is still below one MB and rounds to "1024.00 KB"; anything under 1024 bytes, 0
    // included, shows as "1 KB".
    if (size / 1048576)
        return QString::asprintf("%.2f MB", double(float(double(size) / 1048576.0)));
    if (size / 1024)
        return QString::asprintf("%.2f KB", double(float(double(size) / 1024.0)));
    return QStringLiteral("1 KB");
}

QString CloudSizeTextOf(const QString& decimal)
{
    bool ok = false;
    // Digits only: no sign, blanks or exponent; a value past 64 bits is refused by the parse.
    for (QChar c : decimal)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // Empty text passes the loop above and is refused here through ok, as is 18446744073709551616,
    // one past the largest value.
    const unsigned long long size = decimal.toULongLong(&ok);
    return ok ? CloudSizeText(size) : QString();
}

QString FileMd5Text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A read error gives an empty text, while an empty file still has a digest of 32 digits, so
    // callers can tell the two apart.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString SafeCloudFileName(const QString& serverName)
{
    // The last path element only, whichever separator the server used.
    QString name = serverName;
    // Without a separator both searches give -1 and the name stays whole; "a/b\c.pdf" becomes
    // "c.pdf".
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char(':'))
            clean += c;
    clean = clean.trimmed();
    // Removes every leading dot, so ".." becomes empty and ends as the fallback name below.
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    // At most 200 UTF-8 bytes, cut before the extension so that it survives.
    if (clean.toUtf8().size() > 200) {
        const int dot = clean.lastIndexOf(QLatin1Char('.'));
        // An ending counts as an extension only up to 16 characters with its dot; with a longer
        // one the whole name is cut from its end.
        QString ext = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        QString stem = ext.isEmpty() ? clean : clean.left(dot);
        // 300 ASCII letters plus ".pdf" shrink to 196 letters plus ".pdf". A surrogate pair is
        // removed as a whole, since half of one is not valid text.
        while (!stem.isEmpty() && (stem + ext).toUtf8().size() > 200)
            stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
        clean = stem.trimmed() + ext;
    }
    // Tested again for a leading dot because a stem of blanks trims to nothing and would leave
    // just the extension.
    if (clean.isEmpty() || clean.startsWith(QLatin1Char('.')))
        return QStringLiteral("Untitled.pdf");
    return clean;
}

QString CloudDownloadPath(const QString& folder, const QString& serverName)
{
    const QString name = SafeCloudFileName(serverName);
    const QDir dir(folder);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Splits at the last dot so the number goes before the extension: "a.tar.gz" becomes "a.tar
    // (1).gz", and a name without a dot gets it at the end.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // Round 0 tries the plain name, then 1 to 9999 are tried as numbers before giving up with an
    // empty path.
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n ? QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext) : name;
        const QString path = dir.filePath(candidate);
        // Never outside the folder, whatever the name held.
        if (QFileInfo(path).absolutePath() != dir.absolutePath())
            return {};
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace online
