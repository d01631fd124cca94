#pragma once
// The batch "Multiple Files" dialog (IDD_BATCH): the user adds files (a protected PDF is asked for its
// password once), picks the task in the mode list and the output folder, and Start runs the batch
// on one worker thread over a snapshot of those choices. The worker reports through queued calls
// only; Cancel stops it between files and pages and waits for it without blocking its calls.

#include "batchrun/BatchRun.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QImage>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class CFileListView;
class CBrxEdtComboBox;
class CCircleProgressStatic;

class CMultiplDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit CMultiplDlg(CWnd* parent = nullptr);
    ~CMultiplDlg() override;

    // Set by the opener.
    int m_nMode = -1;
    QString m_strOperation;
    QString m_strOutputExt;
    QString m_strTitle;
    IPdfEnginePageDesigner* m_pPageDesigner = nullptr;
    void SetPageDesigner(IPdfEnginePageDesigner* designer) { m_pPageDesigner = designer; }

    int m_bAllInOne = 0;
    int m_nSplitMode = -1;
    int m_nDesignAction = -1;
    int m_nCompressLevel = -1;
    int m_nCurrentFile = -1;
    int m_nPercent = 0;
    QMap<QString, QString> m_mapPasswords;
    QStringList m_astrOpenFolders;
    // The wait between polls of a conversion task (tests shorten it).
    int m_nPollIntervalMs = 1000;
    // Sees each file a page design writes before its check (tests only).
    std::function<void(const QString&)> m_designWritten;

    // Adds files as the Add Files button does after its file dialog (password probe included).
    void AddFiles(const QStringList& paths);
    CFileListView* GetFileList() const { return m_pFileList; }
    CBrxEdtComboBox* GetModeList() const { return m_pModeList; }

    // The progress and status services (user-interface thread).
    void SetProgress(int percent);
    void SetFileStatus(int status, const QString& reason = {});
    void FinishBatch();

    // The state of the run, for the driver and tests.
    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    const BatchSummary& GetSummary() const { return m_summary; }
    QString GetProgressText() const;
    bool ShowsSuccess() const { return m_success; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PaintBody(QPainter& painter) override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnDestroy() override;

    // The file dialog of Add Files; false when cancelled.
    virtual bool ChooseFiles(QStringList* paths);
    // The open-password prompt of a protected file; false when the user gives none.
    virtual bool PromptPassword(const QString& path, QString* password);
    // Stamps the design on the editor's document (see IBatchReport::DesignOpenDocument).
    virtual QString DesignOpenDocument(const QString& outputPath, int kind, int action);

private:
    class Report;
    void FillModeList();
    void OnModeListChanged(int index);
    void OnAddFiles();
    void OnBrowseFolder();
    void OnSameFolderClicked();
    void OnOpenOutput();
    bool SameFolderChecked() const;
    QString ProbePdfPassword(const QString& path);
    BatchOptions SnapshotOptions() const;
    void ShowRunning(bool running);
    void WaitForWorker();
    void ApplyModeChoice(int index, int data);

    CFileListView* m_pFileList = nullptr;
    CBrxEdtComboBox* m_pModeList = nullptr;
    CCircleProgressStatic* m_pCircle = nullptr;
    QString m_strMaxPagesText;
    QFont m_titleFont, m_buttonFont, m_currentFont;
    QImage m_folderPicture;
    QImage m_resultPicture;
    bool m_success = false;

    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_workerDone{true};
    bool m_running = false;
    bool m_finished = false;
    BatchSummary m_summary;
};
