#pragma once
// The list of every hit of a text in the open document: one bordered row per hit (page text and,
// when asked, comments), filled while worker threads search the pages. A click on a row shows its
// hit in the page view. Rows belong to one search: starting another search stops the running one
// (its threads end before the call returns) and drops its rows, and rows still on their way from
// an earlier search are recognised by their search number and dropped.

#include "docview/PdfView.h"
#include "engine/EngineTypes.h"
#include "engine/PdfSearch.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CVorelPDFDoc;
class QScrollBar;
class IPdfEngineSearch;

struct FindResultRow {
    int page = -1;
    QString text;                // the hit in its words (FindResultText.h), or a comment's contents
    int hit = -1, hitLength = 0; // the hit's place in text; -1 for a comment
    std::vector<PdfRectF> rects; // page points, page-text hits only
    int annotId = 0;             // a comment hit's annotation, else 0
    // Laid out for the list's width: lines as [first, last] character ranges, and the height.
    std::vector<std::pair<int, int>> lines;
    int top = 0, height = 0;
};

class CBrxEdt_FindResultView : public CWnd {
    Q_OBJECT
public:
    explicit CBrxEdt_FindResultView(QWidget* parent = nullptr);
    ~CBrxEdt_FindResultView() override;

    void SetDocument(CVorelPDFDoc* doc) { m_doc = doc; }
    void SetPageView(CBrxEdt_PDFView* view) { m_pageView = view; }

    // Replaces any running search by a search for the text (trimmed) with these options.
    void StartSearch(const QString& text, bool matchCase, bool wholeWord, bool includeComments);
    // Ends the running search: its threads are stopped and joined before this returns.
    void StopSearch();
    void ClearResults();

    bool IsSearching() const { return m_search != nullptr; }
    int GetRowCount() const { return int(m_rows.size()); }
    // Where the last search stands: pages read of the pages it covers, pages that could not be
    // read, whether the user stopped it before its end, and whether any search was made.
    int GetPagesRead() const { return m_pagesRead; }
    int GetPagesToRead() const { return m_pagesToRead; }
    int GetUnreadablePages() const { return m_unreadable; }
    bool WasStopped() const { return m_stopped; }
    bool HasSearched() const { return m_searched; }
    const FindResultRow& GetRow(int i) const { return m_rows[size_t(i)]; }
    // Shows a row's hit in the page view, as a click on it does.
    void OpenRow(int index);
    // The row under a client point, or -1.
    int RowAt(CPoint pt) const;
    // The first line of a hit: its first rectangle widened over the following ones on the same
    // line.
    static PdfRectF FirstLineOf(const std::vector<PdfRectF>& rects);
    // A row's text broken into lines no wider than lineWidth, as [first, last] character ranges:
    // a line ends after its last break character (space or punctuation) when it has one, else
    // at the width.
    static std::vector<std::pair<int, int>> BreakLines(const QString& text, const QFontMetrics& fm, int lineWidth);
    // How many rows have been measured since the list was made; tests read it to see that an
    // arriving page measures only its own rows.
    int GetRowsLaidOut() const { return m_rowsLaidOut; }

signals:
    // A search started, read a page or ended.
    void SearchProgress();

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;

private:
    // On the window's thread: one page's hits of search `generation` arrived.
    void QueuePage(std::uint64_t generation, PdfSearchPageHits&& page);
    // Puts arrived pages into the list for a slice of time.
    void DrainPending();
    // Puts one page's rows into the list; the index of its first row, or -1 when it has none.
    int AddPage(const PdfSearchPageHits& page);
    int LineWidth() const;
    // The width the rows take, beside the scroll bar's strip.
    int RowsWidth() const;
    // The inclusive character ranges of a row's text drawn as hits: every occurrence of the
    // search text, then the row's own hit (last) when it has one.
    std::vector<std::pair<int, int>> MarkedRanges(const FindResultRow& row) const;
    void Layout(FindResultRow& row);
    // Sets the tops of the rows from `first` on, below the row before it.
    void PlaceRowsFrom(size_t first);
    void Relayout();
    void ScrollTo(int pos);
    int ContentHeight() const;

    CVorelPDFDoc* m_doc = nullptr;
    QPointer<CBrxEdt_PDFView> m_pageView;
    std::vector<FindResultRow> m_rows;
    QString m_text;
    std::uint64_t m_generation = 0;
    IPdfEngineSearch* m_search = nullptr;    // released by StopSearch
    std::deque<PdfSearchPageHits> m_pending; // arrived, not yet in the list
    QTimer m_drain;
    QScrollBar* m_bar = nullptr; // child window
    int m_pagesToRead = 0, m_pagesRead = 0, m_unreadable = 0;
    bool m_stopped = false, m_searched = false;
    QString m_pageFormat; // a row's page line
    int m_scroll = 0;
    int m_hovered = -1, m_pressed = -1;
    QFont m_font;
    int m_rowsLaidOut = 0;
};
