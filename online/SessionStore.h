#pragma once
// Where the signed-in account is kept between runs. The password is never part of it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace online {

struct SessionRecord {
    std::string account; // UTF-8 display and login name
    std::string accessToken;
    std::string tokenExpiry; // as the service sent it; never compared with the clock
    std::string refreshToken;
};

// The record as the stores keep it (compact JSON), and back; false for anything else.
std::string EncodeSessionRecord(const SessionRecord& record);
bool DecodeSessionRecord(const std::string& text, SessionRecord& record);

class ISessionStore {
public:
    virtual ~ISessionStore() = default;
    // False when nothing usable is stored (missing, damaged, another key, unsafe file).
    virtual bool Load(SessionRecord& record) = 0;
    virtual bool Save(const SessionRecord& record) = 0;
    virtual void Clear() = 0;
};

// The record sealed in an owner-only file under a key kept elsewhere.
class CSealedFileSessionStore : public ISessionStore {
public:
    CSealedFileSessionStore(QString path, QByteArray key);
    // The key asked for only when there is a file to open or a record to seal: a start with no
    // file neither reads nor makes one.
    CSealedFileSessionStore(QString path, std::function<QByteArray()> key);
    bool Load(SessionRecord& record) override;
    bool Save(const SessionRecord& record) override;
    void Clear() override;

private:
    const QByteArray& Key();

    QString m_path;
    std::function<QByteArray()> m_makeKey;
    std::once_flag m_keyMade;
    QByteArray m_key;
};

// The first store that takes the record; a record found in the first store wins. The desktop's
// secret store comes first and the sealed file stands in for it when it cannot be reached.
class CFallbackSessionStore : public ISessionStore {
public:
    CFallbackSessionStore(std::unique_ptr<ISessionStore> first, std::unique_ptr<ISessionStore> second);
    bool Load(SessionRecord& record) override;
    // A record kept in the first store leaves no older copy in the second.
    bool Save(const SessionRecord& record) override;
    void Clear() override;

private:
    std::unique_ptr<ISessionStore> m_first;
    std::unique_ptr<ISessionStore> m_second;
};

// Whether a session was left stored, kept apart from the stores: reading the stores opens the
// desktop's secret store (and GLib's D-Bus stack with it), which a start with no session needs
// not. Unknown until this version has looked once (a session an earlier version stored).
enum class SessionMark { Unknown, None, Stored };

class ISessionMark {
public:
    virtual ~ISessionMark() = default;
    virtual SessionMark Read() = 0;
    virtual void Write(SessionMark mark) = 0;
};

// The mark in the settings, Account\SessionStored.
class CSettingsSessionMark : public ISessionMark {
public:
    SessionMark Read() override;
    void Write(SessionMark mark) override;
};

// A store made on its first use, on whichever thread that is: the stores it stands for open the
// desktop's secret store, which the start-up leaves to the account's restore off the window
// thread. With a mark, a load while the mark says nothing is stored makes no store at all; each
// load, save and clear that settles the question writes the mark.
class CDeferredSessionStore : public ISessionStore {
public:
    explicit CDeferredSessionStore(std::function<std::unique_ptr<ISessionStore>()> make,
                                   std::unique_ptr<ISessionMark> mark = nullptr);
    bool Load(SessionRecord& record) override;
    bool Save(const SessionRecord& record) override;
    void Clear() override;

private:
    ISessionStore& Store();
    void Mark(SessionMark mark);

    std::function<std::unique_ptr<ISessionStore>()> m_make;
    std::unique_ptr<ISessionMark> m_mark;
    std::once_flag m_made;
    std::unique_ptr<ISessionStore> m_store;
};

} // namespace online
