#pragma once
// Start-up's way to the main window and the About box.

struct AppFactories;
class CVorelPDFApp;
class CWnd;

// Hands start-up the main frame, the About box and the tool-button popups.
void RegisterMainFrame(AppFactories& factories);

// Makes the main frame, wired to the application's recent files and language setting; null
// when it cannot be built.
CWnd* CreateMainFrame(CVorelPDFApp& app);
void ShowAboutDialog(CWnd* owner);
// Attaches a popup window to the tool-pane button of a command (null detaches).
void SetMainFrameToolButtonPopup(unsigned commandId, CWnd* popup);
