/*
 * Builds the main window and keeps its title bar tabs, tool pane, document area and home page in
 * step. LoadFrame creates the parts; LayoutClient places them by m_homeShown, m_fullScreen,
 * m_borderWidth and the number of tabs, so these are set before it is called. A document window is
 * made by CreateChildFrame, gets its tab from AddDocumentTab and comes to the front through
 * MDIActivate, and OnChildDestroyed clears up after it. Closing first asks about modified
 * documents, then stops rendering and destroys the window. The update check and dropped files are
 * handled here as well.
 */
#include "frame/MainFrame.h"

#include "app/AppServices.h"
#include "app/RegProfile.h"
#include "app/VorelPDFApp.h"
#include "frame/ChildFrame.h"
#include "frame/FrameMessages.h"
#include "frame/ToolPane.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"
#include "ui/SkinImage.h"
#include "ui/UiText.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QStackedLayout>
#include <QWindow>

namespace {
constexpr UINT_PTR kUpdateTimer = 2;
const char* const kUpdaterSection = "Updater\\Date";
} // namespace

// Gives null when the application's main window is missing or of another class, so callers have to
// test the result.
CMainFrame* GetAppMainFrame() { return qobject_cast<CMainFrame*>(AfxGetMainWnd()); }

// The light blue equals the fill of the active tab; 4 pixels at each end stay black.
void CMainFrameStrip::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(rc, RGB(0, 0, 0));
    rc.DeflateRect(4, 0, 4, 0);
    dc.FillSolidRect(rc, RGB(217, 237, 253));
}

// Creates no child windows. Those come in LoadFrame, so a handler that needs one, such as that of
// WM_RELAYOUT_TOOLBAR, tests for it first.
CMainFrame::CMainFrame(QWidget* parent) : CWnd(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName("VorelPDFMainWnd");
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(480, 320);
    OnMessage(WM_RESTART_APP, [this](WPARAM, LPARAM) -> LRESULT {
        Restart();
        return 1;
    });
    OnMessage(WM_UPDATE_FOUND, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // LPARAM carries the address of the record. The message is answered with 1 even when no
        // prompt is linked to show it.
        const auto* record = reinterpret_cast<const UpdateInfoRecord*>(lParam);
        if (record && m_links.showUpdatePrompt)
            m_links.showUpdatePrompt(this, *record);
        return 1;
    });
    OnMessage(WM_USER + 111, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    OnMessage(WM_GOTO_PAGE, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    OnMessage(WM_RELAYOUT_TOOLBAR, [this](WPARAM, LPARAM) -> LRESULT {
        if (m_toolPane) {
            m_toolPane->Relayout();
            m_toolPane->Invalidate(FALSE);
        }
        return 0;
    });
    OnMessage(WM_SIZE_REBAR_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        LayoutClient();
        return 0;
    });
}

CMainFrame::~CMainFrame()
{
    // The update worker is cancelled and joined before anything it could reach goes away.
    m_updateCheck.reset();
    if (qApp)
        qApp->removeEventFilter(this);
    // The child frames are widgets below this window, so Qt's base class destroys them after this
    // body, when the members here are already gone. Detaching them first keeps them from calling
    // back into the frame.
    for (CChildFrame* child : m_children)
        child->DetachFrame();
    m_children.clear();
    m_activeChild = nullptr;
    m_activeView = nullptr;
    m_titleBar.reset();
}

