#pragma once
// The page view's floating panes: the find pane (made on first use), the page bar along the
// bottom and the text editor's blinking caret.

#include "docview/FindPane.h"
#include "docview/PageBar.h"
#include "docview/TranslatePaneLink.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QPointer>

#include <memory>

class CBrxEdt_PDFView;
class CBrxEdtPage;
class CBrxEdtSelRectTracker;

class CPageViewPanes {
public:
    explicit CPageViewPanes(CBrxEdt_PDFView* view);
    ~CPageViewPanes();
    CPageViewPanes(const CPageViewPanes&) = delete;
    CPageViewPanes& operator=(const CPageViewPanes&) = delete;

    // Shown at the view's top-right corner, searching from the current page.
    CFindTextDlg* ShowFindPane();
    CFindTextDlg* GetFindPane() const { return m_findPane; }
    CViewNavBar* GetPageBar() const { return m_pageBar; }
    // Centres the page bar along the bottom of the view.
    void LayoutPageBar();
    const CRect& GetPageBarRect() const { return m_pageBarRect; }
    void StartTracker(CBrxEdtPage* page, const PdfPointF& p1, const PdfPointF& p2);
    void StopTracker();
    CBrxEdtSelRectTracker* GetTracker() const { return m_tracker.get(); }
    // The translation pane, made on first use by the document view's factory; null when none.
    ITranslatePane* TranslatePane(bool create);
    // A shown translation pane follows its page after the view moved.
    void FollowTranslatePane();

private:
    CBrxEdt_PDFView* m_view;
    QPointer<CFindTextDlg> m_findPane;
    QPointer<CViewNavBar> m_pageBar;
    CRect m_pageBarRect;
    std::unique_ptr<CBrxEdtSelRectTracker> m_tracker;
    QPointer<CWnd> m_translateWnd;
    ITranslatePane* m_translatePane = nullptr; // lives as long as m_translateWnd
};
