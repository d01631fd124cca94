#pragma once
// The lock of one document. Every use of the document's library objects holds it; while a thread
// does, its library context keeps and finds resources in the document's own store, so that no
// other document's fonts or pictures are ever taken for this one's.
//
// A worker recording a page holds it for the whole page (seconds on a heavy one) unless the
// recording is called off: CallOffRecordings ends every recording of the document that runs or
// waits within milliseconds and keeps new ones from starting until ResumeRecordings. The window
// thread calls them off before every change it makes (docs/ARCHITECTURE.md, "Threads and locks").

#include "engine/RecordingsOff.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuPictureDecoding.h"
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
        CheckTake();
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
        if (--m_depth == 0)
            m_owner.store(std::thread::id());
        NoteGiven();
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
    // Whether asking for the lock now may mean waiting for the rest of a page's recording: one
    // holds it and was not called off. A change, a short call or a recording called off gives it
    // back soon.
    bool HeldByRecording() const { return m_recordingHolds.load() && !CalledOff(m_recordingMark.load()); }
    // Whether this thread asking for the lock now may wait for the rest of a page's recording: one
    // holds it, or is under way to take it, and was not called off. A thread already holding the
    // lock waits for nobody.
    bool RecordingMayHold() const
    {
        if (m_owner.load() == std::this_thread::get_id())
            return false;
        return HeldByRecording() || (m_recordingsUnderway.load() > 0 && m_callOffs.load() == 0);
    }
    // Whether this thread asking for the lock now might meet a recording that starts meanwhile: a
    // page of the document was recorded before, the recordings are not called off, and this thread
    // does not hold the lock already.
    bool RecordingMayCome() const
    {
        return m_recorded.load() && m_callOffs.load() == 0 && m_owner.load() != std::this_thread::get_id();
    }
    // Recordings that may be called off, begun and not ended (whether or not they hold the lock yet).
    int RecordingsUnderway() const { return m_recordingsUnderway.load(); }

    // A recording that may be called off is underway for as long as this lives: from before it
    // asks for the lock until its page is recorded or given up (for the check).
    class RecordingUnderway {
    public:
        explicit RecordingUnderway(MuDocMutex& mutex) : m_mutex(mutex)
        {
            m_mutex.m_recorded.store(true);
            m_mutex.m_recordingsUnderway.fetch_add(1);
        }
        ~RecordingUnderway() { m_mutex.m_recordingsUnderway.fetch_sub(1); }
        RecordingUnderway(const RecordingUnderway&) = delete;
        RecordingUnderway& operator=(const RecordingUnderway&) = delete;

    private:
        MuDocMutex& m_mutex;
    };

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
    // The decodings of the document's pictures its workers share (mu::PicturesAside); used
    // without the lock.
    mu::PictureDecodings& Decodings() { return m_decodings; }

private:
    void Enter()
    {
        if (m_depth++ == 0)
            m_owner.store(std::this_thread::get_id());
        NoteTaken();
        mu::EnterStore(this, *m_store);
    }
    // The test builds count the documents' locks each thread holds (engine/LockCheck.h); nothing in others.
    static void NoteTaken();
    static void NoteGiven();
    // The plain lock asked for: the test builds report the window thread asking while a recording
    // of the document holds it or is about to, not called off (engine/LockCheck.h), whether or not
    // this time it would wait; nothing in others.
    void CheckTake() const;

    std::recursive_mutex m_mutex;
    std::shared_ptr<mu::Store> m_store;
    mu::PictureDecodings m_decodings;
    std::atomic<int> m_callOffs{0};            // call-offs in force
    std::atomic<unsigned> m_callOffMark{0};    // grows with every call-off
    std::atomic<bool> m_recordingHolds{false}; // by a recording that may be called off
    std::atomic<unsigned> m_recordingMark{0};  // and the mark it began at
    std::atomic<int> m_recordingsUnderway{0};  // recordings that may be called off, begun and not ended
    std::atomic<bool> m_recorded{false};       // one such recording was ever begun
    std::atomic<std::thread::id> m_owner;      // the thread holding the lock, if any
    int m_depth = 0;                           // how often it holds it (changed under the lock)
};

// The document's recordings called off for as long as this lives (nothing for null).
using RecordingsHeldOff = RecordingsOff<MuDocMutex>;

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
