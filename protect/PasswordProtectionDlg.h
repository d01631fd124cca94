#pragma once
// The password protection dialog (IDD_PASSWORD_PROTECTION): the open password and the permission password with the
// rights and the algorithm, on two tabs. It changes nothing itself: on Apply it hands back what
// the next save is to write, which the protect command stores as the document's pending security.

#include "ui/controls/SkinnedDialogFrame.h"

#include <QFont>

class COpenPwdDlg;
class CPermPwdDlg;
class CPasswordPage;
class CBrxEdtTextStatic;
class IPdfEngineDocument;

class CPasswordProtectionDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    // initialTab: 0 "Document Open", 1 "Permission".
    explicit CPasswordProtectionDlg(int initialTab, CWnd* parent = nullptr);
    ~CPasswordProtectionDlg() override;

    // The document whose current security the pages show; DoModal shows nothing without one.
    void SetDocument(IPdfEngineDocument* doc);
    INT_PTR DoModal() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // In: the passwords the document has (its open password, and its permission password when the
    // user has owner access). Out after IDOK: the passwords to write. Wiped when the dialog goes.
    QString m_strOpenPassword;
    QString m_strPermPassword;
    // Out after IDOK.
    int m_bOpenPwdChanged = 0;
    int m_bPermPwdChanged = 0;
    int m_nAlgorithm = 3;
    int m_nKeyLength = 32;
    int m_nPermissions = -4;
    // In and out: "Don't encrypt metadata" (the metadata stream stays readable without a password).
    int m_bNoMetadataEncryption = 0;
    // In: the file has an open password that is not known here (opened with the owner password,
    // in a format that does not give it back). Out: Apply keeps it unchanged.
    bool m_bOpenPasswordUnknown = false;
    int m_bKeepOpenPassword = 0;

    void SelectTab(int tab);
    CPasswordPage* GetPage(int tab) const;
    // The tab tile of a tab (0 "Document Open", 1 "Permission") and the note above the buttons.
    CWnd* GetTabTile(int tab) const;
    CWnd* GetNote() const;

protected:
    void PaintBody(QPainter& painter) override;
    // Cancel is white on white, disabled too, as in the password prompt.
    CancelButtonBacks CancelBacks() const override
    {
        return {RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255)};
    }
    void FitTabTitles();
    void FitNote();
    static constexpr int kSmallestTabFontPixels = 12;

private:
    void ResizeBy(int delta);
    void ShowCurrentPage();
    // Refuses Apply with a message; the dialog stays open and nothing is handed back.
    void Refuse(const QString& text);

    IPdfEngineDocument* m_pEngineDoc = nullptr;
    int m_nInitialTab = 0;
    int m_nCurTab = -1;
    bool m_bInitDone = false;
    COpenPwdDlg* m_pOpenPage = nullptr;
    CPermPwdDlg* m_pPermPage = nullptr;
    QFont m_tabFont;
};
