#pragma once
// The advanced search's worker: one thread that opens every file of its scope with a document of
// its own, one after another (a folder and all its sub-folders, or a list of files made on the
// window's thread), and searches all pages with the hit search of the search pane (same matcher,
// same options, comments read from the file). Every result leaves the thread as a value through
// the sink. A password is asked through the sink and waited for, but Stop wakes that wait too:
// Stop and the destructor return once the thread has ended.

#include "engine/PdfSearch.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One password question, answered on the window's thread.
class CAdvPasswordRequest {
public:
    explicit CAdvPasswordRequest(QString fileName, bool again) : m_fileName(std::move(fileName)), m_again(again) {}
    const QString& FileName() const { return m_fileName; }
    // True after a wrong password: the prompt says so.
    bool IsAgain() const { return m_again; }
    // The answer (ok false: cancelled); ignored once the search stopped waiting.
    void Answer(bool ok, const QString& password);
    // True when nobody waits for the answer any more: the prompt need not be shown.
    bool IsAbandoned() const;

private:
    friend class CAdvSearchRun;
    const QString m_fileName;
    const bool m_again;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_hasAnswer = false, m_ok = false, m_abandoned = false;
    QString m_password;
};

// Called on the worker thread; each call must return quickly.
class IAdvSearchSink {
public:
    virtual ~IAdvSearchSink() = default;
    // Shows the prompt on the window's thread and answers the request there.
    virtual void AskPassword(std::shared_ptr<CAdvPasswordRequest> request) = 0;
    // A file was opened (`file` numbers the files of this run from 0).
    virtual void OnDocumentOpened(int file, const QString& path) = 0;
    // The hits of one page of an opened file (pages of a file come in any order).
    virtual void OnPageHits(int file, const QString& path, PdfSearchPageHits&& page) = 0;
    // A file of the scope that could not be read: not a PDF, damaged, unreadable, or its password
    // was not given.
    virtual void OnFileNotRead(const QString& path) = 0;
    // The run ended by itself (not called after Stop).
    virtual void OnFinished() = 0;
};

struct AdvSearchOptions {
    QString text;
    int flags = 0; // PdfFindFlags
    bool includeComments = false;
};

// A file to search and the password it is known to open with (an open document's own).
struct AdvSearchFile {
    QString path;
    QString password;
};

class CAdvSearchRun {
public:
    // Searches the files in order. The sink must outlive the run.
    static std::unique_ptr<CAdvSearchRun> StartFiles(std::vector<AdvSearchFile> files, AdvSearchOptions options,
                                                     IAdvSearchSink* sink);
    // Searches every file whose extension is "pdf" in any case in the folder and its sub-folders, in
    // name order, a sub-folder completely when it is met. Folders reached through a symbolic link
    // are not entered.
    static std::unique_ptr<CAdvSearchRun> StartFolder(const QString& folder, AdvSearchOptions options,
                                                      IAdvSearchSink* sink);
    ~CAdvSearchRun();
    CAdvSearchRun(const CAdvSearchRun&) = delete;
    CAdvSearchRun& operator=(const CAdvSearchRun&) = delete;

    // Ends the run: a waiting prompt is abandoned, the file being read is left, the thread is joined.
    void Stop();
    bool IsRunning() const { return !m_ended.load(); }

    // True for a name whose text after the last "." is "pdf" in any case.
    static bool IsPdfName(const QString& fileName);

private:
    CAdvSearchRun(AdvSearchOptions options, IAdvSearchSink* sink);
    void Start(std::vector<AdvSearchFile> files, QString folder, bool inFolder);
    void Run(const std::vector<AdvSearchFile>& files, const QString& folder, bool inFolder);
    void SearchFolder(const QString& folder);
    void SearchFile(const QString& path, QString password);
    // Asks for the password of a file; false when cancelled or stopped.
    bool AskPassword(const QString& path, bool again, QString* password);
    bool Stopped() const { return m_stop.load(); }

    const AdvSearchOptions m_options;
    IAdvSearchSink* m_sink;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    int m_fileCount = 0;
    std::mutex m_waitMutex; // guards m_pending and the page waits
    std::condition_variable m_wake;
    std::shared_ptr<CAdvPasswordRequest> m_pending;
    std::thread m_thread;
};
