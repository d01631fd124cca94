#include "docview/TextReadAside.h"

#include "engine/PdfPage.h"

#include <QCoreApplication>
#include <QMetaObject>

CTextReadAside::CTextReadAside(IPdfEnginePage* page, ReadHandler read) : m_shared(std::make_shared<Shared>())
{
    // Made here, so that the worker holds the page (the text page keeps it) until it is done.
    m_shared->text.reset(page ? page->GetTextPage() : nullptr);
    m_worker = std::async(std::launch::async, [shared = m_shared, read = std::move(read)] {
        if (shared->text)
            shared->text->PrepareAside(&shared->stop);
        if (shared->stop.load())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [shared, read] {
                if (!shared->dropped)
                    read(std::move(shared->text));
            },
            Qt::QueuedConnection);
    });
}

CTextReadAside::~CTextReadAside()
{
    m_shared->dropped = true;
    m_shared->stop = 1;
    if (m_worker.valid())
        m_worker.wait();
    // Here, not with the last reference (a posted call may hold it until after the document is
    // gone): the text page holds a page of the document.
    m_shared->text.reset();
}
