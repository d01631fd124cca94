/*
 * Holds a document's page view and an optional navigation panel side by side. The page view is
 * built first because the panel factory is given it. Reload refreshes the page view, then the
 * panel's panes, and OnSize gives the panel its width before the page view takes what remains.
 */
#include "docview/ShowView.h"

#include "docview/PdfView.h"

#include <QPainter>

#include <algorithm>

namespace {

// However wide the panel, the page view keeps this much of the window.
constexpr int kMinPageViewWidth = 120;

// Gives null both for a missing panel and for a window that does not implement INavigationPanel,
// so callers need one check.
INavigationPanel* PanelOf(CWnd* wnd) { return dynamic_cast<INavigationPanel*>(wnd); }

} // namespace

CBrxEdt_ShowView::CBrxEdt_ShowView(CVorelPDFDoc* doc, QWidget* parent, const NavPanelFactory& navPanelFactory)
    : CWnd(parent), m_doc(doc)
{
    m_pageView = new CBrxEdt_PDFView(this);
    m_pageView->SetDocument(doc);
    m_pageView->show();
    if (navPanelFactory) {
        m_navPanel = navPanelFactory(this, m_pageView);
        if (m_navPanel)
            m_navPanel->show();
    }
}

INavigationPanel* CBrxEdt_ShowView::GetNavigationPanel() const { return PanelOf(m_navPanel); }

void CBrxEdt_ShowView::OnInitialUpdate() { m_pageView->OnInitialUpdate(); }

void CBrxEdt_ShowView::Reload()
{
    m_pageView->ReloadDocument();
    if (INavigationPanel* panel = PanelOf(m_navPanel))
        panel->ReloadPanes();
}

void CBrxEdt_ShowView::ShowNavPanel(BOOL expand)
{
    if (INavigationPanel* panel = PanelOf(m_navPanel))
        panel->SetExpanded(expand);
}

BOOL CBrxEdt_ShowView::IsNavPanelExpanded() const
{
    const INavigationPanel* panel = PanelOf(m_navPanel);
    return panel && panel->IsExpanded();
}

void CBrxEdt_ShowView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // The panel keeps the width it chose when it expanded or collapsed; the page view takes the rest.
    int panelRight = 0;
    if (m_navPanel) {
        const QRect n = m_navPanel->geometry();
        const INavigationPanel* panel = PanelOf(m_navPanel);
        const int wanted = panel ? panel->GetPanelWidth() : n.width();
        // With cx 400 and 300 wanted, the panel gets 280 and leaves 120 for the page view if it
        // starts at the left edge. With cx 100 the difference is -20, and the outer limit makes
        // the width 0.
        const int w = std::max(std::min(wanted, cx - kMinPageViewWidth), 0);
        m_navPanel->setGeometry(n.left(), n.top(), w, cy - n.top());
        panelRight = n.left() + w;
    }
    m_pageView->MoveWindow(panelRight, 0, cx - panelRight, cy);
}

void CBrxEdt_ShowView::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

#include "moc_ShowView.cpp"