// A second call changes nothing. LayoutClient does no work until m_built is set near the end, so
// whatever depends on a finished layout has to come after that line.
BOOL CMainFrame::LoadFrame()
{
    if (m_built)
        return TRUE;
    InitTitleBar();

    // The rebar, the document area and the strip are children of this area, so their coordinates
    // start at its corner and not at the window's.
    m_clientArea = new CWnd(this);
    m_clientArea->setAutoFillBackground(true);
    QPalette pal = m_clientArea->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0));
    m_clientArea->setPalette(pal);

    m_rebar = new CBrxEdt_Rebar(m_clientArea);
    m_toolPane = new CBrxEdt_ToolPane(m_rebar);
    if (!m_rebar || !m_toolPane)
        return FALSE;
    m_rebar->SetPane(m_toolPane);
    // Only undo and redo get an argument, the name of the step they would act on. For other
    // commands, or without an active document, the text is empty.
    m_toolPane->SetTooltipArgument([this](UINT id) {
        IFrameDocument* doc = m_activeView ? m_activeView->GetFrameDocument() : nullptr;
        if (!doc || (id != ID_EDIT_UNDO && id != ID_EDIT_REDO))
            return QString();
        return doc->GetUndoStepName(id == ID_EDIT_REDO);
    });
    m_toolPane->SetRebar(m_rebar);

    m_mdiClient = new CWnd(m_clientArea);
    m_mdiClient->setAutoFillBackground(true);
    QPalette mdiPal = m_mdiClient->palette();
    mdiPal.setColor(QPalette::Window, QColor(0xEE, 0xF1, 0xF5));
    m_mdiClient->setPalette(mdiPal);
    // CreateChildFrame and MDIActivate fetch this layout with a static_cast, so it has to stay a
    // QStackedLayout.
    new QStackedLayout(m_mdiClient);

    m_strip = new CMainFrameStrip(m_clientArea);
    m_strip->hide();
    if (m_links.createStartPage)
        m_startPage = m_links.createStartPage(this);

    SetWindowText(LoadUiText(AFX_IDS_APP_TITLE).isEmpty() ? QStringLiteral("Kestrionex")
                                                          : LoadUiText(AFX_IDS_APP_TITLE));
    // On the application object the filter sees the events of other widgets too, among them the
    // search box. The destructor takes it off again.
    qApp->installEventFilter(this);
    m_built = true;
    resize(1280, 860);
    // A start given files opens on them: the home page, whose file list is read when it is
    // shown, waits until the user goes home or the last document closes.
    const CVorelPDFApp* app = GetVorelApp();
    ShowHomePage(!app || app->StartFiles().isEmpty());
    ScheduleUpdateCheck();
    RegisterCommands();
    return TRUE;
}

void CMainFrame::SetLinks(const CMainFrameLinks& links)
{
    // Read before the links are replaced, so that a newly linked service can be told from one that
    // was there already. Without this, setting the links again would plan the check again.
    const bool hadUpdateCheck = bool(m_links.fetchUpdateInfo);
    m_links = links;
    // The update service may be linked after the window was built: its check is planned then.
    if (m_built && !hadUpdateCheck && m_links.fetchUpdateInfo)
        ScheduleUpdateCheck();
    if (m_built && !m_startPage && m_links.createStartPage) {
        m_startPage = m_links.createStartPage(this);
        // Made after the window: it shows only if the window is on the home page.
        if (m_startPage && !m_homeShown)
            m_startPage->hide();
        LayoutClient();
    }
    if (m_built)
        RefreshAccountButton();
}

void CMainFrame::RefreshAccountButton()
{
    UpdateAccountButton(m_links.accountName ? m_links.accountName() : QString());
}

void CMainFrame::ScheduleUpdateCheck()
{
    // Without an update service there is nothing to check; the date is then left alone so
    // the first real check runs as soon as the service exists.
    if (!m_links.fetchUpdateInfo)
        return;
    CRegProfile profile;
    const QString stored = profile.GetString(kUpdaterSection, "last_updater", QString());
    const QDate today = QDate::currentDate();
    if (!IsUpdateCheckDue(stored, today))
        return;
    // Dated as the check is planned: one that fails or is refused (no network, a closed port)
    // waits its seven days like one that was answered, rather than running at every start.
    profile.SetString(kUpdaterSection, "last_updater", today.toString("yyyy-MM-dd"));
    // The check itself starts from OnTimer a second later; until then IsUpdateCheckPlanned answers
    // true.
    SetTimer(kUpdateTimer, 1000);
}

bool CMainFrame::IsUpdateCheckPlanned() const { return HasTimer(kUpdateTimer); }

