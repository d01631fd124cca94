#pragma once
// Where the signed-in account is kept between runs. The password is never part of it.
#include <QByteArray>
#include <QString>
#include <string>

namespace online {

struct SessionRecord {
    std::string account; // UTF-8 display and login name
    std::string accessToken;
    std::string tokenExpiry; // as the service sent it; never compared with the clock
    std::string refreshToken;
};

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

} // namespace online
