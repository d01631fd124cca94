// The page view's floating panes.

#include "docview/PageViewPanes.h"

#include "docview/PdfView.h"
#include "docview/TextCaret.h"
#include "docview/VorelPDFView.h"
#include "resources/ResourceIds.h"

CPageViewPanes::CPageViewPanes(CBrxEdt_PDFView* view) : m_view(view)
{
    m_pageBar = new CViewNavBar(view);
    LayoutPageBar();
}

CPageViewPanes::~CPageViewPanes() = default;

CFindTextDlg* CPageViewPanes::ShowFindPane()
{
    // m_findPane is a QPointer, so it reads null again once the pane has been destroyed, and the
    // next call makes a new one. A pane whose Create fails is deleted before it is stored, so a
    // later call starts afresh.
    if (!m_findPane) {
        auto* pane = new CFindTextDlg(m_view);
        if (!pane->Create()) {
            delete pane;
            return nullptr;
        }
        m_findPane = pane;
        const CRect client = m_view->ViewClientRect();
        pane->move(client.right - pane->width() - 20, client.top);
    }
    m_findPane->SetSearchPage(m_view->GetCurrentPage());
    m_findPane->show();
    m_findPane->raise();
    if (CWnd* edit = m_findPane->GetDlgItem(IDC_FIND_PANE_EDIT))
        edit->SetFocus();
    return m_findPane;
}

void CPageViewPanes::LayoutPageBar()
{
    if (!m_pageBar)
        return;
    int w = 0, h = 0;
    const CRect client = m_view->ViewClientRect();
    m_pageBar->SetMaxWidth(client.Width() - 8);
    m_pageBar->GetBarSize(&w, &h);
    // Centred; a view narrower than even the zoom and page groups keeps their left end in sight
    // rather than cutting both ends.
    const int left = std::max(0, (client.Width() - w) / 2);
    // For a client area 1000 wide with its bottom at 700 and a bar of 400 by 40, left is 300 and
    // the bar covers 300 to 700 across and 648 to 688 down.
    m_pageBarRect = CRect(left, client.bottom - 12 - h, left + w, client.bottom - 12);
    m_pageBar->MoveWindow(m_pageBarRect);
    m_pageBar->raise();
}

void CPageViewPanes::StartTracker(CBrxEdtPage* page, const PdfPointF& p1, const PdfPointF& p2)
{
    if (!m_tracker)
        m_tracker = std::make_unique<CBrxEdtSelRectTracker>();
    m_tracker->Start(page, p1, p2);
}

void CPageViewPanes::StopTracker()
{
    if (m_tracker)
        m_tracker->Stop();
    m_tracker.reset();
}

ITranslatePane* CPageViewPanes::TranslatePane(bool create)
{
    // m_translatePane is a raw pointer that means something only while m_translateWnd is set. Once
    // the window has been destroyed the QPointer reads null, and the stale pointer is cleared
    // before anything else can return it.
    if (m_translateWnd)
        return m_translatePane;
    m_translatePane = nullptr;
    if (!create)
        return nullptr;
    // The document view that holds this page view knows the pane's maker.
    CVorelPDFView* host = CVorelPDFView::Holding(m_view);
    if (!host || !host->GetTranslatePaneFactory())
        return nullptr;
    ITranslatePane* pane = host->GetTranslatePaneFactory()(m_view);
    if (!pane || !pane->GetPaneWnd())
        return nullptr; // tried again on the next translation
    m_translatePane = pane;
    m_translateWnd = pane->GetPaneWnd();
    return pane;
}

void CPageViewPanes::FollowTranslatePane()
{
    // The window is tested before the raw pane pointer is used, because the pointer is not cleared
    // at the moment the window goes.
    if (m_translateWnd && m_translateWnd->isVisible())
        m_translatePane->FollowAnchor();
}
