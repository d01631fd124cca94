#pragma once
// The account's files in the cloud storage and the requests on them: the list, download,
// upload of a new file, upload of a new version, and delete. Every operation is synchronous and
// runs on whichever thread calls it; an array belongs to one thread at a time, so a window keeps
// its own array on the user-interface thread and hands a worker a copy, taking the copy's result
// back when the worker is done.
#include "online/CloudJson.h"

#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CTransferCallback;

namespace online {

// One file of the cloud list.
struct CCloudFileRecord {
    QString ObjectKey;
    QString Name;
    QString Md5;
    QString UpdateTime;
    QString Id;
    QString SizeText;
};

// Records a local copy of a cloud file (the start page's "CloudFile" records).
using CloudCopyRecorder = std::function<void(const QString& localPath, const QString& fid)>;

class CCloudFileArray {
public:
    explicit CCloudFileArray(CloudCopyRecorder recorder = {}) : m_recorder(std::move(recorder)) {}

    // The access token (UTF-8) of the requests other than the list's.
    void SetAccessToken(std::string token) { m_token = std::move(token); }
    // Asked once when the service answers that the token expired; returns a fresh token or "".
    void SetTokenRefresher(std::function<std::string()> refresher) { m_refresher = std::move(refresher); }

    int GetCount() const { return int(m_records.size()); }
    // Copies of a record's fields; "" for an index out of range.
    QString GetObjectKey(int index) const { return Field(index, &CCloudFileRecord::ObjectKey); }
    QString GetName(int index) const { return Field(index, &CCloudFileRecord::Name); }
    QString GetMd5(int index) const { return Field(index, &CCloudFileRecord::Md5); }
    QString GetUpdateTime(int index) const { return Field(index, &CCloudFileRecord::UpdateTime); }
    QString GetId(int index) const { return Field(index, &CCloudFileRecord::Id); }
    QString GetSizeText(int index) const { return Field(index, &CCloudFileRecord::SizeText); }
    const std::vector<CCloudFileRecord>& Records() const { return m_records; }
    void Clear() { m_records.clear(); }

    // Every page of the list, up to kMaxListPages; the number of files. A failure at any page
    // leaves the array empty and returns 0.
    int FetchCloudFileList(const std::string& token);
    // The file's content to localPath (complete or not at all) and the copy recorded; 1 or 0.
    int DownloadCloudFile(const QString& localPath, const QString& id, CTransferCallback* cb);
    // A new cloud file from localPath under name (empty: its file name); the new record goes
    // first and the copy is recorded. 1 or 0; an unreadable file sends nothing.
    int UploadFileToCloud(const QString& localPath, const QString& name, QString& objectKey, CTransferCallback* cb);
    // A new version of the file id from localPath. 1 or 0.
    int UpdateCloudFile(const QString& localPath, const QString& name, const QString& id, CTransferCallback* cb);
    // Removes the file at the service, then its record here. 1 or 0.
    int DeleteCloudFile(const QString& id);

    static constexpr int kPageSize = 200;
    static constexpr int kMaxListPages = 50;

private:
    QString Field(int index, QString CCloudFileRecord::*field) const
    {
        return index >= 0 && index < GetCount() ? m_records[size_t(index)].*field : QString();
    }
    // Stores the file and returns the storage's object key; empty on failure.
    std::string StoreObject(const QString& localPath, const QString& name, CTransferCallback* cb);
    // POST with the token; one retry with a refreshed token when the service says it expired.
    bool PostWithToken(const QString& url, const std::string* body, CloudReply& reply);
    bool RefreshToken();

    std::vector<CCloudFileRecord> m_records;
    std::string m_token;
    std::function<std::string()> m_refresher;
    bool m_refreshed = false;
    CloudCopyRecorder m_recorder;
};

// "YYYY-MM-DD HH:MM:SS" as local time; 0 when the text is not a valid date and time.
std::time_t ParseServerDateTime(const QString& text);

// "%.2f MB", "%.2f KB" or "1 KB" of a size in bytes.
QString CloudSizeText(unsigned long long size);
// The same for a decimal text; "" when the text is not a whole number from 0 to 2^64 - 1.
QString CloudSizeTextOf(const QString& decimal);
// The file's MD5 as 32 lower-case hexadecimal digits, read in pieces; "" when it cannot be read.
QString FileMd5Text(const QString& path);

// A server's file name made safe to create inside a folder: no separators, "..", control
// characters or leading dots, at most 200 UTF-8 bytes; "Untitled.pdf" when nothing is left.
QString SafeCloudFileName(const QString& serverName);
// folder + the safe name; when that file exists, "name (1).ext", "name (2).ext", ... Always a
// path directly inside folder; empty when no free name is left.
QString CloudDownloadPath(const QString& folder, const QString& serverName);

} // namespace online
