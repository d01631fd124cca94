#pragma once
// The update prompt over the dimmed main window and the installer download. The download runs
// on a worker; the file counts only when its size and digest match the update description, and
// "Install" then shows it in the file manager. The program never starts it: the description is
// not signed, so its digest proves only an intact transfer, and the installer may be another
// platform's.
#include "frame/UpdateCheck.h"
#include "online/UpdateInfo.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QStringList>

#include <memory>
#include <thread>

struct CMainFrameLinks;
class CVorelPDFApp;
class CWnd;

class CUpdatePromptDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit CUpdatePromptDlg(CWnd* parent = nullptr);
    QString m_strDescription; // release notes, "|" between lines
    QString m_strVersion;
    const QStringList& NoteLines() const { return m_lines; }
    const QFont& NoteFont() const { return m_noteFont; }
    // "a|b" gives a and b; a text beginning with "|" is one line; empty pieces stay.
    static QStringList SplitNotes(const QString& description);

protected:
    BOOL OnInitDialog() override;
    void PaintBody(QPainter& painter) override;

private:
    QStringList m_lines;
    QFont m_headFont, m_noteFont, m_buttonFont;
};

class CDownloadUpdaterDlg : public CSkinnedDialogFrame, public CUpdateDownloadCallback {
    Q_OBJECT
public:
    explicit CDownloadUpdaterDlg(const UpdateInfoRecord& record, CWnd* parent = nullptr);
    ~CDownloadUpdaterDlg() override; // stops the transfer and waits for the worker

    // Where the verified installer lies; empty until then.
    const QString& GetInstallerPath() const { return m_installerPath; }
    bool IsFinished() const { return m_finished; }
    int GetPercent() const { return m_percent; }
    // Where the download goes (default: the updater folder).
    QString m_strTargetFolder;

    void OnTotalSize(long long total) override;
    void OnProgress(long long written, long long rate) override;
    void OnFinished() override {}

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    void OnDone(int result, const QString& path);
    void ShowProgress(long long written);

    UpdateInfoRecord m_record;
    std::unique_ptr<CHttpDownloader> m_downloader;
    std::thread m_worker;
    std::atomic<long long> m_total{-1};
    QString m_installerPath;
    bool m_finished = false;
    int m_percent = 0;
};

// The main window's update links: the check (off the user-interface thread) and, when it finds a
// newer version, the prompt and the download.
void LinkUpdateCheck(CVorelPDFApp& app, CMainFrameLinks& links);
// The prompt, download and reveal for a found record (what the link runs).
void ShowUpdatePrompt(CWnd* frame, const UpdateInfoRecord& record);
