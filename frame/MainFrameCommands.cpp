// The main frame's commands: menus of the title bar, the tab bar and the tool pane.

#include "app/AppServices.h"
#include "frame/AboutDlg.h"
#include "frame/ChildFrame.h"
#include "frame/FrameCommandIds.h"
#include "frame/FrameMessages.h"
#include "frame/MainFrame.h"
#include "frame/RestartDlg.h"
#include "frame/ToolPaneTable.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/UiText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// Decides what happens when a menu item, title bar button or tool pane button is used, and whether
// it is enabled. RegisterCommands installs a run handler and usually an update handler for each
// id; OnCmdMsg then offers an id to the active view, these handlers and the application, in that
// order. Many handlers only forward to a callback in m_links, and the matching update handler
// disables the command while that callback is empty. The links are read when a handler runs, not
// when it is registered, so they may be set after registration. OnIdleUpdateCmdUI refreshes the
// title bar by the same routing.
struct LanguageItem {
    UINT commandId;
    int languageId;
};

// Pairs a menu command with the id handed to setLanguageId; the ids follow no order, so Japanese
// is 32 while its neighbour Traditional Chinese is 7. The size is part of the type: with fewer
// than 21 rows the rest become {0, 0}, which would register command 0 as language 0.
const std::array<LanguageItem, 21> kLanguages = {{
    {ID_LANGUAGE_ENGLISH, 0},
    {ID_LANGUAGE_FRENCH, 13},
    {ID_LANGUAGE_GERMAN, 15},
    {ID_LANGUAGE_ITALIAN, 17},
    {ID_LANGUAGE_SPANISH, 28},
    {ID_LANGUAGE_PORTUGUESE, 23},
    {ID_LANGUAGE_DUTCH, 9},
    {ID_LANGUAGE_CHINESE_SIMPLIFIED, 6},
    {ID_LANGUAGE_CHINESE_TRADITIONAL, 7},
    {ID_LANGUAGE_JAPANESE, 32},
    {ID_LANGUAGE_CZECH, 5},
    {ID_LANGUAGE_DANISH, 8},
    {ID_LANGUAGE_NORWEGIAN, 21},
    {ID_LANGUAGE_SWEDISH, 29},
    {ID_LANGUAGE_TURKISH, 30},
    {ID_LANGUAGE_GREEK, 16},
    {ID_LANGUAGE_BRAZILIAN_PORTUGUESE, 24},
    {ID_LANGUAGE_INDIAN_ENGLISH, 39},
    {ID_LANGUAGE_LATIN_AMERICAN_SPANISH, 38},
    {ID_LANGUAGE_RUSSIAN, 26},
    {ID_LANGUAGE_THAI, 33},
}};

// Commands that create or export from the active document: a never-saved document is saved
// first and the command itself does not run.
bool IsGuardedCommand(UINT id)
{
    static const UINT ids[] = {ID_CREATE_FROM_BLANK, ID_CREATE_FROM_WORD,  ID_CREATE_FROM_EXCEL, ID_CREATE_FROM_PPT,
                               ID_CREATE_FROM_OFD,   ID_CREATE_FROM_IMAGE, ID_CREATE_FROM_TEXT,  ID_EXPORT_IMAGE,
                               ID_EXPORT_WORD,       ID_EXPORT_POWERPOINT, ID_EXPORT_EXCEL};
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Buttons that stay usable with no handler: they open a menu or switch the tool pane's page.
bool IsFreeStandingButton(UINT id)
{
    // The category test is a numeric range, so any id placed between IDS_CATEGORY_EDIT and
    // IDS_CATEGORY_TOOL counts as a category here and in RegisterCommands.
    return (id >= UINT(IDS_CATEGORY_EDIT) && id <= UINT(IDS_CATEGORY_TOOL)) || id == ID_FILE_MENU ||
           id == ID_MORE_SETTINGS || id == ID_CAPTION_MINIMIZE || id == ID_CAPTION_MAXIMIZE || id == ID_CAPTION_CLOSE ||
           id == ID_SEARCH_BUTTON;
}

// Gives null for ids outside the switch, so the loop in RegisterCommands that opens these pages
// must list the same four ids.
const char* WebAddress(UINT id)
{
    switch (id) {
    case ID_FEEDBACK:
        return "https://www.kestrionex.com/feedback";
    case ID_SUPPORT:
        return "https://www.kestrionex.com/support";
    case ID_USER_GUIDE:
        return "https://www.kestrionex.com/user-guide";
    case ID_HELP_PAGE:
        return "https://www.kestrionex.com/help";
    default:
        return nullptr;
    }
}

} // namespace

