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

// The record sealed in an owner-only file under a key kept elsewhere (the settings).
class CSealedFileSessionStore : public ISessionStore {
public:
    CSealedFileSessionStore(QString path, QByteArray key);
    bool Load(SessionRecord& record) override;
    bool Save(const SessionRecord& record) override;
    void Clear() override;

private:
    QString m_path;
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

// A store made on its first use, on whichever thread that is: the stores it stands for open the
// desktop's secret store, which the start-up leaves to the account's restore off the window
// thread.
class CDeferredSessionStore : public ISessionStore {
public:
    explicit CDeferredSessionStore(std::function<std::unique_ptr<ISessionStore>()> make);
    bool Load(SessionRecord& record) override;
    bool Save(const SessionRecord& record) override;
    void Clear() override;

private:
    ISessionStore& Store();

    std::function<std::unique_ptr<ISessionStore>()> m_make;
    std::once_flag m_made;
    std::unique_ptr<ISessionStore> m_store;
};

} // namespace online
