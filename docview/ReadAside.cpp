/*
 * Runs a read on a std::async worker and queues its answer to the application object's thread,
 * where done is called unless the reader was dropped meanwhile.
 */
#include "docview/ReadAside.h"

#include <QCoreApplication>
#include <QMetaObject>

CReadAside::CReadAside(Read read, Done done) : m_shared(std::make_shared<Shared>())
{
    m_worker = std::async(std::launch::async, [shared = m_shared, read = std::move(read), done = std::move(done)] {
        const bool ok = read(&shared->stop);
        if (shared->stop.load())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [shared, done, ok] {
                if (!shared->dropped)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}

CReadAside::~CReadAside()
{
    // An answer already queued still holds Shared and finds this flag, so done is not called.
    m_shared->dropped = true;
    m_shared->stop = 1;
    if (m_worker.valid())
        m_worker.wait();
}
