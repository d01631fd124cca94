#pragma once
// The "Find" pane over the page view's top-right corner: steps with "Next" and "Previous"
// through the matches of the document, page by page, with "Match case" and "Whole word only".
// The search does not wrap around: at the last match "Next" is disabled, at the first
// "Previous".
//
// A step reads pages on the window's thread only for a moment; pages further on are counted by
// worker threads, and the step finishes when their counts show the next page with a match (or
// that there is none). A text or option change, closing the pane and moving the search page
// cancel a step under way.

#include "docview/find/FindAhead.h"
#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QElapsedTimer>
#include <QTimer>

class CBrxEdt_PDFView;
class IPdfEngineTextPage;

class CFindTextDlg : public CDialog {
    Q_OBJECT
public:
    explicit CFindTextDlg(CBrxEdt_PDFView* view);
    ~CFindTextDlg() override;
    BOOL Create(UINT templateId = 0, CWnd* parent = nullptr) override;

    // Where the next step starts (zero-based page); set every time the view shows the pane.
    void SetSearchPage(int index);
    int GetSearchPage() const { return m_searchPage; }
    void SetSearchText(const QString& text);
    void SetOptions(bool matchCase, bool wholeWord);

    // One step; true when a match was shown. False also when the step goes on in the background
    // (IsSearching); StepFinished tells how it ended.
    bool FindNext();
    bool FindPrevious();
    bool IsSearching() const { return m_pending != 0; }
    // Ends a step under way (Esc while it runs); the pane stays open.
    void StopSearch();
    // How long a step may read pages on the window's thread before it leaves the rest to the
    // threads; 0 leaves them every page after the step's first.
    void SetForegroundLimit(qint64 ms) { m_foregroundMs = ms; }
    // How long a step runs before the pane says it is searching.
    void SetSlowStepDelay(int ms) { m_slowStep.setInterval(ms); }
    IPdfEngineTextPage* GetSearchTextPage();

signals:
    // A step ended: with a match shown, or without one (none further, or cancelled).
    void StepFinished(bool found);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnOK() override { OnNextClicked(); }
    // Esc stops a running search first; otherwise it closes the pane.
    void OnCancel() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnNextClicked();
    void OnPreviousClicked();
    void OnTextChanged();
    void OnOptionChanged();
    void Close();
    bool Step(int direction);
    // Goes on from the search page. `resumed`: called back by arriving counts, so pages not yet
    // counted are left to the threads.
    bool Advance(int direction, bool resumed);
    // Advance with the document's recordings called off for its length.
    bool AdvanceCallingOff(int direction, bool resumed);
    bool ReadHere(int direction, bool resumed) const;
    void FinishStep(bool found);
    // Ends a step under way without a match.
    void CancelStep();
    void OnCountsArrived();
    // Whether the page's text is read (or there is none to read): searching it costs nothing.
    bool TextRead(int page) const;
    // The text of the page a step waits for was read on a worker.
    void OnPageTextRead(int direction, unsigned reading);
    void UseCounts();
    int Flags() const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    CRect CloseButtonRect() const;
    // Lets go of the engine objects of a page searched without match that is not on screen.
    void ReleaseSearchedPage(int index);
    void SetStatus(UINT stringId);
    void OnSlowStep();
    // What a step that found nothing tells the user.
    UINT NotFoundMessage(int direction) const;

    CBrxEdt_PDFView* m_view;
    bool m_restart = false;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    QString m_text;
    int m_searchPage = -1;
    int m_pending = 0;           // direction of a step waiting for counts or a page's text
    unsigned m_textReadings = 0; // pages' texts asked for, the last one answered only
    int m_stepFirstPage = -1;
    QElapsedTimer m_stepClock;
    QTimer m_slowStep;            // a step still running after it shows "Searching..."
    bool m_ranOut = false;        // the last step found nothing further in its direction
    bool m_shownMatch = false;    // a match of the current text and options was shown
    bool m_stepCoversAll = false; // the running step started at the document's first page in its direction
    qint64 m_foregroundMs = 30;
    CFindAhead m_ahead;
};

// Shows the current match of the text page: the rectangle of its first line, scrolled into view
// and marked on the page.
void ShowFindHit(IPdfEngineTextPage* text, CBrxEdt_PDFView* view, int pageIndex);
