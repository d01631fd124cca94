// The host view's command table: tool switches with their permission checks, the commands it
// passes to the page view under other ids, and the state of the tool-pane buttons.
#include "docview/HostViewCommands.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/ToolNames.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPermissions.h"
#include "frame/ToolPaneTable.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

namespace {

// One row ties a command to the tool it switches to. InstallCommands captures each row by value,
// and its handler uses the fields in order: the right to ask for, the tool and flag for
// SetCurrentTool, then the mode.
struct HostTool {
    UINT command;
    const char* tool;
    int flag;
    int check; // 0 none, else DocPermission + 1
    int mode;  // -1 none, else SetMode for "EditPara"
};
// DocPermission starts at 0 with Annotate, so the rights are stored one higher to keep 0 free for
// no check: Annotate is stored as 1 and Modify as 2. The command handler takes the 1 off again.
constexpr int kNoCheck = 0, kAnnotate = 1 + int(DocPermission::Annotate), kModify = 1 + int(DocPermission::Modify);
constexpr HostTool kHostTools[] = {
    {ID_EDIT_TEXT_IMAGES, "EditPara", 1, kModify, 0},    {ID_ADD_TEXT, "EditPara", 0, kModify, 1},
    {ID_ADD_IMAGE, "AddImage", 0, kModify, -1},          {ID_INSERT_LINK, "RectLink", 0, kAnnotate, -1},
    {ID_ANNOT_NOTE, "Note", 0, kAnnotate, -1},           {ID_ANNOT_HIGHLIGHT, "Highlight", 1, kAnnotate, -1},
    {ID_ANNOT_UNDERLINE, "Underline", 1, kAnnotate, -1}, {ID_ANNOT_STRIKEOUT, "StrikeOut", 1, kAnnotate, -1},
    {ID_ANNOT_CARET, "Caret", 1, kAnnotate, -1},         {ID_ANNOT_SQUIGGLY, "Squiggly", 1, kAnnotate, -1},
    {ID_ANNOT_PENCIL, "Ink", 1, kAnnotate, -1},          {ID_ANNOT_ERASER, "Eraser", 1, kAnnotate, -1},
    {ID_ANNOT_LINE, "Line", 1, kAnnotate, -1},           {ID_ANNOT_RECTANGLE, "Rectangle", 1, kAnnotate, -1},
    {ID_ANNOT_ELLIPSE, "Ellipse", 1, kAnnotate, -1},     {ID_ANNOT_POLYLINE, "Polyline", 1, kAnnotate, -1},
    {ID_ANNOT_POLYGON, "Polygon", 0, kAnnotate, -1},     {ID_PLACE_SIGNATURE, "PlaceSign", 1, kModify, -1},
};

// The tool is current in the mode the command chooses (Edit Text and Add Text share a tool).
bool IsCurrentIn(IAppServices* host, const HostTool& t)
{
    // A mode of -1 skips the comparison, so the name alone decides. With "EditPara" current in
    // mode 0, the ID_EDIT_TEXT_IMAGES row matches and the ID_ADD_TEXT row, which wants 1, does
    // not.
    return IsCurrentTool(host, t.tool) && (t.mode < 0 || host->GetCurrentTool()->GetMode() == t.mode);
}

// Clears bit 0 of the mode flags and keeps the others, so 5 becomes 4; with the bit already clear,
// SetModeFlags is not called.
void SwitchTranslationModeOff(IAppServices* host)
{
    if (host && (host->GetModeFlags() & 1))
        host->SetModeFlags(host->GetModeFlags() & ~1);
}

} // namespace

// Picks the one asked-for right out of those the document reports. Callers must stop on 0, as the
// user has by then seen both the prompt and the message.
int CheckDocPermission(IDocServices* doc, DocPermission permission, CWnd* owner)
{
    if (!doc)
        return 0;
    int modify = 1, assemble = 1, annotate = 1, forms = 1, copy = 1, extract = 1, modAnnot = 1;
    doc->GetPermissions(&modify, &assemble, &annotate, &forms, &copy, &extract, &modAnnot);
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    // Copy needs two rights, so copy 1 with extract 0 is refused. Print is worked out from the
    // engine document and refused without one. Whatever is not named falls through to assemble, so
    // a new DocPermission value needs its own branch here.
    const int granted = permission == DocPermission::Annotate         ? annotate
                        : permission == DocPermission::Modify         ? modify
                        : permission == DocPermission::ModifyAnnotate ? modAnnot
                        : permission == DocPermission::Copy           ? copy && extract
                        : permission == DocPermission::Print
                            ? engine && PdfGrants(engine->GetPermissions(), doc->HasOwnerAccess(), PdfRight::Print)
                            : assemble;
    if (granted)
        return 1;
    doc->PromptPermissionPassword();
    // Only owner access counts after the prompt; the single rights are not read a second time.
    if (doc->HasOwnerAccess())
        return 1;
    MessageBox(owner, LoadLangString("VorelPDF", IDS_DOCUMENT_PROTECTED), QString(), MB_OK);
    return 0;
}

// Either function may be empty and is then not registered, so a caller can add a handler without a
// state update or the reverse.
void CVorelPDFView::AddCommand(UINT id, std::function<void()> run, UpdateHandler update)
{
    if (run)
        CCmdTarget::OnCommand(id, std::move(run));
    if (update)
        OnUpdateCommandUI(id, std::move(update));
}

