#pragma once
// One cloud conversion run on a worker thread of its own. Progress, status and the outcome arrive
// as signals on the thread the task lives on (queued from the worker); the worker never touches a
// widget. Cancel is cooperative: transfers abort, the poll pause is cut short.
#include "online/CloudConvert.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

namespace online {

class CloudConvertTask : public QObject {
    Q_OBJECT
public:
    explicit CloudConvertTask(ConvertJob job, QObject* parent = nullptr);
    // Cancels and waits for the worker (its transfers notice the cancel within about a second).
    ~CloudConvertTask() override;
    CloudConvertTask(const CloudConvertTask&) = delete;
    CloudConvertTask& operator=(const CloudConvertTask&) = delete;

    const ConvertJob& Job() const { return m_job; }
    // Starts the worker; false when it was started before.
    bool Start();
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel.load(); }
    // True from Start until finished has been emitted.
    bool IsRunning() const { return m_started && !m_ended; }
    // For an owner that goes away without waiting: cancels, drops every connection and deletes the
    // task once its worker has ended (the application deletes it at exit otherwise).
    void Release();

signals:
    void progressChanged(int percent);
    // A status text id of the language file (Analyzing, Converting, Saving).
    void statusChanged(unsigned textId);
    // Exactly once per started task, after the last progress; outputPath is set only on success.
    void finished(online::ConvertFailure failure, const QString& outputPath);

private:
    void OnWorkerEnded(ConvertOutcome outcome);

    ConvertJob m_job;
    std::atomic<bool> m_cancel{false};
    bool m_started = false;
    bool m_ended = false;
    bool m_released = false;
    std::thread m_worker;
};

} // namespace online
