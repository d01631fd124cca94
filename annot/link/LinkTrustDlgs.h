#pragma once
// The two questions asked before a link opens something outside the page: a file ("Open" /
// "Don't Open") and a web address ("Yes" / "No"). Nothing is remembered: every activation asks.

#include "platform/Dialog.h"

class CBrxEdt_TrustLanchFileDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdt_TrustLanchFileDlg(CWnd* parent = nullptr);
    QString m_filePath; // set before DoModal

protected:
    BOOL OnInitDialog() override;
};

class CBrxEdt_TrustWebSiteDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdt_TrustWebSiteDlg(CWnd* parent = nullptr);
    QString m_address; // set before DoModal: the address exactly as it will be opened

protected:
    BOOL OnInitDialog() override;
};