// A null ui means "run the command"; otherwise the call only asks for the command's state. TRUE
// ends the routing, so a view that handles an id hides the frame's own handler for it.
BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* ui)
{
    IFrameDocView* view = m_activeView;
    // Only a real run is intercepted: update passes carry a ui and must not trigger a save. An
    // empty path marks a never-saved document. TRUE is returned whatever Save did, so the user has
    // to choose the command again afterwards. With no active view the command is routed normally.
    if (!ui && IsGuardedCommand(id) && view) {
        IFrameDocument* doc = view->GetFrameDocument();
        if (doc && doc->GetPathName().isEmpty()) {
            doc->Save();
            return TRUE;
        }
    }
    if (view && view->GetViewWnd() && view->GetViewWnd()->OnCmdMsg(id, ui))
        return TRUE;
    if (DispatchOwn(id, ui))
        return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, ui))
        return TRUE;
    // Nobody carries the command out now: say so rather than offer a button that does nothing.
    if (ui && !IsFreeStandingButton(id)) {
        ui->Enable(FALSE);
        return TRUE;
    }
    // Reached by a run that nobody handled, or by an update of a free-standing button, whose state
    // is left as it was.
    return FALSE;
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    if (m_titleBar)
        m_titleBar->UpdateCmdUI();
    // The "+" beside the tabs opens the menu of new documents: usable only while one of its
    // items is.
    if (CDrawButton* add = TabBar() ? TabBar()->GetAddButton() : nullptr) {
        // Each menu item is asked for its state with this frame as target, so the button follows
        // the same rules as the menu it opens.
        bool any = false;
        for (UINT id : kNewTabMenuCommands) {
            CCmdUI ui(id);
            ui.DoUpdate(this, TRUE);
            any = any || ui.IsEnabled();
        }
        // Enable is called only when the state really changes, since this runs at every idle pass.
        if (bool(add->IsEnabled()) != any)
            add->Enable(any);
    }
}

