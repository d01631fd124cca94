/*
 * Hosts one document's window and switches it between two full-size children: the show view, made
 * in the constructor, and the page organiser, made by a factory on first need. Commands, resizes
 * and document notifications enter here and are passed to whichever child handles them; page
 * queries go through GetPDFView, which may return null. Whether the organiser is shown is decided
 * by a flag reached through two callbacks, not by a member, so OnInitialUpdate and OnActivateView
 * read it and bring the children into line. The view registers with its document on construction
 * and unregisters on destruction, after its children are gone.
 */
#include "docview/VorelPDFView.h"

#include "docview/PageViewInput.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"

#include "app/AppServicesImpl.h"
#include "frame/FrameMessages.h"
#include "resources/ResourceIds.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

CVorelPDFView::CVorelPDFView(CVorelPDFDoc* doc, QWidget* parent,
                             const std::function<CWnd*(CBrxEdt_ShowView*, CBrxEdt_PDFView*)>& navPanelFactory)
    : CWnd(parent), m_doc(doc)
{
    // OnPaint is empty and the children cover the whole area, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_doc)
        m_doc->AddView(this);
    m_pShowView = new CBrxEdt_ShowView(doc, this, navPanelFactory);
    m_pShowView->show();
    OnMessage(WM_GOTO_PAGE, [this](WPARAM w, LPARAM l) {
        CBrxEdt_PDFView* view = GetPDFView();
        return view ? view->SendMessage(WM_GOTO_PAGE, w, l) : LRESULT(0);
    });
    InstallCommands();
}

namespace {

// The Organize tool bar's page commands: the organiser carries them out while it exists.
constexpr UINT kOrganizerCommands[] = {ID_PAGES_INSERT_BLANK, ID_PAGES_INSERT_FROM_FILE, ID_PAGES_REPLACE,
                                       ID_PAGES_EXTRACT,      ID_PAGES_DELETE,           ID_PAGES_ROTATE_LEFT,
                                       ID_PAGES_ROTATE_RIGHT};

} // namespace

// Offers a command to its handlers in a fixed order, stopping at the first that takes it:
// organiser, this window's own table, then the page view. A non-null `ui` asks for the command's
// state instead of running it.
BOOL CVorelPDFView::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (std::find(std::begin(kOrganizerCommands), std::end(kOrganizerCommands), id) != std::end(kOrganizerCommands)) {
        if (m_pOrganizer && m_pOrganizer->OnCmdMsg(id, ui))
            return TRUE;
        // Without an organiser to take it, the command is greyed but still reported as handled, so
        // it never falls through to the table or the page view.
        if (ui)
            ui->Enable(FALSE);
        return TRUE;
    }
    // Commands that act on "the current page" take the organiser's page while it is shown.
    if (id == ID_PAGES_CROP && m_pOrganizer && m_getOrganizerMode && m_getOrganizerMode() &&
        m_pOrganizer->OnCmdMsg(id, ui))
        return TRUE;
    if (DispatchOwn(id, ui))
        return TRUE;
    CBrxEdt_PDFView* view = GetPDFView();
    return view && view->OnCmdMsg(id, ui);
}

CVorelPDFView::~CVorelPDFView()
{
    // The children go first, while the document is still there: the page view records where the user left the
    // file. (QWidget announces its destruction before it deletes its children, and the document may go then.)
    delete m_pOrganizer;
    // Cleared at once, because calls arriving during the rest of the teardown test these pointers
    // for null.
    m_pOrganizer = nullptr;
    delete m_pShowView;
    m_pShowView = nullptr;
    if (m_doc)
        m_doc->RemoveView(this);
}

CVorelPDFView* CVorelPDFView::Holding(const QWidget* child)
{
    // The search starts at the parent, so a document window passed in itself is not its own
    // answer; the nearest enclosing one wins.
    for (QWidget* w = child ? child->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<CVorelPDFView*>(w))
            return host;
    return nullptr;
}

CBrxEdt_PDFView* CVorelPDFView::GetPDFView() const { return m_pShowView ? m_pShowView->GetPDFView() : nullptr; }

void CVorelPDFView::OnInitialUpdate()
{
    if (m_pShowView)
        m_pShowView->OnInitialUpdate();
    if (m_getOrganizerMode && m_getOrganizerMode()) {
        CreateOrganizer();
        ShowOrganizer();
    }
}

void CVorelPDFView::CreateOrganizer()
{
    if (m_pOrganizer || !m_organizerFactory)
        return;
    m_pOrganizer = m_organizerFactory(this);
    if (m_pOrganizer) {
        m_pOrganizer->setParent(this);
        // OnSize only reaches an organiser that already exists, so a new one needs the current
        // size here.
        m_pOrganizer->MoveWindow(CRect(0, 0, width(), height()));
    }
}

