#pragma once
// The small dialogs of the document road: the password prompt, "Open Error" and the save prompt.

#include "platform/Dialog.h"

// Asks for the open password of a file (mode 0) or the permission password of a document (mode 1).
class CUnlockPwdDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CUnlockPwdDlg(CWnd* parent = nullptr);
    ~CUnlockPwdDlg() override;
    // The file name goes into the default prompt; a non-empty message replaces that prompt.
    void SetStrings(const QString& fileName, const QString& message, const QString& third);

    int m_nMode = 0;
    int m_bDimOwner = 0;
    QString m_strPassword;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QString m_fileName;
    QString m_message;
};

class CBrxEdt_OpenPDFErroDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdt_OpenPDFErroDlg(CWnd* parent = nullptr);
};

// Asks whether a changed document is saved before it closes: IDOK save, IDNO discard, IDCANCEL keep it open.
class CBrxEdt_SavePromptDlg : public CDialogEx {
    Q_OBJECT
public:
    CBrxEdt_SavePromptDlg(const QString& documentName, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    QString m_documentName;
};
