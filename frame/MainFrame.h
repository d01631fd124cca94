#pragma once
// The program's single top-level window: a frameless window with its own drawn title bar (logo,
// Home, document tabs, account and settings, minimise, maximise, close), the tool pane under
// it, a thin strip, and the document windows shown one at a time in a stack.

#include "frame/DocTabBar.h"
#include "frame/FrameDocView.h"
#include "frame/TitleBar.h"
#include "frame/ToolPane.h"
#include "frame/UpdateCheck.h"
#include "platform/Wnd.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CBrxEdt_Rebar;
class CBrxEdt_ToolPane;
class CChildFrame;
class CMainFrameStrip;

// Services of subsystems built after the main window. A command that needs a service nobody
// provided is disabled through update-UI.
struct CMainFrameLinks {
    // The start page window over the client area (made once, at creation).
    std::function<CWnd*(CWnd* parent)> createStartPage;
    // The recent files, newest first, and removing one of them.
    std::function<QStringList()> recentFiles;
    std::function<void(int index)> removeRecentFile;
    // Fetches the update record on a worker thread and says what the host answered (the record is
    // filled when a newer version is offered). It should return soon once cancel becomes true.
    std::function<UpdateAnswer(UpdateInfoRecord* record, const std::atomic<bool>& cancel)> fetchUpdateInfo;
    // Shows the update prompt and download for a found record.
    std::function<void(CWnd* frame, const UpdateInfoRecord& record)> showUpdatePrompt;
    // The signed-in account's name (empty when signed out) and its popup.
    std::function<QString()> accountName;
    std::function<void(CWnd* frame, const CRect& screenRect)> showAccountPopup;
    // The start page's cloud list is cleared after a logout.
    std::function<void()> clearCloudList;
    // Uploads the active document (Save to cloud).
    std::function<void(CWnd* frame, const QString& path)> saveToCloud;
    // Document properties, the blank-document dialog and the batch dialog in create mode.
    std::function<void(CWnd* frame, IFrameDocView* view)> showProperties;
    std::function<void(CWnd* frame)> createBlankDocument;
    std::function<void(CWnd* frame)> createFromFiles;
    // The interface language: the saved id and storing a new one (used at the next start).
    std::function<int()> savedLanguageId;
    std::function<void(int id)> setLanguageId;
    // Starts a program on its own (the restart); tests record it instead. Empty: QProcess.
    std::function<bool(const QString& program, const QStringList& args)> startDetached;
};

class CMainFrame : public CWnd, public IRecentFileList {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the title bar, the tool pane, the strip and the document stack. FALSE on failure.
    BOOL LoadFrame();
    void SetLinks(const CMainFrameLinks& links);
    const CMainFrameLinks& GetLinks() const { return m_links; }

    // Services of the main window.
    IFrameDocView* GetActiveDocView() const { return m_activeView; }
    void SetActiveDocView(IFrameDocView* view);
    void SetToolPaneTarget(CWnd* wnd);
    void AddDocumentTab(CChildFrame* child);
    void OnChildActivated(CChildFrame* child);
    void SetTabCloseFlag(CChildFrame* child, int value);
    CDocTabBar* GetTabBar() const { return TabBar(); }
    void ShowHomePage(BOOL show);
    BOOL IsHomePageShown() const { return m_homeShown; }
    void EnterFullScreen();
    void ExitFullScreen();
    BOOL IsFullScreen() const { return m_fullScreen; }
    BOOL IsOrganizerMode() const { return m_organizer; }
    void SetOrganizerMode(BOOL on) { m_organizer = on; }
    void SetPageInfo(int page, int count);
    void UpdateActiveTabTitle(const QString& title, BOOL modified, BOOL encrypted);
    void OnAccountLoggedOut();
    // The account button shows the signed-in account's name, else its signed-out label.
    void RefreshAccountButton();
    void SetAccountButtonText(const QString& text);
    void UpdateAccountButton(const QString& text);
    int GetToolButtonAt(CPoint screenPt, CRect* screenRect) const;
    BOOL IsPointInToolPane(CPoint screenPt) const;
    void ReleaseToolButton(int commandId);
    void GetToolButtonRect(int commandId, CRect* screenRect) const;
    void GetSearchText(QString* text) const;
    void SetSearchText(const QString& text);
    void GetPageRangeText(QString* text) const;
    void SetPageRangeText(const QString& text);
    void SetToolButtonPopup(int commandId, CWnd* popup);
    CBrxEdt_ToolPane* GetToolPane() const { return m_toolPane; }

