/*
 * Starts a worker that prepares the page's text, then moves the text page to the caller's handler;
 * without a text page the worker does nothing and the handler gets an empty reference.
 */
#include "docview/TextReadAside.h"

#include "engine/PdfPage.h"

CTextReadAside::CTextReadAside(IPdfEnginePage* page, ReadHandler read) : m_text(page ? page->GetTextPage() : nullptr)
{
    IPdfEngineTextPage* text = m_text.get();
    m_read.emplace(
        [text](const std::atomic<int>* stop) {
            if (text)
                text->PrepareAside(stop);
            return true;
        },
        [this, read = std::move(read)](bool) { read(std::move(m_text)); });
}

CTextReadAside::~CTextReadAside()
{
    m_read.reset(); // stops the worker and waits for it
    m_text.reset();
}
