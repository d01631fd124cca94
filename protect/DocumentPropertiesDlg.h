#pragma once
// The document properties dialog (IDD_DOCUMENT_PROPERTIES): the description of the open document (IDD_DOC_INFO_PAGE)
// and its security with a summary of what its permission word allows (IDD_DOC_SECURITY_PAGE), on two tabs. Read-only;
// the security page hands "Change Setting..." and "No Protection" to the protect commands.

#include "platform/Dialog.h"

#include <QFont>

#include <functional>

class IDocServices;

class CDocInfoDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CDocInfoDlg(CWnd* parent);
    BOOL OnInitDialog() override;
    IDocServices* m_pDocServices = nullptr;
};

class CDocSecurityDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CDocSecurityDlg(CWnd* parent);
    BOOL OnInitDialog() override;
    // Fills the nine summary rows from a permission word.
    void ShowRestrictions(int permissions, bool encrypted);

    IDocServices* m_pDocServices = nullptr;
    // Runs the protect flow on the document ("Change Setting...") or the removal ("No Protection").
    std::function<void()> m_changeSetting, m_removeSecurity;
};

class CDocumentPropertiesDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CDocumentPropertiesDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    IDocServices* m_pDocServices = nullptr;
    // -1 or 0 Description, 1 Security.
    int m_nInitialTab = -1;
    std::function<void()> m_changeSetting, m_removeSecurity;

    void SelectTab(int tab);
    CDocInfoDlg* GetInfoPage() const { return m_pInfoPage; }
    CDocSecurityDlg* GetSecurityPage() const { return m_pSecurityPage; }

private:
    CDocInfoDlg* m_pInfoPage = nullptr;
    CDocSecurityDlg* m_pSecurityPage = nullptr;
    QFont m_tabFont;
};
