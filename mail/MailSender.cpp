/*
 * Hands a mail to the desktop through xdg-email and reports the progress to observers. Send works
 * on the calling thread and SendAsync on a thread of its own; both announce the start and then run
 * the virtual DoSend, which raises finished itself on its way out. The message has to be set
 * before the send, because the transport reads it while it runs. Cancelling just sets a flag that
 * the transport polls. The busy flag admits one asynchronous send at a time, and that send holds a
 * reference which keeps the sender alive until it ends.
 */
#include "mail/MailSender.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

CMailSender::~CMailSender()
{
    // The send thread holds a reference while it sends, so by now it has finished its work. When
    // the last reference was dropped on that thread itself, it cannot wait for itself.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

// Calls `f` on a copy of the list taken under the lock, so a callback may add an observer without
// a deadlock. The pointers are not owned: an observer has to outlive the sends it is registered
// for.
template <class F> void CMailSender::Each(F&& f)
{
    std::vector<IMailObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_observersLock);
        observers = m_observers;
    }
    for (IMailObserver* o : observers)
        f(o);
}

void CMailSender::AddObserver(IMailObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observersLock);
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CMailSender::NotifyStarted()
{
    Each([](IMailObserver* o) { o->OnStarted(); });
}
void CMailSender::NotifyFinished(const CMailAttachment& r)
{
    Each([&](IMailObserver* o) { o->OnFinished(r); });
}
void CMailSender::NotifyProgress(float f)
{
    Each([&](IMailObserver* o) { o->OnProgress(f); });
}
void CMailSender::NotifyEvent(const QString& t)
{
    Each([&](IMailObserver* o) { o->OnEvent(t); });
}

CMailAttachment CMailSender::DoSend()
{
    CMailAttachment r;
    r.code = CMailAttachment::kFailed;
    r.SetError(IDS_MAIL_NOT_SET_UP, QStringLiteral("No mail program is set up."));
    NotifyFinished(r);
    return r;
}

CMailAttachment CMailSender::Send()
{
    m_cancel = false;
    NotifyStarted();
    NotifyProgress(0);
    return DoSend();
}

void CMailSender::SendAsync()
{
    // Raised before the busy test, so a refused send also gives its observers a started and a
    // finished notice.
    NotifyStarted();
    NotifyProgress(0);
    bool idle = false;
    // Test and set in one step: of two calls at the same moment, one gets past this line.
    if (!m_busy.compare_exchange_strong(idle, true)) {
        CMailAttachment r;
        r.code = CMailAttachment::kBusy;
        r.SetError(IDS_MAIL_BUSY, QStringLiteral("A mail is being sent already."));
        NotifyProgress(0);
        NotifyFinished(r);
        return;
    }
    m_cancel = false;
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_thread.joinable())
        m_thread.join(); // the earlier send has ended (busy was clear)
    try {
        // This throws when no shared_ptr owns the sender, and std::thread throws when the system
        // gives no thread; both end as kNoThread.
        std::shared_ptr<CMailSender> self = shared_from_this();
        m_thread = std::thread([self]() mutable {
            self->DoSend();
            // Cleared before the reference is let go, since the reset may destroy the sender and
            // m_busy with it.
            self->m_busy = false;
            self.reset();
        });
    } catch (const std::exception&) {
        CMailAttachment r;
        r.code = CMailAttachment::kNoThread;
        r.SetError(IDS_MAIL_NOT_STARTED, QStringLiteral("The mail could not be started."));
        NotifyProgress(0);
        NotifyFinished(r);
        m_busy = false;
    }
}

std::shared_ptr<CXdgMailSender> CXdgMailSender::Create(int timeoutMs)
{
    return std::shared_ptr<CXdgMailSender>(new CXdgMailSender(timeoutMs));
}

CMailAttachment CXdgMailSender::DoSend()
{
    CMailAttachment r;
    // The common way out: it fills the result and tells the observers, with 1 as the last progress
    // for a sent mail and 0 for any other outcome.
    auto finish = [&](int code, unsigned text = 0, const QString& error = QString(), const QString& arg = QString()) {
        r.code = code;
        r.SetError(text, error, arg);
        NotifyProgress(code == CMailAttachment::kSent ? 1.0f : 0.0f);
        NotifyFinished(r);
        return r;
    };
    NotifyProgress(0.25f);
    const CMailMessage& m = Message();
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& a : m.Cc())
        args << QStringLiteral("--cc") << a;
    for (const QString& a : m.Bcc())
        args << QStringLiteral("--bcc") << a;
    if (!m.subject.isEmpty())
        args << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty())
        args << QStringLiteral("--body") << m.body;
    for (const auto& [path, name] : m.Attachments()) {
        if (path.isEmpty())
            continue;
        // The mail client names the attachment after its file: the caller gives a file of that name.
        const QFileInfo info(path);
        if (info.fileName().isEmpty() || !info.isFile())
            return finish(CMailAttachment::kBadAttachment, IDS_MAIL_BAD_ATTACHMENT,
                          QStringLiteral("The attachment %1 is not a file that can be sent.").arg(path), path);
        args << QStringLiteral("--attach") << info.absoluteFilePath();
    }
    for (const QString& a : m.To())
        args << a;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return finish(CMailAttachment::kFailed, IDS_MAIL_NO_PROGRAM,
                      QStringLiteral("No mail program can be reached: xdg-email (package xdg-utils) is missing."));
    NotifyProgress(0.35f);
    // The last point at which a cancel keeps the mail program from being started.
    if (IsCancelled())
        return finish(CMailAttachment::kCancelled);
    NotifyEvent(QStringLiteral("BeforeShowUI"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return finish(CMailAttachment::kFailed, IDS_MAIL_PROGRAM_NOT_STARTED,
                      QStringLiteral("The mail program could not be started."));
    // Waited for in steps, so that a cancel stops it.
    int waited = 0;
    // With the default limit of 60000 ms the program is stopped after 600 steps of 100 ms; a
    // cancel is noticed within about one step.
    while (!process.waitForFinished(100)) {
        waited += 100;
        if (IsCancelled() || waited >= m_timeoutMs) {
            process.kill();
            process.waitForFinished(2000);
            NotifyEvent(QStringLiteral("AfterShowUI"));
            return IsCancelled() ? finish(CMailAttachment::kCancelled)
                                 : finish(CMailAttachment::kFailed, IDS_MAIL_NO_ANSWER,
                                          QStringLiteral("The mail program did not answer."));
        }
    }
    NotifyEvent(QStringLiteral("AfterShowUI"));
    // A crashed program has no usable exit code, so -1 stands in for it and the send counts as
    // failed.
    r.providerValue = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (r.providerValue == 0)
        return finish(CMailAttachment::kSent);
    return finish(CMailAttachment::kFailed, IDS_MAIL_PROGRAM_FAILED,
                  QStringLiteral("The mail program failed (exit code %1).").arg(r.providerValue),
                  QString::number(r.providerValue));
}
