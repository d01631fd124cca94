#pragma once
// The "Find" pane over the page view's top-right corner: steps with "Next" and "Previous"
// through the matches of the document, page by page, with "Match case" and "Whole word only".
// The search does not wrap around: at the last match "Next" is disabled, at the first
// "Previous".

#include "platform/Dialog.h"

class CBrxEdt_PDFView;
class IPdfEngineTextPage;

class CFindTextDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT kTemplateId = 613;
    enum : int {
        kTitle = 1650,
        kSeparator = 1489,
        kEdit = 1645,
        kMatchCase = 1647,
        kWholeWord = 1425,
        kPrevious = 1028,
        kNext = 1029
    };

    explicit CFindTextDlg(CBrxEdt_PDFView* view);
    ~CFindTextDlg() override;
    BOOL Create();

    // Where the next step starts (zero-based page); set every time the view shows the pane.
    void SetSearchPage(int index)
    {
        m_searchPage = index;
        m_restart = true;
    }
    int GetSearchPage() const { return m_searchPage; }
    void SetSearchText(const QString& text);
    void SetOptions(bool matchCase, bool wholeWord);

    // One step; true when a match was shown.
    bool FindNext();
    bool FindPrevious();
    IPdfEngineTextPage* GetSearchTextPage();

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnOK() override { OnNextClicked(); }
    void OnCancel() override { Close(); }
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnNextClicked();
    void OnPreviousClicked();
    void OnTextChanged();
    void OnOptionChanged();
    void Close();
    bool Step(int direction);
    int Flags() const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    CRect CloseButtonRect() const;
    // Lets go of the engine objects of a page searched without match that is not on screen.
    void ReleaseSearchedPage(int index);

    CBrxEdt_PDFView* m_view;
    bool m_restart = false;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    QString m_text;
    int m_searchPage = -1;
};

// Shows the current match of the text page: the rectangle of its first line, scrolled into view
// and marked on the page.
void ShowFindHit(IPdfEngineTextPage* text, CBrxEdt_PDFView* view, int pageIndex);
