#pragma once
// The tile thumbnails one file list asked for, made on workers shared by every list (at most half
// the cores, so that the window and the page views keep theirs while a long list fills in).
// Calling the requests off (the list cleared, an entry removed, the list closed, the program
// quitting) drops those still queued before they open their file and stops the running ones at
// their next drawing command. The jobs end only once none of their workers runs, so no worker of a
// list outlives it (nor the engine, which the program unloads after its windows).

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// How many thumbnails the shared workers make at once.
int FileThumbnailWorkerCount();

class CFileThumbnailJobs {
public:
    // Results are handed to `done` on the thread of `receiver`, and never once it is gone.
    explicit CFileThumbnailJobs(QObject* receiver);
    ~CFileThumbnailJobs();
    CFileThumbnailJobs(const CFileThumbnailJobs&) = delete;
    CFileThumbnailJobs& operator=(const CFileThumbnailJobs&) = delete;

    // Asks for page 1 of the file as a tile thumbnail; `done` gets the picture (null when the file
    // gave none) unless the request is called off first.
    void Request(const QString& path, std::function<void(const QImage&)> done);
    // Calls off every request made so far; later requests are not affected.
    void CallOff();
    // Requests asked for and neither handed over nor called off.
    int Pending() const { return m_pending; }

private:
    struct Batch;
    struct Running;
    QObject* m_receiver;
    std::shared_ptr<Batch> m_batch;
    std::shared_ptr<Running> m_running;
    int m_pending = 0;
};
