#pragma once
// A worker thread holding a document, as one recording a heavy page does, until the test lets it
// go: the test shows that the window thread goes on meanwhile (paints, hovers, builds a pane)
// without waiting for it. A window that waited would hang until the hold's time-out, which
// TimedOut() then reports. Header only: the test program links the engine itself.

#include "engine/PdfDocument.h"
#include "tests/common/TestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace vtest {

class WorkerHoldingDocument {
public:
    // Returns once the worker holds the document.
    explicit WorkerHoldingDocument(IPdfEngineDocument* doc)
        : m_worker([this, doc, release = m_letGo.get_future()] {
              while (!doc->HoldIfFree())
                  std::this_thread::yield();
              m_holding = true;
              m_timedOut = release.wait_for(std::chrono::milliseconds(kHangLimitMs)) == std::future_status::timeout;
              doc->Unhold();
          })
    {
        WaitUntil([this] { return m_holding.load(); });
    }
    ~WorkerHoldingDocument() { LetGo(); }
    WorkerHoldingDocument(const WorkerHoldingDocument&) = delete;
    WorkerHoldingDocument& operator=(const WorkerHoldingDocument&) = delete;

    bool Holding() const { return m_holding.load() && m_worker.joinable(); }
    // Gives the document back and ends the worker.
    void LetGo()
    {
        if (!m_worker.joinable())
            return;
        m_letGo.set_value();
        m_worker.join();
    }
    // Whether the worker gave the document back only at its time-out (the window waited for it).
    bool TimedOut() const { return m_timedOut; }

private:
    std::promise<void> m_letGo;
    std::atomic<bool> m_holding{false};
    bool m_timedOut = false;
    std::thread m_worker;
};

} // namespace vtest
