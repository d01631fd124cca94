#pragma once
// What the navigation-panes subsystem plugs into the document windows: the navigation panel
// beside every page view and the full-window page organiser.

class CVorelPDFDocTemplate;
class CBrxEdt_ShowView;
class CBrxEdt_PDFView;
class CVorelPDFView;
class CWnd;

void InstallNavPanes(CVorelPDFDocTemplate& docTemplate);

// The panel of a show view, expanded as the settings say.
CWnd* CreateNavPanel(CBrxEdt_ShowView* host, CBrxEdt_PDFView* pageView);
// The organiser of a host view: hidden, over the host's client area, its selection mirrored into
// the main window's page-range box.
CWnd* CreateOrganizer(CVorelPDFView* host);
