#pragma once
// The progress dialog of one cloud conversion or OCR of the open document's file: upload,
// conversion and download in one bar, then a done face with the output's path and Open Folder (an
// OCR result opens in a new tab and the dialog closes), or a failure face that says why. Cancel
// and the close box end it at once; the task stops on its own without touching the dialog.
#include "online/CloudConvert.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QString>

namespace online {
class CloudConvertTask;
}

class CBrxEdt_OCRProgressDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    enum Face { kWorking, kDone, kFailed };

    explicit CBrxEdt_OCRProgressDlg(CWnd* parent = nullptr);
    ~CBrxEdt_OCRProgressDlg() override;

    // Set by the opener before DoModal.
    int m_nConvertType = -1;   // 0 OCR, 1 Word, 3 Excel, 5 PowerPoint, 9 text, ...
    QString m_strSrcPath;      // the file converted
    QString m_strOcrLanguages; // OCR: the language keys, each followed by ","

    // Read after the dialog ends.
    QString m_strServiceName;
    quint64 m_nFileSize = 0;
    QString m_strOutputPath; // set once the result is complete
    int m_bCancelled = 0;
    int m_bDone = 0;

    Face GetFace() const { return m_face; }
    QString GetFailureText() const { return m_failureText; }
    int GetProgress() const;
    online::CloudConvertTask* Task() const { return m_task; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PaintBody(QPainter& painter) override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnProgress(int percent);
    void OnStatus(unsigned textId);
    void OnFinished(online::ConvertFailure failure, const QString& outputPath);
    void ShowFace(Face face);
    void StopTask();

    Face m_face = kWorking;
    QString m_failureText;
    online::CloudConvertTask* m_task = nullptr; // released (not deleted) by StopTask
};
