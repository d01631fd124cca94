#pragma once
// The Advanced Search dialog: looks for a text in the document of the active tab, in every open
// document, or in the PDF files of a folder and its sub-folders. Modeless and kept: closing only
// hides it, so its pages keep their state. Its first page takes the criteria; the second
// (AdvSearchResultPage.h) runs the search and lists the hits per document.

#include "platform/Dialog.h"

#include <QFont>

#include <functional>

class CAdvSearchCriteriaPage;
class CAdvSearchResultPage;

class CAdvancedSearchDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CAdvancedSearchDlg(CWnd* parent = nullptr);
    ~CAdvancedSearchDlg() override;

    void ShowCriteriaPage();
    // Shows the result page and starts the search the criteria page describes.
    void StartSearch();
    // Hides the dialog (the close box and Cancel).
    void Close() { OnCancel(); }

    CAdvSearchCriteriaPage* GetCriteriaPage() const { return m_criteria; }
    CAdvSearchResultPage* GetResultPage() const { return m_result; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    CAdvSearchCriteriaPage* m_criteria = nullptr; // child window
    CAdvSearchResultPage* m_result = nullptr;     // child window
};

class CAdvSearchCriteriaPage : public CDialogEx {
    Q_OBJECT
public:
    explicit CAdvSearchCriteriaPage(CAdvancedSearchDlg* owner);

    // The place the result page shows: the folder, the active document's file, or the caption of
    // "All open document".
    QString GetLocationText() const;
    // The shell's folder browser (tests replace it); an empty result means cancelled.
    void SetFolderBrowser(std::function<QString()> browser) { m_browser = std::move(browser); }
    void OnBrowse();
    // Reads the controls and starts the search; nothing with an empty text.
    void OnStartSearch();

    int m_nScope = 0; // 0 current document, 1 all open documents, 2 folder
    QString m_strSearchText;
    QString m_strFolder;
    bool m_bMatchCase = false, m_bWholeWord = false;
    bool m_bIncludeComments = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { OnStartSearch(); }
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;

private:
    void SetScope(int scope);
    void UpdateSearchButton();
    bool IsChecked(int id) const;

    CAdvancedSearchDlg* m_owner;
    QFont m_boldFont, m_normalFont;
    bool m_hoverSearch = false, m_hoverFolder = false;
    std::function<QString()> m_browser;
};
