#pragma once
// Compress PDF: makes a smaller copy of the document's file in "VorelPDF Compressed" under the
// documents folder on a worker thread, with progress, Cancel, and a done or failure face.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <thread>

// The output folder with a trailing separator, made when missing; empty when it cannot be made.
QString GetCompressOutputFolder();

class CCompressPDFDlg : public CDialogEx {
    Q_OBJECT
public:
    enum State { kWorking = 1, kDone = 2, kFailed = 3 };

    explicit CCompressPDFDlg(CWnd* parent = nullptr);
    ~CCompressPDFDlg() override;

    QString m_strFilePath;
    QByteArray m_strPassword; // UTF-8
    QString m_strOutputPath;
    int m_nResult = 0;
    // The level passed to the compressor (the batch tool passes its own).
    int m_nLevel = 3;
    // Where the output goes; empty: GetCompressOutputFolder(). For the batch tool and tests.
    QString m_strOutputFolder;

    int GetState() const { return m_nState; }
    // The reason shown on the failure face.
    QString GetFailureText() const { return m_strFailure; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnPaint() override;

private:
    void SetState(int state);
    void ShowProgress(int percent);
    void OnWorkerDone(int status, const QString& error);
    void StopWorker();
    void Fail(const QString& reason);
    static int ProgressCallback(void* context, int percent);

    int m_nState = kWorking;
    QString m_strFailure;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_lastPosted{-1};
    std::thread m_worker;
};
