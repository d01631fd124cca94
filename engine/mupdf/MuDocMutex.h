#pragma once
// The lock of one document. Every use of the document's library objects holds it; while a thread
// does, its library context keeps and finds resources in the document's own store, so that no
// other document's fonts or pictures are ever taken for this one's.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuStore.h"
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

class MuDocMutex {
public:
    MuDocMutex() : m_store(std::make_shared<mu::Store>()) {}
    MuDocMutex(const MuDocMutex&) = delete;
    MuDocMutex& operator=(const MuDocMutex&) = delete;

    void lock()
    {
        m_mutex.lock();
        Enter();
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        Enter();
        return true;
    }
    // For work that may be called off while it waits for the document (a worker's recording behind
    // another pane's): takes the lock, or gives up false once *stop is raised.
    bool LockUnlessStopped(const std::atomic<int>* stop)
    {
        constexpr auto kLook = std::chrono::milliseconds(2);
        while (!m_mutex.try_lock()) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            std::this_thread::sleep_for(kLook);
        }
        Enter();
        return true;
    }
    void unlock()
    {
        mu::LeaveStore(this);
        m_mutex.unlock();
    }

    // The document's store, for work on its objects done without the lock (drawing a recorded
    // page keeps its decoded pictures there).
    const std::shared_ptr<mu::Store>& Store() const { return m_store; }

private:
    void Enter() { mu::EnterStore(this, *m_store); }

    std::recursive_mutex m_mutex;
    std::shared_ptr<mu::Store> m_store;
};