// The timer is killed as soon as it fires, so each plan leads to one check. The check is given
// this window and WM_UPDATE_FOUND to report with, and the handler set in the constructor passes
// the record on.
void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id != kUpdateTimer)
        return;
    KillTimer(kUpdateTimer);
    m_updateCheck = std::make_unique<CUpdateCheck>(m_links.fetchUpdateInfo, this, WM_UPDATE_FOUND);
    m_updateCheck->Start();
}

// A minimized window keeps its last layout. Otherwise the title bar goes first, because
// LayoutClient ends in UpdateRebarJoin, which reads the rectangles of the active tab and the home
// button.
void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED) {
        // The tools hide their floating panes.
        if (auto* services = GetAppServices())
            services->NotifyToolsFrameSize(0);
        return;
    }
    LayoutTitleBar(type, cx, cy);
    LayoutClient();
}

// The border is updated before OnSize lays out with it: none when maximized or in full screen, 4
// pixels otherwise.
void CMainFrame::changeEvent(QEvent* e)
{
    CWnd::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        const UINT type = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        m_borderWidth = (isMaximized() || isFullScreen()) ? 0 : 4;
        OnSize(type, width(), height());
    }
}

void CMainFrame::LayoutClient()
{
    if (!m_built || !m_clientArea)
        return;
    // The border runs along the left, right and bottom, and the caption takes the top. With a
    // border of 4 and a caption of, say, 40, a window of 1280 by 860 gets a client area of 1272 by
    // 816 at 4, 40. The sizes are held at 0 or more for very small windows.
    const int b = m_borderWidth;
    const int top = m_fullScreen ? 0 : m_captionHeight;
    const QRect client(b, top, std::max(0, width() - 2 * b), std::max(0, height() - top - b));
    m_clientArea->setGeometry(client);
    const int n = TabBar() ? TabBar()->GetCount() : 0;
    int y = 0;
    if (m_rebar) {
        if (m_fullScreen) {
            m_rebar->hide();
        } else {
            m_rebar->show();
            // The rebar gets at least 48 + 4 = 52 pixels of height.
            m_rebar->setGeometry(0, 0, client.width(), std::max(m_rebar->GetHeight(), 48) + 4);
            // At its new width the tool pane may lay its page out taller or shorter; the layout
            // that asks for then has placed the rebar already, so what lies below follows its
            // height as it is now.
            y = m_rebar->height();
        }
    }
    if (m_mdiClient)
        m_mdiClient->setGeometry(0, y, client.width(), std::max(0, client.height() - y));
    if (m_strip) {
        // The strip lies over the top 2 pixels of the document area, which starts at the same y,
        // so it has to be raised to be seen.
        m_strip->setGeometry(0, y, client.width(), 2);
        if (n < 1 || m_homeShown) {
            m_strip->hide();
        } else {
            m_strip->show();
            m_strip->raise();
        }
    }
    if (m_startPage) {
        // The home page gets the rectangle of the whole client area, tool pane included, and is
        // raised above it when shown.
        m_startPage->setGeometry(m_clientArea->geometry());
        // With no tab and the home page off, as in a start given files before the first one has
        // its tab, neither branch applies and the page stays as it is.
        if (n > 0 && !m_homeShown) {
            m_startPage->hide();
        } else if (m_homeShown) {
            m_startPage->show();
            m_startPage->raise();
        }
    }
    UpdateRebarJoin();
}

// Tells the rebar which stretch of its top edge meets the active tab, or the home button while the
// home page is shown. Their rectangles are in window coordinates and the rebar begins one border
// further right, so with a border of 4 a tab from 140 to 440 becomes 136 to 436. An active tab
// scrolled out of the strip has an empty rectangle and gives the span 0, 0.
void CMainFrame::UpdateRebarJoin()
{
    if (!m_rebar)
        return;
    const CDocTabItem* active = TabBar() ? TabBar()->GetActiveTab() : nullptr;
    if (active && !active->GetRect().IsRectEmpty() && !m_homeShown)
        m_rebar->SetActiveTabSpan(active->GetRect().left - m_borderWidth, active->GetRect().right - m_borderWidth);
    else if (m_homeShown && HomeButton())
        m_rebar->SetActiveTabSpan(HomeButton()->GetRect().left - m_borderWidth,
                                  HomeButton()->GetRect().right - m_borderWidth);
    else
        m_rebar->SetActiveTabSpan(0, 0);
}