void CVorelPDFView::InstallCommands()
{
    // The services are fetched each time a command or update runs, not once at installation, so no
    // handler keeps a pointer to them.
    auto host = [] { return GetAppServices(); };
    for (const HostTool& t : kHostTools) {
        CCmdTarget::OnCommand(t.command, [this, host, t] {
            IAppServices* h = host();
            if (!h)
                return;
            // Choosing the current tool's command again goes back to the Hand tool. This comes
            // before the permission check, so leaving a tool does not ask for a password.
            if (IsCurrentIn(h, t)) {
                h->SetCurrentTool("Hand", 1);
                return;
            }
            if (t.check != kNoCheck && !CheckDocPermission(m_doc, DocPermission(t.check - 1), this))
                return;
            // The mode can only be set once the tool is current, and the switch may not have
            // happened, hence the second test of the name. Going from Edit Text to Add Text keeps
            // "EditPara" and ends in mode 1.
            h->SetCurrentTool(t.tool, t.flag);
            if (t.mode >= 0 && IsCurrentTool(h, "EditPara"))
                h->GetCurrentTool()->SetMode(t.mode);
        });
        OnUpdateCommandUI(t.command, [host, t](CCmdUI* ui) {
            IAppServices* h = host();
            ui->Enable(h && h->FindToolByName(t.tool));
            // These two commands are enabled like the rest but get no check mark from here.
            if (t.command != ID_ANNOT_CARET && t.command != ID_ANNOT_SQUIGGLY)
                ui->SetCheck(IsCurrentIn(h, t) ? 1 : 0);
        });
    }
    CCmdTarget::OnCommand(ID_HAND_TOOL, [host] {
        if (IAppServices* h = host()) {
            h->SetCurrentTool("Hand", 1);
            SwitchTranslationModeOff(h);
        }
    });
    CCmdTarget::OnCommand(ID_SELECT_TEXT_TOOL, [host] {
        IAppServices* h = host();
        if (!h)
            return;
        if (IsCurrentTool(h, "SelectText")) {
            h->SetCurrentTool("Hand", 1);
            return;
        }
        // The translation flag is cleared only when the switch succeeded; the Hand command above
        // clears it without asking.
        if (h->SetCurrentTool("SelectText", 1))
            SwitchTranslationModeOff(h);
    });
    OnUpdateCommandUI(ID_HAND_TOOL, [host](CCmdUI* ui) { ui->SetCheck(IsCurrentTool(host(), "Hand") ? 1 : 0); });
    OnUpdateCommandUI(ID_SELECT_TEXT_TOOL, [host](CCmdUI* ui) {
        IAppServices* h = host();
        ui->Enable(h && h->FindToolByName("SelectText"));
        // With bit 0 of the mode flags set, the button stays unchecked even though "SelectText" is
        // the current tool.
        ui->SetCheck(IsCurrentTool(h, "SelectText") && !(h->GetModeFlags() & 1) ? 1 : 0);
    });
    // The tool pane's categories reach this view: Organize shows the page organiser, every other
    // category the pages (the main window keeps the mode for the windows activated later).
    OnCommandRange(UINT(IDS_CATEGORY_EDIT), UINT(IDS_CATEGORY_TOOL), [this](UINT id) {
        // The callback gets true only for Organize while CanShowOrganizer agrees; the other
        // categories, and a refused Organize, pass false. Without a callback the view is still
        // activated.
        if (m_setOrganizerMode)
            m_setOrganizerMode(id == UINT(IDS_CATEGORY_ORGANIZE) && CanShowOrganizer());
        OnActivateView(true);
    });
    // Show or hide the navigation panel (F4); only while one is plugged in and the pages are shown.
    CCmdTarget::OnCommand(ID_NAV_PANEL, [this] {
        if (m_pShowView && m_pShowView->GetNavPanel() && m_pShowView->isVisible())
            m_pShowView->ShowNavPanel(!m_pShowView->IsNavPanelExpanded());
    });
    OnUpdateCommandUI(ID_NAV_PANEL, [this](CCmdUI* ui) {
        // The same three conditions as in the handler above, so the button is enabled just when
        // pressing it has an effect.
        const bool on = m_pShowView && m_pShowView->GetNavPanel() && m_pShowView->isVisible();
        ui->Enable(on);
        ui->SetCheck(on && m_pShowView->IsNavPanelExpanded() ? 1 : 0);
    });

    // The fit commands of menu IDR_ZOOM_MODE under the page view's ids.
    const std::pair<UINT, UINT> fits[] = {{ID_MENU_ACTUAL_SIZE, ID_ACTUAL_SIZE},
                                          {ID_MENU_FIT_PAGE, ID_FIT_PAGE},
                                          {ID_MENU_FIT_WIDTH, ID_FIT_WIDTH},
                                          {ID_MENU_FIT_VISIBLE, ID_FIT_VISIBLE}};
    for (const auto& [from, to] : fits) {
        // The handler runs long after this loop, so it needs its own copy of the id; a plain
        // variable is used because C++17 lambdas cannot capture a structured binding.
        const UINT target = to;
        CCmdTarget::OnCommand(from, [this, target] {
            if (CBrxEdt_PDFView* view = GetPDFView(); view && m_pShowView && m_pShowView->isVisible())
                SendCommand(view, target);
        });
    }
    // The tool pane's search box: its search runs in the navigation panel; here the page
    // highlights of an earlier search go.
    CCmdTarget::OnCommand(ID_SEARCH_BOX, [this] {
        if (CBrxEdt_PDFView* view = GetPDFView()) {
            view->ClearHighlights();
            view->Invalidate();
        }
    });
    CCmdTarget::OnCommand(ID_SEARCH_CLEAR, [this] { ResetTransientState(); });
}
