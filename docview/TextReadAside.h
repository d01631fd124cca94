#pragma once
// One page's text read on a worker thread (IPdfEngineTextPage::PrepareAside) and handed back on
// the window thread: a heavy page's text takes the window no time, and the read gives the
// document back whenever a change calls off its recordings.

#include "docview/ReadAside.h"
#include "engine/EngineHandles.h"
#include "engine/PdfTextPage.h"

#include <functional>
#include <optional>

class IPdfEnginePage;

class CTextReadAside {
public:
    // `read` runs on the window thread with the page's text page once the worker is done (not
    // prepared when the page could not be read), unless this is dropped first.
    using ReadHandler = std::function<void(EngineRef<IPdfEngineTextPage> text)>;
    CTextReadAside(IPdfEnginePage* page, ReadHandler read);
    ~CTextReadAside();
    CTextReadAside(const CTextReadAside&) = delete;
    CTextReadAside& operator=(const CTextReadAside&) = delete;

private:
    // The worker holds the page through the text page until it is done; the text page is let go
    // of here, not with a posted call's last reference (which may come after the document went).
    EngineRef<IPdfEngineTextPage> m_text;
    std::optional<CReadAside> m_read;
};