void CMainFrame::RegisterCommands()
{
    OnCommandRange(ID_RECENT_FILE_FIRST, ID_RECENT_FILE_LAST,
                   [this](UINT id) { OpenRecentFile(int(id - ID_RECENT_FILE_FIRST)); });
    // The second range continues the list after the first five files: its first id gives 0 + 5,
    // index 5, the sixth file.
    OnCommandRange(ID_RECENT_FILE_MORE_FIRST, ID_RECENT_FILE_MORE_LAST,
                   [this](UINT id) { OpenRecentFile(int(id - ID_RECENT_FILE_MORE_FIRST) + 5); });
    // Builds an update handler for one range. first and base are captured by value because the
    // handler outlives this call. With 7 files and base 5, the second id gives 1 + 5 = 6 < 7 and
    // is enabled; the third gives 7 and is disabled.
    auto recentUpdate = [this](UINT first, int base) {
        return [this, first, base](CCmdUI* ui) { ui->Enable(int(ui->m_nID - first) + base < GetRecentFiles().size()); };
    };
    OnUpdateCommandUIRange(ID_RECENT_FILE_FIRST, ID_RECENT_FILE_LAST, recentUpdate(ID_RECENT_FILE_FIRST, 0));
    OnUpdateCommandUIRange(ID_RECENT_FILE_MORE_FIRST, ID_RECENT_FILE_MORE_LAST,
                           recentUpdate(ID_RECENT_FILE_MORE_FIRST, 5));

    CCmdTarget::OnCommand(ID_SAVE_TO_CLOUD, [this] {
        IFrameDocView* view = m_activeView;
        IFrameDocument* doc = view ? view->GetFrameDocument() : nullptr;
        if (!doc || !m_links.saveToCloud)
            return;
        // The upload needs a path, so a never-saved document is only saved here, and uploading
        // takes a second use of the command.
        if (doc->GetPathName().isEmpty()) {
            doc->Save();
            return;
        }
        m_links.saveToCloud(this, doc->GetPathName());
    });
    OnUpdateCommandUI(ID_SAVE_TO_CLOUD, [this](CCmdUI* ui) { ui->Enable(m_activeView && m_links.saveToCloud); });

    CCmdTarget::OnCommand(ID_FILE_PROPERTIES, [this] {
        if (m_activeView && m_links.showProperties)
            m_links.showProperties(this, m_activeView);
    });
    OnUpdateCommandUI(ID_FILE_PROPERTIES, [this](CCmdUI* ui) { ui->Enable(m_activeView && m_links.showProperties); });

    CCmdTarget::OnCommand(ID_TAB_PRINT, [this] {
        // Sent straight to the view window as ID_FILE_PRINT, so the tab menu prints through the
        // view's own handler.
        if (m_activeView && m_activeView->GetViewWnd())
            m_activeView->GetViewWnd()->OnCmdMsg(ID_FILE_PRINT, nullptr);
    });
    OnUpdateCommandUI(ID_TAB_PRINT, [this](CCmdUI* ui) {
        // Borrows the state of ID_FILE_PRINT from the view through a temporary item, so both print
        // commands are enabled together.
        CCmdUI print(ID_FILE_PRINT);
        print.DoUpdate(m_activeView ? m_activeView->GetViewWnd() : nullptr, TRUE);
        ui->Enable(m_activeView && print.IsEnabled());
    });

    CCmdTarget::OnCommand(ID_CLOSE_THIS_TAB, [this] {
        if (TabBar())
            TabBar()->CloseHoveredTab();
    });

    CCmdTarget::OnCommand(ID_CLOSE_ACTIVE_TAB, [this] {
        if (TabBar())
            TabBar()->CloseActiveTab();
    });
    for (UINT id : {ID_NEXT_TAB, ID_PREVIOUS_TAB}) {
        CCmdTarget::OnCommand(id, [this, id] {
            if (TabBar())
                TabBar()->ActivateNeighbour(id == ID_NEXT_TAB ? 1 : -1);
        });
    }
    OnUpdateCommandUI(ID_CLOSE_ACTIVE_TAB,
                      [this](CCmdUI* ui) { ui->Enable(TabBar() && TabBar()->GetActiveTab() != nullptr); });
    OnUpdateCommandUIRange(ID_NEXT_TAB, ID_PREVIOUS_TAB,
                           [this](CCmdUI* ui) { ui->Enable(TabBar() && TabBar()->GetCount() > 1); });
    CCmdTarget::OnCommand(ID_CLOSE_WINDOW, [this] { SendMessage(WM_CLOSE, 0, 0); });

    // New blank document: the title bar's button, the Create PDF menu and the create tile.
    for (UINT id : {UINT(ID_NEW_BLANK), UINT(ID_CREATE_BLANK_DOCUMENT), UINT(ID_CREATE_FROM_BLANK)}) {
        CCmdTarget::OnCommand(id, [this] {
            if (m_links.createBlankDocument)
                m_links.createBlankDocument(this);
        });
        OnUpdateCommandUI(id, [this](CCmdUI* ui) { ui->Enable(bool(m_links.createBlankDocument)); });
    }
    OnCommandRange(ID_COMBINE_PDFS, ID_CREATE_FROM_IMAGES, [this](UINT) {
        if (m_links.createFromFiles)
            m_links.createFromFiles(this);
    });
    OnUpdateCommandUIRange(ID_COMBINE_PDFS, ID_CREATE_FROM_IMAGES,
                           [this](CCmdUI* ui) { ui->Enable(bool(m_links.createFromFiles)); });
    // File > Create from Word, Excel, PowerPoint, OFD, images and text: the same batch creation.
    for (UINT id : {UINT(ID_CREATE_FROM_WORD), UINT(ID_CREATE_FROM_EXCEL), UINT(ID_CREATE_FROM_PPT),
                    UINT(ID_CREATE_FROM_OFD), UINT(ID_CREATE_FROM_IMAGE), UINT(ID_CREATE_FROM_TEXT)}) {
        CCmdTarget::OnCommand(id, [this] {
            if (m_links.createFromFiles)
                m_links.createFromFiles(this);
        });
        OnUpdateCommandUI(id, [this](CCmdUI* ui) { ui->Enable(bool(m_links.createFromFiles)); });
    }

    CCmdTarget::OnCommand(ID_SET_DEFAULT_READER, [] {
        // A second copy of the program registers the file association and ends.
        CWinApp* app = AfxGetApp();
        const QString program = app ? app->GetProgramPath() : QCoreApplication::applicationFilePath();
        QProcess::startDetached(program, {QStringLiteral("-register")});
    });

    for (UINT id : {ID_FEEDBACK, ID_SUPPORT, ID_USER_GUIDE, ID_HELP_PAGE})
        CCmdTarget::OnCommand(id, [id] { OpenWebAddressExternally(QUrl(QString::fromLatin1(WebAddress(id)))); });

    CCmdTarget::OnCommand(ID_ABOUT, [this] {
        CAboutDlg dlg(this);
        dlg.DoModal();
    });

    for (const LanguageItem& item : kLanguages) {
        const int language = item.languageId;
        CCmdTarget::OnCommand(item.commandId, [this, language] { SwitchLanguage(language); });
        OnUpdateCommandUI(item.commandId, [this, language](CCmdUI* ui) {
            ui->Enable(bool(m_links.setLanguageId));
            // The language ids in the table are distinct, so at most one item is checked; a saved
            // id that is not in the table leaves all unchecked.
            ui->SetCheck(m_links.savedLanguageId && m_links.savedLanguageId() == language ? 1 : 0);
        });
    }

    CCmdTarget::OnCommand(ID_HOME, [this] { OnHome(); });

    // The categories switch the tool pane's page themselves; the Organize category also puts
    // the document windows into organiser mode, every other one takes them out of it.
    OnCommandRange(UINT(IDS_CATEGORY_EDIT), UINT(IDS_CATEGORY_TOOL), [this](UINT id) {
        // The mode is set before the view is told, so a view that asks IsOrganizerMode during the
        // call gets the new value. It is kept even with no active view.
        SetOrganizerMode(id == UINT(IDS_CATEGORY_ORGANIZE));
        if (m_activeView)
            m_activeView->OnOrganizerModeChanged();
    });

    OnUpdateCommandUI(ID_NAV_PANEL, [this](CCmdUI* ui) {
        // Also protects the next lines: the view is asked about its panel only when on is true,
        // which implies it is not null.
        const bool on = TabBar() && TabBar()->GetCount() > 0 && m_activeView;
        ui->Enable(on);
        ui->SetCheck(on && m_activeView->IsNavPanelVisible() ? 1 : 0);
    });

    CCmdTarget::OnCommand(ID_ACCOUNT, [this] {
        if (!m_links.showAccountPopup)
            return;
        CRect rc;
        if (CDrawButton* b = FindTitleButton(int(ID_ACCOUNT)))
            rc = b->GetRect();
        // The button's rectangle is in the frame's client coordinates, while the popup callback
        // takes screen coordinates.
        ClientToScreen(&rc);
        m_links.showAccountPopup(this, rc);
    });
    OnUpdateCommandUI(ID_ACCOUNT, [this](CCmdUI* ui) { ui->Enable(bool(m_links.showAccountPopup)); });
}