void CMainFrame::ShowHomePage(BOOL show)
{
    // Set first, since LayoutClient and UpdateRebarJoin go by it. The tabs and documents are left
    // alone; when the home page goes, LayoutClient brings the strip back if there are tabs.
    m_homeShown = show;
    CDrawButton* home = HomeButton();
    if (show) {
        if (m_startPage) {
            m_startPage->show();
            m_startPage->raise();
        }
        if (m_strip)
            m_strip->hide();
        if (home)
            home->SetCheck(TRUE);
    } else {
        if (m_startPage)
            m_startPage->hide();
        if (home)
            home->SetCheck(FALSE);
    }
    LayoutClient();
    PaintTitleBar();
}

// Each view is told that it stopped being active before its frame is hidden. A frame without a
// view is just hidden.
void CMainFrame::HideAllDocuments()
{
    for (CChildFrame* child : m_children) {
        if (IFrameDocView* view = child->GetDocView())
            view->NotifyDocumentActivation(false);
        child->hide();
    }
}

// --- document windows ------------------------------------------------------------------------

CChildFrame* CMainFrame::CreateChildFrame()
{
    // The new frame joins the stack and the list, but it is not yet active and has no tab;
    // MDIActivate and AddDocumentTab see to those. Without a document area there is nothing to put
    // it in and the result is null.
    if (!m_mdiClient)
        return nullptr;
    auto* child = new CChildFrame(this, m_mdiClient);
    static_cast<QStackedLayout*>(m_mdiClient->layout())->addWidget(child);
    m_children.push_back(child);
    return child;
}

