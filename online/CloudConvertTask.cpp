#include "online/CloudConvertTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace online {

CloudConvertTask::CloudConvertTask(ConvertJob job, QObject* parent) : QObject(parent), m_job(std::move(job))
{
    qRegisterMetaType<online::ConvertFailure>("online::ConvertFailure");
}

CloudConvertTask::~CloudConvertTask()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

bool CloudConvertTask::Start()
{
    if (m_started)
        return false;
    m_started = true;
    m_worker = std::thread([this] {
        int lastPercent = -1;
        const ConvertOutcome outcome = RunCloudConversion(m_job, m_cancel, [&](int percent, unsigned status) {
            // Emitted on the worker: receivers on other threads get them queued.
            if (status)
                emit statusChanged(status);
            if (percent != lastPercent) {
                lastPercent = percent;
                emit progressChanged(percent);
            }
        });
        // The outcome goes through the task's own thread, behind the progress already queued.
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnWorkerEnded(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

void CloudConvertTask::OnWorkerEnded(ConvertOutcome outcome)
{
    if (m_worker.joinable())
        m_worker.join();
    m_ended = true;
    if (m_cancel && outcome.failure == ConvertFailure::None) {
        // Finished while the user cancelled: nothing was asked for any more.
        QFile::remove(outcome.outputPath);
        outcome = {ConvertFailure::Cancelled, {}};
    }
    if (!m_released)
        emit finished(outcome.failure, outcome.outputPath);
    else
        deleteLater();
}

void CloudConvertTask::Release()
{
    m_cancel = true;
    m_released = true;
    disconnect(this, nullptr, nullptr, nullptr);
    if (!m_started || m_ended) {
        deleteLater();
        return;
    }
    // Kept until the worker ends; the application takes it at exit should that come first.
    setParent(QCoreApplication::instance());
}

} // namespace online

#include "moc_CloudConvertTask.cpp"
