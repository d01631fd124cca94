#pragma once
// Work on a page done on a worker thread and answered on the window thread: a read whose cost grows
// with the page (its text, its paragraphs) takes the window no time. The work is given a stop flag
// and is expected to read as a recording does (a change calls it off and it reads again after).

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class CReadAside {
public:
    // `read` runs on a worker; `done` runs on the window thread with its answer once it returned,
    // unless this was dropped first or the read was stopped.
    using Read = std::function<bool(const std::atomic<int>* stop)>;
    using Done = std::function<void(bool read)>;
    CReadAside(Read read, Done done);
    // Stops the worker and waits for it: it gives up at its next step, without the document.
    ~CReadAside();
    CReadAside(const CReadAside&) = delete;
    CReadAside& operator=(const CReadAside&) = delete;

private:
    struct Shared {
        std::atomic<int> stop{0};
        bool dropped = false; // window thread only
    };
    std::shared_ptr<Shared> m_shared;
    std::future<void> m_worker;
};
