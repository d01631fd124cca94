/*
 * Stores the signed-in session through layers that share one interface. The sealed-file store
 * turns a record into JSON, seals it and writes it to an owner-only file, and loads by the reverse
 * path. The fallback store puts one store ahead of another. The deferred store builds its inner
 * store on first need and consults a small mark, so that a load can answer without building it.
 */
#include "online/SessionStore.h"

#include "app/RegProfile.h"
#include "online/CloudJson.h"
#include "online/SealedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace online {

// The ready key is wrapped in a function, so both constructors lead to the same path through
// Key().
CSealedFileSessionStore::CSealedFileSessionStore(QString path, QByteArray key)
    : CSealedFileSessionStore(std::move(path), [key] { return key; })
{
}

CSealedFileSessionStore::CSealedFileSessionStore(QString path, std::function<QByteArray()> key)
    : m_path(std::move(path)), m_makeKey(std::move(key))
{
}

const QByteArray& CSealedFileSessionStore::Key()
{
    // The result is kept even when it is empty, so a key source that returned nothing is not asked
    // again by this object.
    std::call_once(m_keyMade, [this] { m_key = m_makeKey(); });
    return m_key;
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
    // Wrapping lets the shared reply parser read the record: {"account":"a"} becomes
    // {"data":{"account":"a"}}.
    const std::string wrapped = "{\"data\":" + text + "}";
    if (!ParseCloudReply(wrapped, parsed) || !parsed.data.isObject())
        return false;
    // The fields are gathered in a local record, so a missing one leaves the caller's record empty
    // instead of half filled. Of the four, only the access token is also tested for being empty.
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
    // The test stops at the first failure, so Key() is not called when the file could not be read.
    if (!ReadOwnerOnlyFile(m_path, sealed) || !OpenSealedBytes(Key(), sealed, plain))
        return false;
    return DecodeSessionRecord(plain.toStdString(), record);
}

bool CSealedFileSessionStore::Save(const SessionRecord& record)
{
    const QByteArray sealed = SealBytes(Key(), QByteArray::fromStdString(EncodeSessionRecord(record)));
    // An empty block means that sealing failed; returning here keeps the existing file from being
    // replaced by nothing. mkpath also succeeds when the folder is already there.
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

namespace {

const QString kMarkSection = QStringLiteral("Account");
const QString kMarkName = QStringLiteral("SessionStored");

} // namespace

SessionMark CSettingsSessionMark::Read()
{
    // A missing value reads as -1 and so as Unknown, and so does any number other than 0 and 1;
    // the next load then looks in the store.
    switch (CRegProfile().GetInt(kMarkSection, kMarkName, -1)) {
    case 0:
        return SessionMark::None;
    case 1:
        return SessionMark::Stored;
    default:
        return SessionMark::Unknown;
    }
}

void CSettingsSessionMark::Write(SessionMark mark)
{
    CRegProfile profile;
    if (mark == SessionMark::Unknown)
        profile.DeleteValue(kMarkSection, kMarkName);
    else
        profile.SetInt(kMarkSection, kMarkName, mark == SessionMark::Stored ? 1 : 0);
}

CDeferredSessionStore::CDeferredSessionStore(std::function<std::unique_ptr<ISessionStore>()> make,
                                             std::unique_ptr<ISessionMark> mark)
    : m_make(std::move(make)), m_mark(std::move(mark))
{
}

void CDeferredSessionStore::Mark(SessionMark mark)
{
    // Reading first avoids writing the setting again on each load or save that changes nothing.
    if (m_mark && m_mark->Read() != mark)
        m_mark->Write(mark);
}

ISessionStore& CDeferredSessionStore::Store()
{
    // When two threads arrive together, one runs m_make and the other waits for it. m_make must
    // return a store, since the result is dereferenced without a test.
    std::call_once(m_made, [this] { m_store = m_make(); });
    return *m_store;
}

bool CDeferredSessionStore::Load(SessionRecord& record)
{
    if (m_mark && m_mark->Read() == SessionMark::None) {
        record = SessionRecord();
        return false;
    }
    const bool found = Store().Load(record);
    // A stored session that does not load now (a locked secret store) is looked for again next
    // time; only the first look of this version settles that there is none.
    if (found)
        Mark(SessionMark::Stored);
    else if (m_mark && m_mark->Read() == SessionMark::Unknown)
        m_mark->Write(SessionMark::None);
    return found;
}

bool CDeferredSessionStore::Save(const SessionRecord& record)
{
    if (!Store().Save(record))
        return false;
    Mark(SessionMark::Stored);
    return true;
}

void CDeferredSessionStore::Clear()
{
    // Unlike Load, this does not consult the mark: the store is made and cleared even when the
    // mark says None. The mark is written only after the clear has returned.
    Store().Clear();
    Mark(SessionMark::None);
}

} // namespace online
