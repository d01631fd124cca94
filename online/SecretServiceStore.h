#pragma once
// The account session in the desktop's secret store (the Secret Service over D-Bus), which keeps
// it encrypted under the user's login. Every call fails quietly when no secret service answers,
// the collection is locked, or the stored item is not a session record.
#include "online/SessionStore.h"

namespace online {

class CSecretServiceSessionStore : public ISessionStore {
public:
    bool Load(SessionRecord& record) override;
    bool Save(const SessionRecord& record) override;
    void Clear() override;
};

} // namespace online
