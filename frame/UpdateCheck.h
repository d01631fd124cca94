#pragma once
// The weekly update check: when it is due, and the worker that asks for the update record. The
// worker is cancelled and joined when its owner goes, so it never writes into a dead window.

#include "platform/WinTypes.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CWnd;

struct UpdateInfoRecord {
    QString fileUrl;
    QString md5;
    QString version;
    QString size;
    QString sha256; // 64 hexadecimal digits; a description without it offers nothing
    QString description;
    QString localDescription;
};

// What a check learnt: no answer (no network, an error page, a text that is no description, a
// cancel), the running version is current, or a newer one is offered.
enum class UpdateAnswer { None, Current, Newer };

// The stored text of the last check ("year-month-day") makes the check due when it is empty or
// at least seven whole days old; a text of another shape, an impossible date or a date in the
// future is never due.
bool IsUpdateCheckDue(const QString& stored, const QDate& today);

class CUpdateCheck {
public:
    using Fetch = std::function<UpdateAnswer(UpdateInfoRecord*, const std::atomic<bool>& cancel)>;
    // Posts foundMessage to target with the record (owned by this object) as LPARAM when a newer
    // version is offered.
    CUpdateCheck(Fetch fetch, CWnd* target, UINT foundMessage);
    ~CUpdateCheck(); // cancels and joins
    void Start();
    bool IsRunning() const { return m_thread.joinable() && !m_done; }
    const UpdateInfoRecord* GetRecord() const { return m_record.get(); }

private:
    Fetch m_fetch;
    QPointer<CWnd> m_target;
    UINT m_foundMessage;
    std::unique_ptr<UpdateInfoRecord> m_record;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
