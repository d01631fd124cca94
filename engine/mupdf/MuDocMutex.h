#pragma once
// The lock of one document. Every use of the document's library objects holds it; while a thread
// does, its library context keeps and finds resources in the document's own store, so that no
// other document's fonts or pictures are ever taken for this one's.
//
// A worker recording a page holds it for the whole page (seconds on a heavy one) unless the
// recording is called off: CallOffRecordings ends every recording of the document that runs or
// waits within milliseconds and keeps new ones from starting until ResumeRecordings. The window
// thread calls them off before every change it makes (docs/ARCHITECTURE.md, "Threads and locks").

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
        if (!m_mutex.try_lock()) {
            CheckWait();
            m_mutex.lock();
        }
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
    // another pane's): takes the lock, or gives up false once *stop is raised or the recordings
    // begun at `mark` are called off.
    bool LockUnlessStopped(const std::atomic<int>* stop, unsigned mark)
    {
        constexpr auto kLook = std::chrono::milliseconds(2);
        while (!m_mutex.try_lock()) {
            if ((stop && stop->load(std::memory_order_relaxed)) || CalledOff(mark))
                return false;
            std::this_thread::sleep_for(kLook);
        }
        Enter();
        return true;
    }
    // For the window thread's reads that must not wait (a paint, a hover): takes the lock when
    // that waits for no recording, that is when it is free or the recordings are called off (they
    // give it back within milliseconds); false, with nothing taken, while another thread holds it.
    bool LockIfNoRecordingWaits()
    {
        if (try_lock())
            return true;
        if (m_callOffs.load() == 0)
            return false;
        lock();
        return true;
    }
    void unlock()
    {
        mu::LeaveStore(this);
        m_mutex.unlock();
    }

    // Calls off the recordings of the document's pages, running or waiting, and keeps new ones
    // from starting until as many ResumeRecordings. A recording called off gives the lock back and
    // starts again once the change ends.
    void CallOffRecordings()
    {
        m_callOffs.fetch_add(1);
        m_callOffMark.fetch_add(1);
    }
    void ResumeRecordings() { m_callOffs.fetch_sub(1); }
    // A recording waits here, on its own thread, while a change has the recordings called off;
    // false once *stop is raised.
    bool WaitForChanges(const std::atomic<int>* stop) const
    {
        constexpr auto kLook = std::chrono::milliseconds(2);
        while (m_callOffs.load() > 0) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            std::this_thread::sleep_for(kLook);
        }
        return true;
    }
    // Taken by a recording before it asks for the lock; CalledOff(mark) is true once the window
    // thread called off the recordings after that.
    unsigned RecordingMark() const { return m_callOffMark.load(); }
    bool CalledOff(unsigned mark) const { return m_callOffs.load() > 0 || m_callOffMark.load() != mark; }

    // A recording begun at `mark` holds the lock for as long as it lives (for the check).
    class RecordingHold {
    public:
        RecordingHold(MuDocMutex& mutex, unsigned mark) : m_mutex(mutex)
        {
            m_mutex.m_recordingMark.store(mark);
            m_mutex.m_recordingHolds.store(true);
        }
        ~RecordingHold() { m_mutex.m_recordingHolds.store(false); }
        RecordingHold(const RecordingHold&) = delete;
        RecordingHold& operator=(const RecordingHold&) = delete;

    private:
        MuDocMutex& m_mutex;
    };

    // The document's store, for work on its objects done without the lock (drawing a recorded
    // page keeps its decoded pictures there).
    const std::shared_ptr<mu::Store>& Store() const { return m_store; }

private:
    void Enter() { mu::EnterStore(this, *m_store); }
    // Another thread holds the lock: the test builds report the window thread kept behind a
    // recording (engine/LockCheck.h); nothing in others.
    void CheckWait() const;

    std::recursive_mutex m_mutex;
    std::shared_ptr<mu::Store> m_store;
    std::atomic<int> m_callOffs{0};            // call-offs in force
    std::atomic<unsigned> m_callOffMark{0};    // grows with every call-off
    std::atomic<bool> m_recordingHolds{false}; // by a recording that may be called off
    std::atomic<unsigned> m_recordingMark{0};  // and the mark it began at
};

// The document's recordings called off for as long as this lives (nothing for null).
class RecordingsHeldOff {
public:
    explicit RecordingsHeldOff(MuDocMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->CallOffRecordings();
    }
    ~RecordingsHeldOff()
    {
        if (m_mutex)
            m_mutex->ResumeRecordings();
    }
    RecordingsHeldOff(const RecordingsHeldOff&) = delete;
    RecordingsHeldOff& operator=(const RecordingsHeldOff&) = delete;

private:
    MuDocMutex* m_mutex;
};

// A change to the document: its recordings called off first, then its lock taken, for as long as
// this lives. Every engine call that changes a document (or writes it out) takes one instead of
// the plain lock, so the thread making the change, the window's mostly, never waits for the rest
// of a page being recorded.
class DocChange {
public:
    explicit DocChange(MuDocMutex& mutex) : m_off(&mutex), m_lock(mutex) {}

private:
    RecordingsHeldOff m_off;
    std::lock_guard<MuDocMutex> m_lock;
};
