// The page view's command table: tool toggles, clipboard and undo, find, zoom and paging, the
// context menu's items and the go-to-page message.
#include "app/AppServices.h"
#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/Clipboard.h"
#include "docview/FindPane.h"
#include "docview/HostViewCommands.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/ToolNames.h"
#include "docview/ViewPage.h"
#include "docview/VorelPDFView.h"
#include "docview/selecttext/TextSelectionText.h"
#include "engine/PdfDocument.h"
#include "frame/FrameMessages.h"
#include "frame/MainFrame.h"
#include "resources/ResourceIds.h"

namespace {

// The edit messages an open note edit window answers.
constexpr UINT WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_UNDO = 0x0304;
// The rich edit control's redo message: 0x0400 + 84 = 0x0454. The standard clipboard and undo
// messages have no redo among them.
constexpr UINT EM_REDO = WM_USER + 84;

// One command that switches a tool on and off. The flag is passed on unchanged as the second
// argument of SetCurrentTool when the tool is chosen; the way back to the hand passes 1 whatever
// the flag.
struct ToolToggle {
    UINT command;
    const char* tool;
    int flag;
};
// The zoom presets of the page bar's menu share 32979 .. 32983 with these tools: that menu
// sends its commands to the page bar alone, so here they only mean tools.
constexpr ToolToggle kToolToggles[] = {
    {ID_EDIT_TEXT_IMAGES, "EditPara", 1}, {ID_ANNOT_NOTE, "Note", 0},           {ID_ANNOT_HIGHLIGHT, "Highlight", 1},
    {ID_ANNOT_UNDERLINE, "Underline", 1}, {ID_ANNOT_STRIKEOUT, "StrikeOut", 1}, {ID_ANNOT_CARET, "Caret", 1},
    {ID_ANNOT_SQUIGGLY, "Squiggly", 1},   {ID_ANNOT_PENCIL, "Ink", 0},          {ID_ANNOT_ERASER, "Eraser", 1},
    {ID_SELECT_TEXT, "SelectText", 1},    {ID_ANNOT_LINE, "Line", 0},           {ID_ANNOT_RECTANGLE, "Rectangle", 0},
    {ID_ANNOT_ELLIPSE, "Ellipse", 0},     {ID_ANNOT_POLYLINE, "Polyline", 0},   {ID_ANNOT_POLYGON, "Polygon", 0},
};

// A hidden edit counts as none, so that clipboard and undo commands go to the page and not to a
// window the user cannot see. A null input is allowed.
bool EditVisible(CPageViewInput* input)
{
    CWnd* edit = input ? input->GetActiveEdit() : nullptr;
    return edit && edit->isVisible();
}

} // namespace

// Records the page and has the bar show it; nothing here scrolls. An index outside 0 .. count - 1
// leaves the current page as it was, so with no pages the call does nothing.
void CBrxEdt_PDFView::SetCurrentPageIndex(int index)
{
    if (index >= 0 && index < GetPageCount()) {
        m_currentPage = index;
        ShowCurrentPageInBar();
    }
}

// Call it once per view: a second input object would filter the same events again.
void CBrxEdt_PDFView::InstallInputAndCommands()
{
    // Made first because the clipboard, undo and find handlers capture the pointer. The view is
    // its QObject parent and deletes it, so nothing here has to.
    auto* input = new CPageViewInput(this);
    InstallToolCommands();
    InstallClipboardCommands(input);
    InstallUndoAndFindCommands(input);
    InstallDocumentCommands();
    InstallZoomAndPagingCommands();
    InstallContextMenuCommands();
}