namespace {
// Shows `shown` and hides `hidden`; the keyboard focus inside the hidden part goes to `focus` in
// the shown one, not to the toolkit's next stop in the window (a button of the title bar).
void SwapParts(CWnd* shown, CWnd* hidden, QWidget* target)
{
    // Read before anything is hidden, since hiding the focused widget makes Qt move the focus
    // elsewhere.
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && hidden && (focus == hidden || hidden->isAncestorOf(focus));
    if (shown)
        shown->ShowWindow(SW_SHOW);
    if (hidden)
        hidden->ShowWindow(SW_HIDE);
    if (hadFocus && target)
        target->setFocus(Qt::OtherFocusReason);
}
} // namespace

void CVorelPDFView::ShowOrganizer()
{
    SwapParts(m_pOrganizer, m_pShowView, m_pOrganizer);
    if (m_setOrganizerMode)
        m_setOrganizerMode(true);
    if (IAppServices* services = GetAppServices())
        services->SetCurrentTool("Hand", 1);
}

void CVorelPDFView::ShowPageView()
{
    SwapParts(m_pShowView, m_pOrganizer, GetPDFView());
    if (m_setOrganizerMode)
        m_setOrganizerMode(false);
}

// The mode may have changed while another window was active, so each activation applies it again.
// Deactivation leaves the parts as they are.
void CVorelPDFView::OnActivateView(bool activate)
{
    if (!activate)
        return;
    if (m_getOrganizerMode && m_getOrganizerMode()) {
        CreateOrganizer();
        ShowOrganizer();
    } else {
        ShowPageView();
    }
}

void CVorelPDFView::OnDocumentReloaded()
{
    // The annotations are read anew: their pop-up windows would show the old ones.
    if (INotePopups* popups = NotePopupsOf(GetPDFView()))
        popups->DestroyAll();
    Reload();
}

void CVorelPDFView::OnDocumentReopened()
{
    // Lighter than a reload: only the annotation lists are dropped, and the show view is not
    // reloaded.
    if (CBrxEdt_PDFView* pageView = GetPDFView())
        pageView->DropAnnotLists();
}

void CVorelPDFView::SaveNotePopups()
{
    if (INotePopups* popups = NotePopupsOf(GetPDFView()))
        popups->SaveAll();
}

void CVorelPDFView::Reload()
{
    if (m_pShowView)
        m_pShowView->Reload();
}

void CVorelPDFView::OnDocumentTitleChanged()
{
    if (m_titleChanged)
        m_titleChanged();
}

void CVorelPDFView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // Both parts are resized, the hidden one too, so swapping them needs no new layout.
    if (m_pShowView)
        m_pShowView->MoveWindow(0, 0, cx, cy);
    if (m_pOrganizer)
        m_pOrganizer->MoveWindow(0, 0, cx, cy);
}

// The link is a member of this view, so the returned pointer must not outlive the window.
IFrameDocument* CVorelPDFView::GetFrameDocument() { return m_doc ? &m_frameLink : nullptr; }

CWnd* CVorelPDFView::GetPageViewWnd() { return GetPDFView(); }

int CVorelPDFView::GetViewPageCount()
{
    CBrxEdt_PDFView* view = GetPDFView();
    return view ? view->GetPageCount() : 0;
}

CBrxEdtPage* CVorelPDFView::GetViewPage(int index)
{
    CBrxEdt_PDFView* view = GetPDFView();
    return view ? view->GetPage(index) : nullptr;
}

CBrxEdtPage* CVorelPDFView::FindViewPage(PdfPageHandle handle)
{
    CBrxEdt_PDFView* view = GetPDFView();
    return view ? view->FindPageByHandle(handle) : nullptr;
}

int CVorelPDFView::GetViewCurrentPage()
{
    CBrxEdt_PDFView* view = GetPDFView();
    // Page indexes start at 0, so -1 marks the lack of a page view.
    return view ? view->GetCurrentPage() : -1;
}

bool CVorelPDFView::IsNavPanelVisible() const
{
    // Qt's isVisible is false when a parent is hidden, and a visible panel may still be collapsed,
    // hence the separate expanded test.
    return m_pShowView && m_pShowView->isVisible() && m_pShowView->GetNavPanel() &&
           m_pShowView->GetNavPanel()->isVisible() && m_pShowView->IsNavPanelExpanded();
}

void CVorelPDFView::NotifyDocumentActivation(bool active)
{
    // The right part is shown before the hub announces the activation, so listeners find the view
    // already switched.
    OnActivateView(active);
    CAppServices* hub = GetAppHub();
    if (!hub || !m_doc)
        return;
    if (active)
        hub->NotifyDocumentActivated(m_doc);
    else
        hub->NotifyDocumentDeactivated(m_doc);
}

void CVorelPDFView::ResetTransientState()
{
    if (CBrxEdt_PDFView* view = GetPDFView())
        view->ClearHighlights();
}

#include "moc_VorelPDFView.cpp"