// The title bar is painted last, once the tabs are deactivated and the Home button is checked, so
// one paint shows both changes.
void CMainFrame::OnHome()
{
    if (TabBar())
        TabBar()->DeactivateAll();
    ShowHomePage(TRUE);
    if (CDrawButton* home = HomeButton())
        home->SetCheck(TRUE);
    PaintTitleBar();
}

void CMainFrame::OpenRecentFile(int index)
{
    // One copy of the list serves both the bounds check and the lookup, so the index stays valid
    // for it.
    const QStringList files = GetRecentFiles();
    if (index < 0 || index >= files.size())
        return;
    const QString path = files[index];
    if (QFileInfo::exists(path)) {
        if (auto* services = GetAppServices())
            services->OpenDocument(path);
        return;
    }
    // The file is gone: nothing is opened, and the entry leaves the list only if the user answers
    // Yes.
    const int answer = AfxMessageBox(LoadUiText(IDS_FILE_MOVED_OR_DELETED), MB_YESNO);
    if (answer == IDYES && m_links.removeRecentFile)
        m_links.removeRecentFile(index);
}

void CMainFrame::SwitchLanguage(int languageId)
{
    if (!m_links.setLanguageId)
        return;
    // Stored before the question, so refusing the restart still keeps the choice for the next
    // start.
    m_links.setLanguageId(languageId);
    CRestartDlg dlg(this);
    if (dlg.DoModal() == IDOK)
        SendMessage(WM_RESTART_APP, 1, 0);
}