void CMainFrame::MDIActivate(CChildFrame* child)
{
    // The pointer is compared before it is used, so a child that OnChildDestroyed has already
    // taken off the list is ignored.
    if (!child || std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        return;
    CChildFrame* old = m_activeChild;
    if (old == child) {
        child->show();
        return;
    }
    // Set before the two notifications, so a call for the same child from inside them ends at the
    // test above. The old child hears of the change before the new one.
    m_activeChild = child;
    static_cast<QStackedLayout*>(m_mdiClient->layout())->setCurrentWidget(child);
    child->show();
    if (old)
        old->OnMDIActivate(FALSE, child, old);
    child->OnMDIActivate(TRUE, child, old);
}

void CMainFrame::OnChildDestroyed(CChildFrame* child)
{
    // Taken off the list first, so that MDIActivate cannot bring the dying child back.
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    // The tool pane's target and m_activeView are plain pointers that would otherwise outlive the
    // active document's window.
    if (m_activeChild == child) {
        m_activeChild = nullptr;
        SetToolPaneTarget(nullptr);
        m_activeView = nullptr;
    }
    // A document window closed by other means than its tab takes its tab along, so no tab is
    // left pointing at a window that is gone.
    if (!TabBar() || TabBar()->IsClosing(child) || TabBar()->IndexOf(child) < 0)
        return;
    TabBar()->RemoveTab(child);
    if (TabBar()->GetCount() == 0) {
        ShowHomePage(TRUE);
    } else if (!m_activeChild) {
        // The last tab takes over, but only when the destroyed child was the active one. Otherwise
        // the current document stays in front and just the tab disappears.
        CDocTabItem* next = TabBar()->GetAt(TabBar()->GetCount() - 1);
        TabBar()->ActivateChild(next->GetChild());
        MDIActivate(next->GetChild());
    }
    PaintTitleBar();
}

void CMainFrame::SetActiveDocView(IFrameDocView* view) { m_activeView = view; }

void CMainFrame::SetToolPaneTarget(CWnd* wnd)
{
    if (m_toolPane)
        m_toolPane->SetNotifyWindow(wnd);
}

// Adds the tab and marks it active, but does not bring the child to the front. m_homeShown is
// cleared before LayoutClient, which would otherwise keep the strip hidden and raise the home page
// again.
void CMainFrame::AddDocumentTab(CChildFrame* child)
{
    if (!TabBar())
        return;
    TabBar()->AddTab(child);
    TabBar()->Layout();
    m_homeShown = FALSE;
    if (CDrawButton* home = HomeButton())
        home->SetCheck(FALSE);
    if (m_startPage)
        m_startPage->hide();
    LayoutClient();
    PaintTitleBar();
}

void CMainFrame::OnChildActivated(CChildFrame* child)
{
    if (!TabBar())
        return;
    TabBar()->ActivateChild(child);
    // ActivateChild lays the tabs out again and may scroll them, so the stretch where the tab
    // meets the rebar is worked out anew before painting.
    UpdateRebarJoin();
    PaintTitleBar();
}

// CloseTab reads the flag once WM_CLOSE has returned, so a child that refuses to close must leave
// 1 here. For a child without a tab IndexOf gives -1, GetAt gives null and nothing is set.
void CMainFrame::SetTabCloseFlag(CChildFrame* child, int value)
{
    if (!TabBar())
        return;
    const int i = TabBar()->IndexOf(child);
    if (CDocTabItem* tab = TabBar()->GetAt(i))
        tab->SetCloseFlag(value);
}

void CMainFrame::UpdateActiveTabTitle(const QString& title, BOOL modified, BOOL encrypted)
{
    CDocTabItem* tab = TabBar() ? TabBar()->GetActiveTab() : nullptr;
    if (!tab)
        return;
    QString text = tab->GetTitle();
    if (CChildFrame* child = tab->GetChild()) {
        child->GetDocumentTitle(&text);
        if (text.isEmpty())
            text = title;
        // The extension goes only when the name ends in pdf, in upper or lower case. So report.pdf
        // becomes report, followed by the encrypted mark in brackets and then the star for unsaved
        // changes; a name that is only .pdf stays whole.
        const int dot = text.lastIndexOf('.');
        if (dot >= 1 && text.right(3).compare("pdf", Qt::CaseInsensitive) == 0)
            text = text.left(dot);
    }
    if (encrypted)
        text += "[" + LoadUiText(IDS_ENCRYPTED) + "]";
    if (modified)
        text += "*";
    tab->SetTitle(text);
    PaintTitleBar();
}

void CMainFrame::SetPageInfo(int page, int count)
{
    if (m_toolPane)
        m_toolPane->SetPageInfo(page, count);
}

// --- full screen -----------------------------------------------------------------------------

void CMainFrame::EnterFullScreen()
{
    // Full screen needs an active document with a view, and entering twice would overwrite the
    // saved geometry.
    if (!m_activeChild || !m_activeChild->GetDocView() || m_fullScreen)
        return;
    // Saved before showFullScreen changes it. m_fullScreen is also set beforehand, because the
    // change of window state runs a layout that must already leave out the caption and the rebar.
    m_savedGeometry = geometry();
    m_fullScreen = TRUE;
    m_borderWidth = 0;
    showFullScreen();
    LayoutClient();
    update();
}

void CMainFrame::ExitFullScreen()
{
    if (!m_fullScreen)
        return;
    // Cleared before showNormal, so that a layout run by the change of state has the caption and
    // rebar back. The title bar and client area are then laid out once more at the restored size.
    m_fullScreen = FALSE;
    showNormal();
    if (m_savedGeometry.isValid())
        setGeometry(m_savedGeometry);
    m_borderWidth = isMaximized() ? 0 : 4;
    LayoutTitleBar(SIZE_RESTORED, width(), height());
    LayoutClient();
    update();
}

// --- tool pane forwarding --------------------------------------------------------------------

int CMainFrame::GetToolButtonAt(CPoint screenPt, CRect* screenRect) const
{
    // Without a button at that point the result is -1 and screenRect is not written. The pane does
    // its hit test in its own coordinates, so the point is converted on the way in and the
    // rectangle on the way out.
    if (!m_toolPane)
        return -1;
    CPoint pt = screenPt;
    m_toolPane->ScreenToClient(&pt);
    CDrawButton* b = m_toolPane->HitTest(pt);
    if (!b)
        return -1;
    if (screenRect) {
        *screenRect = b->GetRect();
        m_toolPane->ClientToScreen(screenRect);
    }
    return b->GetId();
}

BOOL CMainFrame::IsPointInToolPane(CPoint screenPt) const
{
    if (!m_toolPane)
        return FALSE;
    CRect rc;
    m_toolPane->GetWindowRect(&rc);
    return rc.PtInRect(screenPt);
}

void CMainFrame::ReleaseToolButton(int commandId)
{
    if (m_toolPane)
        m_toolPane->ReleaseToolButton(commandId);
}

void CMainFrame::GetToolButtonRect(int commandId, CRect* screenRect) const
{
    if (m_toolPane)
        m_toolPane->GetButtonScreenRect(commandId, screenRect);
}

void CMainFrame::GetSearchText(QString* text) const
{
    // Cleared first, so the caller gets an empty text when there is no tool pane.
    text->clear();
    if (m_toolPane)
        m_toolPane->GetSearchText(text);
}

void CMainFrame::SetSearchText(const QString& text)
{
    if (m_toolPane)
        m_toolPane->SetSearchText(text);
}

// Unlike GetSearchText, this leaves the caller's text as it was when there is no tool pane.
void CMainFrame::GetPageRangeText(QString* text) const
{
    if (m_toolPane)
        m_toolPane->GetPageRangeText(text);
}

void CMainFrame::SetPageRangeText(const QString& text)
{
    if (m_toolPane)
        m_toolPane->SetPageRangeText(text);
}

void CMainFrame::SetToolButtonPopup(int commandId, CWnd* popup)
{
    if (m_toolPane)
        m_toolPane->SetButtonPopup(commandId, popup);
}

// --- queries for scripted use ------------------------------------------------------------------

BOOL CMainFrame::FindDrawButton(UINT commandId, CWnd** host, CRect* rc) const
{
    // The title bar is searched before the tool pane. The rectangle is in the coordinates of the
    // window returned in host, so the two must be used together; on FALSE neither is written.
    if (CDrawButton* b = FindTitleButton(int(commandId)); b && b->IsVisible()) {
        *host = const_cast<CMainFrame*>(this);
        *rc = b->GetRect();
        return TRUE;
    }
    if (!m_toolPane)
        return FALSE;
    // A page button counts only while its page is the one shown.
    CDrawButton* b = m_toolPane->FindButton(int(commandId));
    if (!b || !b->IsVisible() || b->GetRect().IsRectEmpty())
        return FALSE;
    *host = m_toolPane;
    *rc = b->GetRect();
    return TRUE;
}

// --- recent files ----------------------------------------------------------------------------

QStringList CMainFrame::GetRecentFiles() const { return m_links.recentFiles ? m_links.recentFiles() : QStringList(); }

// --- closing ---------------------------------------------------------------------------------

BOOL CMainFrame::QueryCloseDocuments()
{
    if (!TabBar())
        return TRUE;
    if (TabBar()->GetCount() > 0)
        if (CChildFrame* first = TabBar()->GetAt(0)->GetChild())
            if (IFrameDocView* view = first->GetDocView())
                view->ResetTransientState();
    // Asks and saves only; no document is closed here. A cancel halfway therefore leaves all of
    // them open, while those already saved stay saved. The last tab is asked about first.
    for (int i = TabBar()->GetCount() - 1; i >= 0; --i) {
        CChildFrame* child = TabBar()->GetAt(i)->GetChild();
        IFrameDocView* view = child ? child->GetDocView() : nullptr;
        if (!view)
            continue;
        // Must come before IsModified, so that the question is put to a document that already
        // holds the texts of its note pop-ups.
        view->SaveAllNotePopupTexts();
        IFrameDocument* doc = view->GetFrameDocument();
        if (!doc || !doc->IsModified())
            continue;
        // Any answer other than IDOK and IDCANCEL goes on without saving, so those changes are
        // given up.
        const int answer = doc->PromptSave(this);
        if (answer == IDCANCEL)
            return FALSE;
        // A save that failed or was cancelled in its file dialog keeps the window open, so
        // the document is not lost.
        if (answer == IDOK && !doc->Save())
            return FALSE;
    }
    return TRUE;
}

void CMainFrame::OnClose()
{
    if (CBrxEdtProgressWnd::DeferClose(this, this))
        return;
    if (!QueryCloseDocuments())
        return;
    // Restart reads this to learn whether the close went through; the early returns above leave it
    // unset.
    m_closed = TRUE;
    // Every view's workers stop together before the views go one by one, each waiting for its own.
    if (CVorelPDFApp* app = GetVorelApp())
        app->StopRendering();
    // The application ends its loop when its main window is gone.
    DestroyWindow();
}

// Ends both a check that is running and one still waiting for its timer.
void CMainFrame::OnDestroy()
{
    m_updateCheck.reset();
    KillTimer(kUpdateTimer);
    CSkinImageManager::Release();
}

void CMainFrame::Restart()
{
    // Only a completed close restarts, so a kept window never runs next to a second copy.
    SendMessage(WM_CLOSE, 0, 0);
    if (!m_closed)
        return;
    CWinApp* app = AfxGetApp();
    const QString program = app ? app->GetProgramPath() : QCoreApplication::applicationFilePath();
    const QStringList args{QStringLiteral("/restart")};
    if (m_links.startDetached)
        m_links.startDetached(program, args);
    else
        QProcess::startDetached(program, args);
}

// --- keyboard and drops ------------------------------------------------------------------------

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+A, C, V and X typed in the search box stay in the box instead of reaching the
    // shortcuts of the page view.
    if (event->type() == QEvent::ShortcutOverride && m_toolPane && watched == m_toolPane->GetSearchEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of looking for a shortcut. The modifiers have to be exactly Ctrl, so Ctrl+Shift+V is not
        // held back here.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_C ||
                                                        key->key() == Qt::Key_V || key->key() == Qt::Key_X)) {
            event->accept();
            return true;
        }
    }
    return CWnd::eventFilter(watched, event);
}

