/*
 * Decides from a stored date text whether a check is due, and runs one check on a worker thread
 * that shares its record and two atomic flags with the object that started it.
 */
#include "frame/UpdateCheck.h"

#include "platform/Wnd.h"

bool IsUpdateCheckDue(const QString& stored, const QDate& today)
{
    if (stored.isEmpty())
        return true;
    const int i = stored.indexOf('-');
    if (i <= 0)
        return false;
    const int j = stored.indexOf('-', i + 1);
    if (j <= i || j + 1 >= stored.size())
        return false;
    bool okY = false, okM = false, okD = false;
    const int y = stored.left(i).toInt(&okY);
    const int m = stored.mid(i + 1, j - i - 1).toInt(&okM);
    const int d = stored.mid(j + 1).toInt(&okD);
    if (!okY || !okM || !okD)
        return false;
    const QDate last(y, m, d);
    if (!last.isValid())
        return false;
    const qint64 days = last.daysTo(today);
    // A check on the 1st counts 6 days on the 7th, not due, and 7 on the 8th, due; a future date
    // counts negative.
    return days > 6;
}

CUpdateCheck::CUpdateCheck(Fetch fetch, CWnd* target, UINT foundMessage)
    : m_fetch(std::move(fetch)), m_target(target), m_foundMessage(foundMessage)
{
}

CUpdateCheck::~CUpdateCheck()
{
    // Set before the join, so that a fetch which polls the flag can end early; the join waits for
    // it in either case.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CUpdateCheck::Start()
{
    // A finished worker stays joinable until the destructor, so one object runs at most one check.
    if (m_thread.joinable() || !m_fetch)
        return;
    m_record = std::make_unique<UpdateInfoRecord>();
    UpdateInfoRecord* record = m_record.get();
    CWnd* target = m_target;
    m_thread = std::thread([this, record, target] {
        // The record is filled completely before the message is posted; the UI thread reads it
        // only in that message's handler. A posted message to a destroyed window is dropped.
        const UpdateAnswer answer = m_fetch(record, m_cancel);
        if (answer == UpdateAnswer::Newer && !m_cancel && target)
            target->PostMessage(m_foundMessage, 0, LPARAM(record));
        m_done = true;
    });
}
