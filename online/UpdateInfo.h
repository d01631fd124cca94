#pragma once
// The update check: the update description fetched from the download host and read in memory,
// the version comparison, and the file downloader of the installer with its verification.
#include "frame/UpdateCheck.h"
#include "online/UpdateManifest.h"

#include <QString>

#include <atomic>
#include <map>
#include <string>

// Fetches the description over https into memory and reads it (nothing is written to disk):
// Newer with the record filled as ParseUpdateManifest fills it, Current for a description that
// names a version and offers nothing, None for no description at all. Meant for the main
// window's check worker; returns soon once cancel is set.
UpdateAnswer FetchUpdateInfo(UpdateInfoRecord* record, const std::atomic<bool>& cancel, const QString& running,
                             int languageId);

// The folder the installer is downloaded into ("VorelPDF/Updater" in the application data),
// made when missing; with a trailing separator. Empty when it cannot be made.
QString GetUpdaterFolder();

class CUpdateDownloadCallback {
public:
    virtual ~CUpdateDownloadCallback() = default;
    virtual void OnTotalSize(long long total) = 0; // -1 when the server names none
    virtual void OnProgress(long long written, long long rate) = 0;
    virtual void OnFinished() = 0; // the whole file arrived and is in place
};

// Downloads one file over https. The file is written beside its target under a temporary name
// and moved into place only when it arrived whole; a failure or a stop leaves nothing.
class CHttpDownloader {
public:
    CHttpDownloader() = default;
    void SetCallback(CUpdateDownloadCallback* cb) { m_callback = cb; }
    // 1 complete, 0 failed or stopped (see LastError). A transfer that goes past maxBytes (when
    // positive: the size the update description declares) is stopped there and keeps nothing.
    int Download(const QString& url, const QString& localPath, long long maxBytes = -1);
    // Any thread: the transfer ends at its next block or progress tick.
    void Stop() { m_stop = true; }
    bool Stopped() const { return m_stop.load(); }
    long long Written() const { return m_written; }
    const QString& LastError() const { return m_error; }

private:
    CUpdateDownloadCallback* m_callback = nullptr;
    std::atomic<bool> m_stop{false};
    long long m_written = 0;
    QString m_error;
};

// The download's progress bar counts 64 KiB blocks of a large file and bytes of a small one.
struct DownloadBar {
    int range = 0;
    int pos = 0;
    int percent = 0; // 0 .. 100
};
DownloadBar DownloadProgress(long long written, long long total);

// True when the file has exactly `size` bytes and its SHA-256 matches the hexadecimal digest (a
// record without one never passes). A file that fails is deleted.
bool VerifyDownloadedFile(const QString& path, const UpdateInfoRecord& record);
