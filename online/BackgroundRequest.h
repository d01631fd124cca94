#pragma once
// One blocking request at a time off the user-interface thread, its result handed back on that
// thread. The owner keeps the runner as a member: destroying it cancels what can be cancelled
// (transfers that take the cancel token) and waits for the worker, so nothing touches the owner
// afterwards; a result that arrives after Cancel() is dropped.
#include "engine/EngineCallbacks.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace online {

class CBackgroundRequest {
public:
    explicit CBackgroundRequest(QObject* owner) : m_owner(owner) {}
    ~CBackgroundRequest() { Stop(); }
    CBackgroundRequest(const CBackgroundRequest&) = delete;
    CBackgroundRequest& operator=(const CBackgroundRequest&) = delete;

    bool Busy() const { return m_state && m_state->running.load(); }

    // work runs on the worker with a cancel token for the transfers; done runs on the owner's
    // thread with its result. A second Run while one is busy is refused (false).
    template <class T> bool Run(std::function<T(CTransferCallback* cancel)> work, std::function<void(T)> done)
    {
        if (Busy())
            return false;
        Join();
        auto state = std::make_shared<State>();
        state->running = true;
        m_state = state;
        QPointer<QObject> owner(m_owner);
        m_thread = std::thread([state, owner, work = std::move(work), done = std::move(done)] {
            T result = work(state.get());
            state->running = false;
            QObject* target = owner.data();
            if (!target || state->cancelled)
                return;
            QMetaObject::invokeMethod(
                target,
                [state, done, result] {
                    if (!state->cancelled)
                        done(result);
                },
                Qt::QueuedConnection);
        });
        return true;
    }

    // Drops the pending result and ends a cancellable transfer soon; does not wait.
    void Cancel()
    {
        if (m_state)
            m_state->cancelled = true;
    }
    // Cancel and wait for the worker.
    void Stop()
    {
        Cancel();
        Join();
    }

private:
    struct State : CTransferCallback {
        std::atomic<bool> running{false};
        std::atomic<bool> cancelled{false};
        int IsCancelled() override { return cancelled.load() ? 1 : 0; }
        void SetRange(float, float) override {}
        void SetPos(float) override {}
    };
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QObject* m_owner;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace online
