#pragma once
// The split dialogs: how to split (Split PDF, dialog 424) and where to write and how to name the
// parts (Output Options, dialog 426). They touch no document and no file.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

class CSplitOutputDlg : public CDialogEx {
    Q_OBJECT
public:
    static constexpr UINT IDD = IDD_SPLIT_OUTPUT;
    enum {
        IDC_SAME_FOLDER = 1211,
        IDC_OTHER_FOLDER = 1181,
        IDC_FOLDER = 1077,
        IDC_BROWSE = 1212,
        IDC_BOOKMARK_NAMES = 1213,
        IDC_LABEL_BEFORE = 1214,
        IDC_LABEL_AFTER = 1215,
        IDC_USE_LABEL = 1216,
        IDC_LABEL = 1012,
        IDC_USE_SEPARATOR = 1217,
        IDC_SEPARATOR = 1013,
        IDC_KEEP_FILES = 1218
    };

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
    static constexpr UINT IDD = IDD_SPLIT_PDF;
    enum {
        IDC_BY_PAGES = 1180,
        IDC_BY_SIZE = 1181,
        IDC_BY_BOOKMARKS = 1182,
        IDC_PAGES = 1166,
        IDC_PAGES_SPIN = 1179,
        IDC_MEGABYTES = 1167,
        IDC_MEGABYTES_SPIN = 1183,
        IDC_OUTPUT = 1213,
        IDC_APPLY_MULTIPLE = 1028
    };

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