void CBrxEdt_PDFView::InstallToolCommands()
{
    for (const ToolToggle& t : kToolToggles) {
        // The entry is captured by copy. Choosing the command of the tool in use goes back to the
        // hand: with Highlight current, ID_ANNOT_HIGHLIGHT selects Hand; with any other tool it
        // selects Highlight with flag 1.
        CCmdTarget::OnCommand(t.command, [t] {
            IAppServices* h = GetAppServices();
            if (!h)
                return;
            if (IsCurrentTool(h, t.tool))
                h->SetCurrentTool("Hand", 1);
            else
                h->SetCurrentTool(t.tool, t.flag);
        });
        // A tool no module has registered cannot be chosen.
        OnUpdateCommandUI(t.command, [t](CCmdUI* ui) {
            IAppServices* h = GetAppServices();
            ui->Enable(h && h->FindToolByName(t.tool));
            ui->SetCheck(IsCurrentTool(h, t.tool) ? 1 : 0);
        });
    }
    CCmdTarget::OnCommand(ID_HAND_ALWAYS, [] {
        if (IAppServices* h = GetAppServices())
            h->SetCurrentTool("Hand", 1);
    });
}

// Expects the caller to hold the recordings off. Without a current page nothing is copied, not
// even from an open edit. SelectText has a route of its own, since it copies a range of the page's
// text and not selected objects.
void CBrxEdt_PDFView::CopySelection(CPageViewInput* input)
{
    CBrxEdtPage* page = GetPage(m_currentPage);
    if (!page)
        return;
    if (EditVisible(input)) {
        input->GetActiveEdit()->SendMessage(WM_COPY);
        return;
    }
    IAppServices* h = GetAppServices();
    IPDFTool* tool = h ? h->GetCurrentTool() : nullptr;
    if (!tool)
        return;
    if (!IsCurrentTool(h, "SelectText")) {
        // A nonzero result means that the tool did the copy itself, and the selection handlers are
        // not asked.
        if (tool->Copy(page) || !m_doc)
            return;
        for (int i = 0; i < m_doc->GetSelectionCount(); ++i) {
            ISelItem* item = m_doc->GetSelectionItem(i);
            QString name;
            if (item)
                item->GetName(name);
            // The handler is looked up by the entry's name, so entries of different kinds in one
            // selection each go to their own handler. The temporary Latin-1 bytes live until the
            // end of this statement, which covers the lookup.
            ISelectionHandler* handler = item ? h->FindSelectionHandler(name.toLatin1().constData()) : nullptr;
            if (handler && handler->CanCopy(m_doc, item))
                handler->Copy(m_doc, item);
        }
        return;
    }
    // -1 stands for no selection. Position 0 is a valid start, which is why the test below is for
    // negative values and not for zero.
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    if (s < 0 || e < 0)
        return;
    // The copy right as the document grants it, owner access included, or the permission password.
    const QString text = SelectedDocumentText(m_doc, page);
    // The empty text is tested first, so that the permission is not asked for when there is
    // nothing to copy.
    if (!text.isEmpty() && CheckDocPermission(m_doc, DocPermission::Copy, this))
        CopyTextToClipboard(text);
}

