#include "online/SessionStore.h"

#include "online/CloudJson.h"
#include "online/SealedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace online {

CSealedFileSessionStore::CSealedFileSessionStore(QString path, QByteArray key)
    : m_path(std::move(path)), m_key(std::move(key))
{
}

bool CSealedFileSessionStore::Load(SessionRecord& record)
{
    record = SessionRecord();
    QByteArray sealed, plain;
    if (!ReadOwnerOnlyFile(m_path, sealed) || !OpenSealedBytes(m_key, sealed, plain))
        return false;
    // The record is a small JSON object; anything else reads as no session.
    CloudReply parsed;
    const std::string wrapped = "{\"data\":" + plain.toStdString() + "}";
    if (!ParseCloudReply(wrapped, parsed) || !parsed.data.isObject())
        return false;
    SessionRecord r;
    if (!ReadJsonString(parsed.data, "account", r.account) ||
        !ReadJsonString(parsed.data, "accessToken", r.accessToken) ||
        !ReadJsonString(parsed.data, "tokenExpiry", r.tokenExpiry) ||
        !ReadJsonString(parsed.data, "refreshToken", r.refreshToken) || r.accessToken.empty())
        return false;
    record = std::move(r);
    return true;
}

bool CSealedFileSessionStore::Save(const SessionRecord& record)
{
    Json::Value v(Json::objectValue);
    v["account"] = record.account;
    v["accessToken"] = record.accessToken;
    v["tokenExpiry"] = record.tokenExpiry;
    v["refreshToken"] = record.refreshToken;
    const QByteArray sealed = SealBytes(m_key, QByteArray::fromStdString(WriteCompactJson(v)));
    if (sealed.isEmpty() || !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    return WriteOwnerOnlyFile(m_path, sealed);
}

void CSealedFileSessionStore::Clear() { QFile::remove(m_path); }

} // namespace online