    // Document windows: the document template makes a child frame, puts its view in it, then
    // adds the tab and activates it.
    CChildFrame* CreateChildFrame();
    void MDIActivate(CChildFrame* child);
    CChildFrame* MDIGetActive() const { return m_activeChild; }
    const std::vector<CChildFrame*>& GetChildFrames() const { return m_children; }
    void HideAllDocuments();
    void OnChildDestroyed(CChildFrame* child);

    // Title bar.
    void PaintTitleBar();
    CDrawButton* FindTitleButton(int commandId) const;
    int HitTestTitleButtons(CPoint pt, CRect* rc) const;
    int GetCaptionHeight() const { return m_captionHeight; }
    int GetBorderWidth() const { return m_borderWidth; }
    void ShowNewFileMenu(const CRect& addButtonRect);
    void ShowTabMenu(CPoint pt);

    // Where a drawn button of that command is: its host window and rectangle in the host's
    // client coordinates; title bar first, then the tool pane (shown buttons only). FALSE when
    // no such button is shown.
    BOOL FindDrawButton(UINT commandId, CWnd** host, CRect* rc) const;

    // Files dropped on the window: pictures go into the active document, other files open.
    // Opens dropped documents or places dropped pictures; false when the drop is refused
    // (pictures with no document able to place them).
    bool OnDroppedFiles(const QStringList& paths);
    bool AcceptsDrop(const QStringList& paths) const;

    // Recent files for the File menu.
    QStringList GetRecentFiles() const override;
    void OpenRecentFile(int index);

    // Commands go to the active view first, then its document (through the view), then the
    // frame, then the application.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    void OnIdleUpdateCmdUI() override;

    // Closing asks about each modified document from the last tab to the first; FALSE when the
    // user kept the window open or a save failed.
    BOOL QueryCloseDocuments();
    // Whether the frame window was destroyed by the last close.
    BOOL IsClosed() const { return m_closed; }

    // The due date rule of the weekly update check (read from the stored date text).
    void ScheduleUpdateCheck();
    // Whether the update check's worker still runs (its messages, if any, are posted once it ended).
    bool IsUpdateCheckRunning() const { return m_updateCheck && m_updateCheck->IsRunning(); }
    // Whether the check waits for its timer (planned at start-up when it is due).
    bool IsUpdateCheckPlanned() const;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnLButtonDblClk(UINT flags, CPoint pt) override;
    void OnRButtonDown(UINT flags, CPoint pt) override;
    void OnTimer(UINT_PTR id) override;
    void OnClose() override;
    void OnDestroy() override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void InitTitleBar();
    void LayoutTitleBar(UINT type, int cx, int cy);
    void LayoutClient();
    void RegisterCommands();
    void OnHome();
    void SwitchLanguage(int languageId);
    void Restart();
    void UpdateRebarJoin();
    // Hit test of the window's own area: HTCAPTION, a sizing border or HTCLIENT.
    int NonClientHitTest(CPoint pt) const;
    CDocTabBar* TabBar() const { return m_titleBar ? m_titleBar->GetTabBar() : nullptr; }
    CDrawButton* HomeButton() const { return m_titleBar ? m_titleBar->GetHomeButton() : nullptr; }

    CMainFrameLinks m_links;
    QPointer<CWnd> m_clientArea;
    QPointer<CBrxEdt_Rebar> m_rebar;
    QPointer<CBrxEdt_ToolPane> m_toolPane;
    QPointer<CMainFrameStrip> m_strip;
    QPointer<CWnd> m_mdiClient;
    QPointer<CWnd> m_startPage;
    std::unique_ptr<CUpdateCheck> m_updateCheck;
    int m_captionHeight = 42;
    int m_borderWidth = 4;
    const QImage* m_frameBackground = nullptr;
    int m_dragFlag = 0;
    std::unique_ptr<CTitleBar> m_titleBar;
    IFrameDocView* m_activeView = nullptr;
    BOOL m_organizer = FALSE;
    QRect m_savedGeometry;
    BOOL m_fullScreen = FALSE;
    BOOL m_homeShown = TRUE;
    BOOL m_closed = FALSE;
    std::vector<CChildFrame*> m_children;
    CChildFrame* m_activeChild = nullptr;
    bool m_built = false;
};

// The application's main window as the frame, or null while there is none.
CMainFrame* GetAppMainFrame();

// The 2-pixel strip along the top of the document area.
class CMainFrameStrip : public CWnd {
    Q_OBJECT
public:
    using CWnd::CWnd;

protected:
    void OnPaint() override;
};
