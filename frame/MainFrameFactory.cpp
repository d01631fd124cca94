/*
 * Connects start-up to the main window and the About box through function pointers, so start-up
 * needs neither class. The new frame gets its access to recent files and the language setting as
 * callbacks.
 */
#include "frame/MainFrameFactory.h"

#include "app/AppFactories.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "frame/AboutDlg.h"
#include "frame/MainFrame.h"

CWnd* CreateMainFrame(CVorelPDFApp& app)
{
    auto* frame = new CMainFrame();
    CMainFrameLinks links;
    // The callbacks keep this bare pointer, so the application must outlive the frame's use of
    // them.
    CVorelPDFApp* appPtr = &app;
    links.recentFiles = [appPtr] { return appPtr->GetRecentFileList().Paths(); };
    links.removeRecentFile = [appPtr](int index) { appPtr->RemoveRecentFile(index); };
    links.savedLanguageId = [] { return GetSavedLanguageId(); };
    links.setLanguageId = [](int id) { SetLanguageId(id); };
    // The links go in before LoadFrame, so anything built during loading can already call them.
    frame->SetLinks(links);
    if (!frame->LoadFrame()) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void ShowAboutDialog(CWnd* owner)
{
    CAboutDlg dlg(owner);
    dlg.DoModal();
}

void SetMainFrameToolButtonPopup(unsigned commandId, CWnd* popup)
{
    // Without a main frame the request is dropped.
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetToolButtonPopup(int(commandId), popup);
}

void RegisterMainFrame(AppFactories& factories)
{
    factories.mainFrame = CreateMainFrame;
    factories.showAbout = ShowAboutDialog;
    factories.setToolButtonPopup = SetMainFrameToolButtonPopup;
}
