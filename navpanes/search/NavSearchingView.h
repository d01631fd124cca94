#pragma once
// The navigation panel's search pane: the search form (text, match case, whole word, include
// comments) above the list of every hit.

#include "navpanes/NavViewCaption.h"
#include "platform/Dialog.h"
#include "platform/Wnd.h"

#include <QPointer>

class CBrxEdt_FindResultView;
class CFindResultStatus;
class CSearchReplaceDlg;
class CBrxEdt_NavSearchingView;
class CBrxEdt_PDFView;
class CVorelPDFDoc;

class CAdvancedSearchDlg;

// The search pane's caption: Normal search, Search & Replace and Advanced search. The Advanced
// Search dialog is made on first use, kept (closing hides it) and ends with the caption.
class CNavSearchCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavSearchCaption(QWidget* parent = nullptr);
    ~CNavSearchCaption() override;
    void ShowAdvancedSearch();

private:
    QPointer<CAdvancedSearchDlg> m_advanced;
};

class CNormalSearchDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CNormalSearchDlg(CBrxEdt_NavSearchingView* owner);
    // Enter and the Search button start a search; the button stops a running one.
    void OnSearch();
    // The button says Stop while a search runs.
    void SetSearching(bool searching);
    bool IsSearching() const { return m_searching; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { OnSearch(); }
    void OnCancel() override {}
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnSearchButton();
    // The button's width for the longer of its two labels.
    int SearchButtonWidth() const;

    CBrxEdt_NavSearchingView* m_owner;
    QString m_searchLabel;
    bool m_searching = false;
};

class CBrxEdt_NavSearchingView : public CWnd {
    Q_OBJECT
public:
    CBrxEdt_NavSearchingView(QWidget* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView);
    ~CBrxEdt_NavSearchingView() override;

    void StartSearch(const QString& text, bool matchCase, bool wholeWord, bool includeComments);
    void StopSearch();
    CNormalSearchDlg* GetForm() const { return m_form; }
    CFindResultStatus* GetStatus() const { return m_status; }
    // Shows the normal form or the search-and-replace form above the results list.
    void ShowNormalSearch();
    void ShowSearchReplace();
    CBrxEdt_FindResultView* GetResults() const { return m_results; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;

private:
    void ShowForm(CDialog* form);

    CNormalSearchDlg* m_form = nullptr;          // child window
    CSearchReplaceDlg* m_replaceForm = nullptr;  // child window
    CBrxEdt_FindResultView* m_results = nullptr; // child window
    CFindResultStatus* m_status = nullptr;       // child window
};
