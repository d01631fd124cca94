#pragma once
// The progress window of a print run: runs the job on a worker thread, shows the sheets done and
// the bands of pages printed as images, cancels on request and closes when the run has ended. The
// worker only posts its reports; the window's thread draws them.

#include "platform/Dialog.h"
#include "print/PrintJob.h"

#include <atomic>
#include <thread>

class CPrintProgressDlg : public CDialogEx, public IPrintProgressSink {
    Q_OBJECT
public:
    CPrintProgressDlg(CPrintJob* job, SheetSink* sink, const PrinterSettings& settings, CWnd* parent = nullptr);
    ~CPrintProgressDlg() override;

    // The run's result once the window has closed (1 printed, 0 failed or cancelled).
    int GetRunResult() const { return m_result.load(); }

    // Reports from the worker, posted to the window.
    void OnProgress(int sheet, int count) override;
    void OnSheetProgress(int sheet, int count, int permille) override;
    void OnDone() override;

protected:
    BOOL OnInitDialog() override;
    // Cancel asks the run to stop; the window stays until the run has ended.
    void OnCancel() override;

private:
    void ShowProgress(int done, int count, const QString& text);
    void JoinWorker();

    CPrintJob* m_job;
    SheetSink* m_sink;
    PrinterSettings m_settings;
    std::thread m_worker;
    std::atomic<int> m_result{0};
};

// "%d" in `text` replaced by the numbers in turn (texts come from language files, so no printf).
QString FormatNumbers(QString text, std::initializer_list<int> numbers);
