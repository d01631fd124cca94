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

std::string EncodeSessionRecord(const SessionRecord& record)
{
    Json::Value v(Json::objectValue);
    v["account"] = record.account;
    v["accessToken"] = record.accessToken;
    v["tokenExpiry"] = record.tokenExpiry;
    v["refreshToken"] = record.refreshToken;
    return WriteCompactJson(v);
}

bool DecodeSessionRecord(const std::string& text, SessionRecord& record)
{
    record = SessionRecord();
    // The record is a small JSON object; anything else reads as no session.
    CloudReply parsed;
    const std::string wrapped = "{\"data\":" + text + "}";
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

bool CSealedFileSessionStore::Load(SessionRecord& record)
{
    record = SessionRecord();
    QByteArray sealed, plain;
    if (!ReadOwnerOnlyFile(m_path, sealed) || !OpenSealedBytes(m_key, sealed, plain))
        return false;
    return DecodeSessionRecord(plain.toStdString(), record);
}

bool CSealedFileSessionStore::Save(const SessionRecord& record)
{
    const QByteArray sealed = SealBytes(m_key, QByteArray::fromStdString(EncodeSessionRecord(record)));
    if (sealed.isEmpty() || !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    return WriteOwnerOnlyFile(m_path, sealed);
}

void CSealedFileSessionStore::Clear() { QFile::remove(m_path); }

CFallbackSessionStore::CFallbackSessionStore(std::unique_ptr<ISessionStore> first,
                                             std::unique_ptr<ISessionStore> second)
    : m_first(std::move(first)), m_second(std::move(second))
{
}

bool CFallbackSessionStore::Load(SessionRecord& record) { return m_first->Load(record) || m_second->Load(record); }

bool CFallbackSessionStore::Save(const SessionRecord& record)
{
    if (m_first->Save(record)) {
        m_second->Clear();
        return true;
    }
    // An older record the first store could not replace would win over this one next time.
    m_first->Clear();
    return m_second->Save(record);
}

void CFallbackSessionStore::Clear()
{
    m_first->Clear();
    m_second->Clear();
}

CDeferredSessionStore::CDeferredSessionStore(std::function<std::unique_ptr<ISessionStore>()> make)
    : m_make(std::move(make))
{
}

ISessionStore& CDeferredSessionStore::Store()
{
    std::call_once(m_made, [this] { m_store = m_make(); });
    return *m_store;
}

bool CDeferredSessionStore::Load(SessionRecord& record) { return Store().Load(record); }

bool CDeferredSessionStore::Save(const SessionRecord& record) { return Store().Save(record); }

void CDeferredSessionStore::Clear() { Store().Clear(); }

} // namespace online
