/*
 * Builds the two page panes and hands their creators to the document template. Each creator
 * parents its window to the host view and returns it ready for use. The organiser's range text
 * runs both ways through the two helpers: the pane writes its ranges to the main window's box and
 * reads back whatever the box then holds.
 */
#include "navpanes/NavPanesFactories.h"

#include "app/RegProfile.h"
#include "docview/DocTemplate.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/VorelPDFView.h"
#include "frame/MainFrame.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanelView.h"
#include "platform/WinApp.h"

namespace {

// The main window's page-range box (the organiser's); nothing without a main window.
void SetRangeBoxText(const QString& text)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPageRangeText(text);
}

QString RangeBoxText()
{
    // Stays empty without a main window, which CheckedRangePages takes as nothing to work on.
    QString text;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->GetPageRangeText(&text);
    return text;
}

} // namespace

CWnd* CreateNavPanel(CBrxEdt_ShowView* host, CBrxEdt_PDFView* pageView)
{
    auto* panel = new CBrxEdt_NavPanelView(host->GetDocumentServices(), pageView, nullptr, host);
    panel->Create();
    CRegProfile profile;
    // With no stored IsExpand value the default 1 applies, so the panel starts expanded.
    panel->SetExpanded(profile.GetInt(QString::fromLatin1(navsettings::kSection), QStringLiteral("IsExpand"), 1));
    return panel;
}

CWnd* CreateOrganizer(CVorelPDFView* host)
{
    auto* view = new CBrxEdt_NavPageThumbnView(host);
    view->hide();
    view->SetDocument(host->GetDocument());
    view->SetOrganizerMode(true);
    view->SetPageView(host->GetPDFView(), nullptr);
    view->SetRangeTextSink(SetRangeBoxText);
    view->SetRangeTextSource(RangeBoxText);
    view->MoveWindow(CRect(0, 0, host->width(), host->height()));
    view->OnInitialUpdate();
    return view;
}

void InstallNavPanes(CVorelPDFDocTemplate& docTemplate)
{
    docTemplate.SetWindowPaneFactories(CreateNavPanel, CreateOrganizer);
}
