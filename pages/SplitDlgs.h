#pragma once
// The split dialogs: how to split (Split PDF, IDD_SPLIT_PDF) and where to write and how to name the
// parts (Output Options, IDD_SPLIT_OUTPUT). They touch no document and no file.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

class CSplitOutputDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CSplitOutputDlg(CWnd* parent = nullptr);

    int m_nSplitMode = 0;
    int m_bSameFolder = 1;
    // A document never saved has no folder of its own: "same folder" is then not offered.
    int m_bSameFolderAvailable = 1;
    QString m_strTargetFolder;
    int m_nLabelMode = 1;
    int m_bUseLabel = 1;
    QString m_strLabel = QStringLiteral("Part");
    int m_bUseSeparator = 1;
    QString m_strSeparator = QStringLiteral("-");
    int m_bOverwrite = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The folder chooser (tests answer it themselves).
    virtual bool ChooseFolder(QString* folder);

private:
    void EnableFolder(bool on);
};

class CSplitPDFDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CSplitPDFDlg(CWnd* parent = nullptr);

    int m_bShowApplyToMultiple = 0;
    int m_nSplitMode = 0;
    int m_nMaxPages = 1;
    int m_nMaxMB = 1;
    CSplitOutputDlg m_dlgOutput;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void SetMode(int mode);
};
