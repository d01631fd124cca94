#include "docview/ViewAppLink.h"

#include "app/AppServicesImpl.h"
#include "app/ViewHistory.h"
#include "app/VorelPDFApp.h"
#include "docview/PdfView.h"

namespace docapp {

// The current tool paints its feedback over the page (most tools draw nothing).
void DrawCurrentTool(CBrxEdtPage* currentPage, CDC* dc)
{
    IAppServices* host = GetAppServices();
    if (IPDFTool* tool = host ? host->GetCurrentTool() : nullptr)
        tool->Draw(currentPage, dc);
}

namespace {
// The application's history when it keeps one; otherwise the stored history is read and written around each
// use, so a view closed without the full application still reopens where it was left.
CViewHistory* AppHistory()
{
    auto* app = GetVorelApp();
    return app ? &app->GetViewHistory() : nullptr;
}
} // namespace

bool LookupViewHistory(const QString& path, PdfViewPosition* position)
{
    CViewHistory stored;
    CViewHistory* history = AppHistory();
    if (!history) {
        stored.Load();
        history = &stored;
    }
    const ViewHistoryEntry* e = history->Find(path);
    if (!e || e->Page < 0)
        return false;
    position->page = e->Page;
    position->layoutMode = e->ShowMode;
    position->layoutOption = e->Facing;
    position->x = e->PosX;
    position->y = e->PosY;
    position->zoom = e->Scale;
    return true;
}

void StoreViewHistory(const QString& path, const PdfViewPosition& position)
{
    ViewHistoryEntry e;
    e.FilePath = path;
    e.Page = position.page;
    e.ShowMode = position.layoutMode;
    e.Facing = position.layoutOption;
    e.PosX = position.x;
    e.PosY = position.y;
    e.Scale = position.zoom;
    if (CViewHistory* history = AppHistory()) {
        history->Add(e);
        return;
    }
    CViewHistory stored;
    stored.Load();
    stored.Add(e);
    stored.Save();
}

} // namespace docapp
