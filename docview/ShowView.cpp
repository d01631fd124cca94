#include "docview/ShowView.h"

#include "docview/PdfView.h"

#include <QPainter>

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

void CBrxEdt_ShowView::OnInitialUpdate() { m_pageView->OnInitialUpdate(); }

void CBrxEdt_ShowView::Reload() { m_pageView->ReloadDocument(); }

void CBrxEdt_ShowView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // The panel keeps the width it chose when it expanded or collapsed; the page view takes the rest.
    int panelRight = 0;
    if (m_navPanel) {
        const QRect n = m_navPanel->geometry();
        m_navPanel->setGeometry(n.left(), n.top(), n.width(), cy - n.top());
        panelRight = n.left() + n.width();
    }
    m_pageView->MoveWindow(panelRight, 0, cx - panelRight, cy);
}

void CBrxEdt_ShowView::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
