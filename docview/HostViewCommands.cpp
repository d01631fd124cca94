// The host view's command table: tool switches with their permission checks, the commands it
// passes to the page view under other ids, and the state of the tool-pane buttons.
#include "docview/HostViewCommands.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "docview/IDocServices.h"
#include "docview/InputCommandIds.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "platform/MessageBox.h"

namespace {

constexpr UINT kProtectedText = 34135;

struct HostTool {
    UINT command;
    const char* tool;
    int flag;
    int check; // 0 none, else DocPermission + 1
    int mode;  // -1 none, else SetMode for "EditPara"
};
constexpr int kNoCheck = 0, kAnnotate = 1 + int(DocPermission::Annotate), kModify = 1 + int(DocPermission::Modify);
constexpr HostTool kHostTools[] = {
    {12782, "EditPara", 1, kNoCheck, 0},    {12783, "EditPara", 0, kNoCheck, 1},
    {12784, "AddImage", 0, kNoCheck, -1},   {12787, "RectLink", 0, kNoCheck, -1},
    {12792, "Note", 0, kAnnotate, -1},      {12793, "Highlight", 1, kAnnotate, -1},
    {12794, "Underline", 1, kAnnotate, -1}, {12795, "StrikeOut", 1, kAnnotate, -1},
    {12797, "Caret", 1, kAnnotate, -1},     {12798, "Squiggly", 1, kAnnotate, -1},
    {12800, "Ink", 1, kAnnotate, -1},       {12801, "Eraser", 1, kAnnotate, -1},
    {32979, "Line", 1, kAnnotate, -1},      {32981, "Rectangle", 1, kAnnotate, -1},
    {32982, "Ellipse", 1, kAnnotate, -1},   {32983, "Polyline", 1, kAnnotate, -1},
    {32984, "Polygon", 0, kAnnotate, -1},   {12816, "PlaceSign", 1, kModify, -1},
};

// Buttons whose dialogs and services belong to subsystems this program does not have yet.
constexpr UINT kNotBuilt[] = {
    12826,
    12821,
    12822,
    12823,
    12824, // cloud OCR and conversion
    34031,
    34032,
    34033,
    34034,
    32812, // export as images
    34176,
    12828,
    33948,
    34172,
    34171,
    32816, // compress, combine, create, properties
    12804,
    33047,
    12805,
    12806,
    12809,
    12807,
    33057,
    12810, // page organiser
    cmd::kTranslateMode,
    cmd::kNavPanel,
};

bool IsCurrent(IAppServices* host, const char* name)
{
    IPDFTool* tool = host ? host->GetCurrentTool() : nullptr;
    return tool && QString::fromLatin1(tool->GetName()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void SwitchTranslationModeOff(IAppServices* host)
{
    if (host && (host->GetModeFlags() & 1))
        host->SetModeFlags(host->GetModeFlags() & ~1);
}

} // namespace

int CheckDocPermission(IDocServices* doc, DocPermission permission, CWnd* owner)
{
    if (!doc)
        return 0;
    int modify = 1, assemble = 1, annotate = 1, forms = 1, copy = 1, extract = 1, modAnnot = 1;
    doc->GetPermissions(&modify, &assemble, &annotate, &forms, &copy, &extract, &modAnnot);
    const int granted = permission == DocPermission::Annotate ? annotate
                        : permission == DocPermission::Modify ? modify
                                                              : assemble;
    if (granted)
        return 1;
    doc->PromptPermissionPassword();
    if (doc->HasOwnerAccess())
        return 1;
    MessageBox(owner, LoadLangString("VorelPDF", kProtectedText), QString(), MB_OK);
    return 0;
}

void CVorelPDFView::InstallCommands()
{
    auto host = [] { return GetAppServices(); };
    for (const HostTool& t : kHostTools) {
        CCmdTarget::OnCommand(t.command, [this, host, t] {
            IAppServices* h = host();
            if (!h)
                return;
            if (IsCurrent(h, t.tool)) {
                h->SetCurrentTool("Hand", 1);
                return;
            }
            if (t.check != kNoCheck && !CheckDocPermission(m_doc, DocPermission(t.check - 1), this))
                return;
            h->SetCurrentTool(t.tool, t.flag);
            if (t.mode >= 0 && IsCurrent(h, "EditPara"))
                h->GetCurrentTool()->SetMode(t.mode);
        });
        OnUpdateCommandUI(t.command, [host, t](CCmdUI* ui) {
            IAppServices* h = host();
            ui->Enable(h && h->FindToolByName(t.tool));
            if (t.command != 12783 && t.command != 12797 && t.command != 12798)
                ui->SetCheck(IsCurrent(h, t.tool) ? 1 : 0);
        });
    }
    CCmdTarget::OnCommand(cmd::kHandTool, [host] {
        if (IAppServices* h = host()) {
            h->SetCurrentTool("Hand", 1);
            SwitchTranslationModeOff(h);
        }
    });
    CCmdTarget::OnCommand(cmd::kSelectTextTool, [host] {
        IAppServices* h = host();
        if (!h)
            return;
        if (IsCurrent(h, "SelectText")) {
            h->SetCurrentTool("Hand", 1);
            return;
        }
        if (h->SetCurrentTool("SelectText", 1))
            SwitchTranslationModeOff(h);
    });
    OnUpdateCommandUI(cmd::kHandTool, [host](CCmdUI* ui) { ui->SetCheck(IsCurrent(host(), "Hand") ? 1 : 0); });
    OnUpdateCommandUI(cmd::kSelectTextTool, [host](CCmdUI* ui) {
        IAppServices* h = host();
        ui->Enable(h && h->FindToolByName("SelectText"));
        ui->SetCheck(IsCurrent(h, "SelectText") && !(h->GetModeFlags() & 1) ? 1 : 0);
    });
    for (UINT id : kNotBuilt)
        OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
    InstallPageDesignCommands();

    // The fit commands of menu 346 under the page view's ids.
    const std::pair<UINT, UINT> fits[] = {{cmd::kMenuActualSize, cmd::kActualSize},
                                          {cmd::kMenuFitPage, cmd::kFitPage},
                                          {cmd::kMenuFitWidth, cmd::kFitWidth},
                                          {cmd::kMenuFitVisible, cmd::kFitVisible}};
    for (const auto& [from, to] : fits) {
        const UINT target = to;
        CCmdTarget::OnCommand(from, [this, target] {
            if (CBrxEdt_PDFView* view = GetPDFView(); view && m_pShowView && m_pShowView->isVisible())
                SendCommand(view, target);
        });
    }
    // The tool pane's search box: its search runs in the navigation panel; here the page
    // highlights of an earlier search go.
    CCmdTarget::OnCommand(cmd::kSearchBox, [this] {
        if (CBrxEdt_PDFView* view = GetPDFView()) {
            view->ClearHighlights();
            view->Invalidate();
        }
    });
    CCmdTarget::OnCommand(cmd::kSearchClear, [this] { ResetTransientState(); });
}
