#pragma once
// A private CUPS scheduler for tests and the driver: cupsd on a unix socket in a folder of its own
// (no network port, so it meets neither the system's scheduler nor a parallel run), with queues that
// write each job as a PDF file through the generic PDF driver. While it runs, CUPS_SERVER points this
// process and its children (Qt, lp, lpstat) at it.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testservers {

class CupsTestScheduler {
public:
    CupsTestScheduler() = default;
    ~CupsTestScheduler();
    CupsTestScheduler(const CupsTestScheduler&) = delete;
    CupsTestScheduler& operator=(const CupsTestScheduler&) = delete;

    // Why a scheduler cannot run here (cupsd, the CUPS clients or the PDF driver missing); empty when it can.
    static QString Unavailable();
    // Starts the scheduler and waits until it answers; false with the reason in `why`.
    bool Start(QString* why);
    // Adds a queue writing every job to `output` and makes it the default; false with the reason.
    bool AddPdfQueue(const QString& name, const QString& output, QString* why);
    // Waits until the queue holds no pending job, however long the filters take on a loaded
    // machine; false only past the hang limit.
    bool WaitQueueEmpty(const QString& name);
    // Whether the queue holds no pending job now.
    static bool QueueEmpty(const QString& name);
    // The page log: one line per printed page, "queue job media sides print-color-mode".
    QString PageLog() const;
    // A folder the filters may write to, for the queues' outputs.
    QString OutputFolder() const { return m_dir.path() + QStringLiteral("/out"); }
    void Stop();

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

} // namespace testservers