namespace {

// Addresses that are not local files, such as web links, are dropped, so the list can be empty;
// AcceptsDrop refuses it then.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

// The extension is compared in lower case, so photo.PNG counts. A file called just .png does not,
// because its dot is at position 0.
QStringList PicturesAmong(const QStringList& paths)
{
    QStringList images;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const int dot = name.lastIndexOf('.');
        if (dot < 1)
            continue;
        const QString ext = name.mid(dot + 1).toLower();
        if (ext == "png" || ext == "jpg" || ext == "bmp" || ext == "gif" || ext == "tiff")
            images << path;
    }
    return images;
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    // A refused drop shows the "no drop" pointer while it is dragged over the window.
    if (e->mimeData()->hasUrls() && AcceptsDrop(LocalFiles(e->mimeData())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    if (OnDroppedFiles(LocalFiles(e->mimeData())))
        e->acceptProposedAction();
    else
        e->ignore();
}

// A list without pictures is accepted whatever the files are. One picture among them makes it a
// picture drop, which needs an active tab whose view can take images at that moment.
bool CMainFrame::AcceptsDrop(const QStringList& paths) const
{
    if (paths.isEmpty())
        return false;
    if (PicturesAmong(paths).isEmpty())
        return true;
    CDocTabItem* tab = TabBar() ? TabBar()->GetActiveTab() : nullptr;
    IFrameDocView* view = tab && tab->GetChild() ? tab->GetChild()->GetDocView() : nullptr;
    return view && view->CanInsertImages();
}

bool CMainFrame::OnDroppedFiles(const QStringList& paths)
{
    // Asked again at the drop, since the drag only tested the files when they entered the window.
    if (!AcceptsDrop(paths))
        return false;
    const QStringList images = PicturesAmong(paths);
    if (images.isEmpty()) {
        if (auto* services = GetAppServices())
            for (const QString& path : paths)
                services->OpenDocument(path);
        return true;
    }
    // The chain needs no tests of its own: with pictures in the list, AcceptsDrop has just found
    // the active tab, its child and its view.
    TabBar()->GetActiveTab()->GetChild()->GetDocView()->InsertImages(images);
    return true;
}

#include "moc_MainFrame.cpp"
