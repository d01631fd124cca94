#pragma once
// Sending a mail: the sender with its observers, synchronous and asynchronous sends and a cancel
// flag, and the transport over the desktop's mail client (`xdg-email`, which opens the user's
// compose window with the attachments; the user sends from there).

#include "mail/MailMessage.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IMailObserver {
public:
    virtual ~IMailObserver() = default;
    virtual void OnStarted() {}
    virtual void OnFinished(const CMailAttachment& result) {}
    virtual void OnProgress(float fraction) {}
    virtual void OnEvent(const QString& text) {}
};

class CMailSender : public std::enable_shared_from_this<CMailSender> {
public:
    virtual ~CMailSender();

    void AddObserver(IMailObserver* observer);
    void SetMessage(const CMailMessage& message) { m_message = message; }
    const CMailMessage& Message() const { return m_message; }

    // Sends on the calling thread and returns the outcome.
    CMailAttachment Send();
    // Sends on a thread of its own; the outcome reaches the observers only. A send while another
    // asynchronous one runs ends at once with kBusy.
    void SendAsync();
    void Cancel() { m_cancel = true; }
    bool IsBusy() const { return m_busy.load(); }
    bool IsCancelled() const { return m_cancel.load(); }

protected:
    CMailSender() = default;
    // The transport; raises finished itself. The base has none: kFailed.
    virtual CMailAttachment DoSend();

    void NotifyStarted();
    void NotifyFinished(const CMailAttachment& result);
    void NotifyProgress(float fraction);
    void NotifyEvent(const QString& text);

private:
    template <class F> void Each(F&& f);

    CMailMessage m_message;
    std::mutex m_observersLock;
    std::vector<IMailObserver*> m_observers;
    std::thread m_thread;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
};

// The mail client of the desktop through `xdg-email`. Exit code 0 is kSent, any other exit,
// a missing program or one that does not finish within the time limit is kFailed (the program
// is then stopped).
class CXdgMailSender : public CMailSender {
public:
    static std::shared_ptr<CXdgMailSender> Create(int timeoutMs = 60000);

protected:
    explicit CXdgMailSender(int timeoutMs) : m_timeoutMs(timeoutMs) {}
    CMailAttachment DoSend() override;

private:
    int m_timeoutMs;
};