// Clipboard: an open note edit first, then the current tool, then the selection handlers. Each is
// a user's command: it reads and writes the document with the recordings called off.
void CBrxEdt_PDFView::InstallClipboardCommands(CPageViewInput* input)
{
    CCmdTarget::OnCommand(ID_EDIT_COPY, [this, input] {
        // A named object, so it lasts until the handler returns and covers everything
        // CopySelection reads. An unnamed temporary would end on this line.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        CopySelection(input);
    });
    CCmdTarget::OnCommand(ID_EDIT_CUT, [this, input] {
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        if (EditVisible(input)) {
            input->GetActiveEdit()->SendMessage(WM_CUT);
            return;
        }
        IAppServices* h = GetAppServices();
        IPDFTool* tool = h ? h->GetCurrentTool() : nullptr;
        // Selected page text cannot be cut, so SelectText ends here. A tool that is not null also
        // proves that h is not null, which the lookups below rely on.
        if (!tool || IsCurrentTool(h, "SelectText"))
            return;
        // The page is needed only for the tool's own cut; without one the selection handlers are
        // still tried.
        if (CBrxEdtPage* page = GetPage(m_currentPage); page && tool->Cut(page))
            return;
        for (int i = 0; m_doc && i < m_doc->GetSelectionCount(); ++i) {
            ISelItem* item = m_doc->GetSelectionItem(i);
            QString name;
            if (item)
                item->GetName(name);
            ISelectionHandler* handler = item ? h->FindSelectionHandler(name.toLatin1().constData()) : nullptr;
            if (handler && handler->CanCut(m_doc, item))
                handler->Cut(m_doc, item);
        }
    });
    CCmdTarget::OnCommand(ID_EDIT_PASTE, [this, input] {
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        if (EditVisible(input)) {
            input->GetActiveEdit()->SendMessage(WM_PASTE);
            return;
        }
        IAppServices* h = GetAppServices();
        IPDFTool* tool = h ? h->GetCurrentTool() : nullptr;
        if (!tool || IsCurrentTool(h, "SelectText"))
            return;
        if (CBrxEdtPage* page = GetPage(m_currentPage); page && tool->Paste(page))
            return;
        // Goes through the registered handlers and not the selection, because a paste needs
        // nothing selected. The first annotation handler that can paste ends the loop; without the
        // break the same content could be pasted once for each capable handler.
        for (int i = 0; m_doc && i < h->GetSelectionHandlerCount(); ++i) {
            ISelectionHandler* handler = h->GetSelectionHandler(i);
            if (handler && QString::fromLatin1(handler->GetName()).contains(QLatin1String("Annot_")) &&
                handler->CanPaste(m_doc)) {
                handler->Paste(m_doc);
                break;
            }
        }
    });
    // Cut and paste work on objects of the annotation and editing modules: without a selection
    // handler registered there is nothing they could act on.
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_PASTE})
        OnUpdateCommandUI(id, [](CCmdUI* ui) {
            IAppServices* h = GetAppServices();
            ui->Enable(h && h->GetSelectionHandlerCount() > 0 && !IsCurrentTool(h, "SelectText"));
        });
    // Enabled whatever is selected: CopySelection finds out by itself whether there is something
    // to copy.
    OnUpdateCommandUI(ID_EDIT_COPY, [](CCmdUI* ui) { ui->Enable(TRUE); });
    CCmdTarget::OnCommand(ID_EDIT_SELECT_ALL, [this] {
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        IAppServices* h = GetAppServices();
        IPDFTool* tool = h ? h->GetCurrentTool() : nullptr;
        CBrxEdtPage* page = GetPage(m_currentPage);
        // SelectAll runs as part of this condition for whichever tool is current, so the order of
        // the terms matters. With the hand, a zero result hands the job to the SelectText tool
        // without switching to it. With SelectText current its result makes no difference: the
        // else branch sends the command either way.
        if (tool && page && !tool->SelectAll(page) && IsCurrentTool(h, "Hand")) {
            // Text is what the hand and select-text tools select.
            if (IPDFTool* select = h->FindToolByName("SelectText"))
                select->OnSelectionCommand(page, ID_EDIT_SELECT_ALL);
        } else if (tool && page && IsCurrentTool(h, "SelectText")) {
            tool->OnSelectionCommand(page, ID_EDIT_SELECT_ALL);
        }
    });
}

