#pragma once
// One page's text read on a worker thread (IPdfEngineTextPage::PrepareAside) and handed back on
// the window thread: a heavy page's text takes the window no time, and the read gives the
// document back whenever a change calls off its recordings.

#include "engine/EngineHandles.h"
#include "engine/PdfTextPage.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class IPdfEnginePage;

class CTextReadAside {
public:
    // `read` runs on the window thread with the page's text page once the worker is done (not
    // prepared when the page could not be read), unless this is dropped first.
    using ReadHandler = std::function<void(EngineRef<IPdfEngineTextPage> text)>;
    CTextReadAside(IPdfEnginePage* page, ReadHandler read);
    // Stops the worker and waits for it: it gives up at its next step, without the document.
    ~CTextReadAside();
    CTextReadAside(const CTextReadAside&) = delete;
    CTextReadAside& operator=(const CTextReadAside&) = delete;

private:
    struct Shared {
        std::atomic<int> stop{0};
        bool dropped = false;               // window thread only
        EngineRef<IPdfEngineTextPage> text; // the worker's until it posts, then the window thread's
    };
    std::shared_ptr<Shared> m_shared;
    std::future<void> m_worker;
};
