#include "home/FileThumbnailJobs.h"

#include "home/FileThumbnail.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

QThreadPool& ThumbnailPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(FileThumbnailWorkerCount());
        return p;
    }();
    return *pool;
}

} // namespace

int FileThumbnailWorkerCount() { return std::max(1, QThread::idealThreadCount() / 2); }

// The requests made between two call-offs: raised once, read by their workers' drawing.
struct CFileThumbnailJobs::Batch {
    std::atomic<int> stop{0};
};

// The list's workers between the start of their drawing and its end.
struct CFileThumbnailJobs::Running {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

CFileThumbnailJobs::CFileThumbnailJobs(QObject* receiver)
    : m_receiver(receiver), m_batch(std::make_shared<Batch>()), m_running(std::make_shared<Running>())
{
}

CFileThumbnailJobs::~CFileThumbnailJobs()
{
    CallOff();
    // Called off, a running worker ends at its next drawing command.
    std::unique_lock<std::mutex> lock(m_running->mutex);
    m_running->ended.wait(lock, [&] { return m_running->count == 0; });
}

void CFileThumbnailJobs::CallOff()
{
    {
        // Under the workers' lock: a worker either counted itself running before, and is waited
        // for, or sees the call-off and never starts.
        std::lock_guard<std::mutex> lock(m_running->mutex);
        m_batch->stop = 1;
    }
    m_batch = std::make_shared<Batch>();
    m_pending = 0;
}

void CFileThumbnailJobs::Request(const QString& path, std::function<void(const QImage&)> done)
{
    ++m_pending;
    std::shared_ptr<Batch> batch = m_batch;
    std::shared_ptr<Running> running = m_running;
    QObject* receiver = m_receiver;
    ThumbnailPool().start([this, batch, running, receiver, path, done = std::move(done)]() mutable {
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            if (batch->stop)
                return;
            ++running->count;
        }
        QImage picture = RenderPdfThumbnail(path, 0, kFileThumbnailWidth, kFileThumbnailHeight, &batch->stop);
        // The receiver outlives every running worker (the jobs wait for them as the list goes).
        QMetaObject::invokeMethod(
            receiver,
            [this, batch, picture = std::move(picture), done = std::move(done)] {
                // Read on the window thread, where the jobs are called off and end.
                if (batch->stop)
                    return;
                --m_pending;
                done(picture);
            },
            Qt::QueuedConnection);
        std::lock_guard<std::mutex> lock(running->mutex);
        --running->count;
        running->ended.notify_all();
    });
}