void CBrxEdt_PDFView::InstallUndoAndFindCommands(CPageViewInput* input)
{
    // Typing in an open edit has an undo history of its own, so the document's undo manager is
    // asked only while no edit is visible.
    CCmdTarget::OnCommand(ID_EDIT_UNDO, [this, input] {
        if (EditVisible(input))
            input->GetActiveEdit()->SendMessage(WM_UNDO);
        else if (m_doc && m_doc->GetUndoManager())
            m_doc->GetUndoManager()->Undo();
    });
    CCmdTarget::OnCommand(ID_EDIT_REDO, [this, input] {
        if (EditVisible(input))
            input->GetActiveEdit()->SendMessage(EM_REDO);
        else if (m_doc && m_doc->GetUndoManager())
            m_doc->GetUndoManager()->Redo();
    });
    OnUpdateCommandUI(ID_EDIT_UNDO, [this](CCmdUI* ui) {
        ui->Enable(m_doc && m_doc->GetUndoManager() && m_doc->GetUndoManager()->CanUndo());
    });
    OnUpdateCommandUI(ID_EDIT_REDO, [this](CCmdUI* ui) {
        ui->Enable(m_doc && m_doc->GetUndoManager() && m_doc->GetUndoManager()->CanRedo());
    });

    // Find: one route, from the main window, the host view or the keyboard.
    CCmdTarget::OnCommand(ID_EDIT_FIND, [input] { input->ShowFindPane(); });
    CCmdTarget::OnCommand(ID_FIND_NEXT, [input] {
        // Without a visible pane and a text to look for there is nothing to repeat, so the pane is
        // opened for the user to type in. Otherwise a click on its own Next button is sent, and
        // both ways of searching on run the same code.
        CFindTextDlg* pane = input->GetFindPane();
        if (!pane || !pane->isVisible() || pane->GetDlgItemText(IDC_FIND_PANE_EDIT).isEmpty())
            pane = input->ShowFindPane();
        else if (pane)
            pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_PANE_NEXT, BN_CLICKED), 0);
    });
}

void CBrxEdt_PDFView::InstallDocumentCommands()
{
    // Printing and the document properties are added on the host view by their subsystems; a
    // program without them shows the commands disabled.
    for (UINT id : {ID_FILE_PRINT, ID_DOC_PROPERTIES})
        OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
    // The context menu's Print is File > Print, asked of the host view that carries it.
    CCmdTarget::OnCommand(ID_CONTEXT_PRINT, [this] {
        // A null ui runs the command. The update handler below makes the same call with a ui, to
        // have the item's state set instead; a false result there means the host has no such
        // command, and the item is greyed.
        if (CVorelPDFView* host = CVorelPDFView::Holding(this))
            host->RunOwnCommand(ID_FILE_PRINT, nullptr);
    });
    OnUpdateCommandUI(ID_CONTEXT_PRINT, [this](CCmdUI* ui) {
        CVorelPDFView* host = CVorelPDFView::Holding(this);
        if (!host || !host->RunOwnCommand(ID_FILE_PRINT, ui))
            ui->Enable(FALSE);
    });
}

