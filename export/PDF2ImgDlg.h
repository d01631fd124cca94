#pragma once
// PDF To Image: exports every page of the document's file as an image file on a worker thread,
// with a page counter, progress and Cancel; at the end it offers to open the target folder.

#include "export/PageImageExport.h"
#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QByteArray>
#include <atomic>
#include <thread>

class CPDF2ImgDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CPDF2ImgDlg(CWnd* parent = nullptr);
    ~CPDF2ImgDlg() override;

    QString m_strFilePath;
    QByteArray m_strPassword;  // UTF-8
    QString m_strOutputFolder; // the chosen folder; after the run the folder the images went to
    int m_nImageFormat = kImagePng;

    // What the run did (after DoModal).
    const PageImageExportResult& GetResult() const { return m_result; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    void ShowPage(int index, int count);
    void OnWorkerDone(const PageImageExportResult& result);
    void StopWorker();
    void AskToOpenFolder();

    PageImageExportResult m_result;
    std::atomic<int> m_stop{0};
    std::thread m_worker;
};

// "%d" placeholders of a language text filled in order (the text never acts as a format).
QString FillNumbers(QString text, std::initializer_list<int> numbers);