void CBrxEdt_PDFView::InstallZoomAndPagingCommands()
{
    CCmdTarget::OnCommand(ID_ZOOM_IN, [this] { ZoomIn(0); });
    CCmdTarget::OnCommand(ID_ZOOM_OUT, [this] { ZoomOut(0); });
    // The 1e-4 absorbs rounding, so that a zoom a hair below the end step counts as having reached
    // it. If that step were 8, a zoom of 7.99995 would already grey the command, since it is not
    // below 7.9999.
    OnUpdateCommandUI(ID_ZOOM_IN, [this](CCmdUI* ui) { ui->Enable(m_viewer && GetZoom() < ZoomStepTable[18] - 1e-4); });
    OnUpdateCommandUI(ID_ZOOM_OUT, [this](CCmdUI* ui) { ui->Enable(m_viewer && GetZoom() > ZoomStepTable[0] + 1e-4); });
    // Page indexes start at 0. On the first page max(0 - 1, 0) stays at 0; on the last of 5 pages
    // the next command gives min(4 + 1, 4) = 4.
    CCmdTarget::OnCommand(ID_PREV_PAGE, [this] { GoToPage(std::max(m_currentPage - 1, 0), 1); });
    CCmdTarget::OnCommand(ID_NEXT_PAGE, [this] { GoToPage(std::min(m_currentPage + 1, GetPageCount() - 1), 1); });
    CCmdTarget::OnCommand(ID_FIRST_PAGE, [this] { GoToPage(0, 1); });
    CCmdTarget::OnCommand(ID_LAST_PAGE, [this] { GoToPage(GetPageCount() - 1, 1); });
    OnUpdateCommandUI(ID_PREV_PAGE, [this](CCmdUI* ui) { ui->Enable(m_currentPage >= 1); });
    OnUpdateCommandUI(ID_NEXT_PAGE, [this](CCmdUI* ui) { ui->Enable(m_currentPage < GetPageCount() - 1); });
    CCmdTarget::OnCommand(ID_FIT_PAGE, [this] { SetZoomMode(kViewerZoomFitPage, 1.0f); });
    CCmdTarget::OnCommand(ID_ACTUAL_SIZE, [this] { SetZoomMode(kViewerZoomActualSize, 1.0f); });
    CCmdTarget::OnCommand(ID_FIT_WIDTH, [this] { SetZoomMode(kViewerZoomFitWidth, 1.0f); });
    CCmdTarget::OnCommand(ID_FIT_VISIBLE, [this] { SetZoomMode(kViewerZoomFitVisible, 1.0f); });
    CCmdTarget::OnCommand(ID_FULL_SCREEN, [this] {
        // Only a main frame can go full screen; in any other top-level window the command does
        // nothing.
        if (auto* frame = dynamic_cast<CMainFrame*>(window())) {
            if (frame->IsFullScreen())
                frame->ExitFullScreen();
            else
                frame->EnterFullScreen();
        }
    });
}

// The context menu's items and the go-to-page message.
void CBrxEdt_PDFView::InstallContextMenuCommands()
{
    CCmdTarget::OnCommand(ID_CONTEXT_ZOOM_IN, [this] { ZoomIn(0); });
    CCmdTarget::OnCommand(ID_CONTEXT_ZOOM_OUT, [this] { ZoomOut(0); });
    // The rotation cycles through 0 .. 3: from 3 the next is (3 + 1) % 4 = 0.
    CCmdTarget::OnCommand(ID_CONTEXT_ROTATE, [this] { SetViewRotation((GetViewRotation() + 1) % 4); });
    CCmdTarget::OnCommand(ID_CONTEXT_NEXT_VIEW, [this] {
        // Tested again although the update handler greys the item, since a command can also be
        // sent without the menu. The viewer moves first, so that the scroll bars and the repaint
        // show the new place.
        if (m_viewer && m_viewer->CanGoForward()) {
            m_viewer->GoForward();
            UpdateScrollBars();
            Invalidate();
        }
    });
    CCmdTarget::OnCommand(ID_CONTEXT_PREV_VIEW, [this] {
        if (m_viewer && m_viewer->CanGoBack()) {
            m_viewer->GoBack();
            UpdateScrollBars();
            Invalidate();
        }
    });
    OnUpdateCommandUI(ID_CONTEXT_NEXT_VIEW, [this](CCmdUI* ui) { ui->Enable(m_viewer && m_viewer->CanGoForward()); });
    OnUpdateCommandUI(ID_CONTEXT_PREV_VIEW, [this](CCmdUI* ui) { ui->Enable(m_viewer && m_viewer->CanGoBack()); });

    // Go to a 1-based page; numbers outside the document are ignored.
    OnMessage(WM_GOTO_PAGE, [this](WPARAM, LPARAM number) {
        // With 10 pages, 10 becomes index 9 and is accepted, while 0 becomes -1 and 11 becomes 10,
        // and both are dropped. The answer is 0 in either case, so the sender cannot tell from it
        // whether the page changed.
        const int index = int(number) - 1;
        if (index >= 0 && index < GetPageCount())
            GoToPage(index, 1);
        return LRESULT(0);
    });
}
