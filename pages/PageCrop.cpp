/*
 * Reads a page's present crop as four margins and turns margins back into crop boxes for a list of
 * pages. MarginsFit decides whether margins are usable; InsetBox answers with an empty box when
 * they are not, and CropPages takes that as the sign to skip the page. CropPages gathers the
 * changed pages into one undo item, kept in step with the page-box notices and the engine calls.
 */
#include "pages/PageCrop.h"

#include "app/interfaces/BrxEdtPage.h"
#include "document/DocAppLink.h"
#include "document/DocNotify.h"
#include "document/PageUndoItems.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"

#include <cmath>
#include <memory>

namespace {

constexpr float kMinRemaining = 1.0f; // points

PdfRectF MediaBoxOf(IPdfEngineDocument* engine, int index)
{
    const EngineRef<IPdfEnginePage> page(engine->GetPage(index));
    return page ? page->GetMediaBox() : PdfRectF{};
}

bool Finite(const CropMargins& m)
{
    return std::isfinite(m.left) && std::isfinite(m.right) && std::isfinite(m.top) && std::isfinite(m.bottom);
}

} // namespace

CropMargins MarginsOfPage(IPdfEnginePage* page)
{
    CropMargins m;
    if (!page)
        return m;
    const PdfRectF media = page->GetMediaBox();
    const PdfRectF crop = page->GetCropBox();
    if (crop.Width() == 0 || crop.Height() == 0)
        return m;
    // Page y grows upward, so the top margin is media top minus crop top: 792 - 756 gives 36.
    // InsetBox does the reverse.
    m.top = media.top - crop.top;
    m.bottom = crop.bottom - media.bottom;
    m.left = crop.left - media.left;
    m.right = media.right - crop.right;
    return m;
}

bool MarginsFit(const PdfRectF& media, const CropMargins& m)
{
    if (!Finite(m) || m.left < 0 || m.right < 0 || m.top < 0 || m.bottom < 0)
        return false;
    // On a media box 612 wide, left 300 and right 311 leave exactly 1 point and pass; 300 and 312
    // leave 0 and fail.
    return media.Width() - m.left - m.right >= kMinRemaining && media.Height() - m.top - m.bottom >= kMinRemaining;
}

PdfRectF InsetBox(const PdfRectF& media, const CropMargins& m)
{
    if (!MarginsFit(media, m))
        return {};
    return PdfRectF{media.left + m.left, media.bottom + m.bottom, media.right - m.right, media.top - m.top};
}

int CropPages(IDocServices* doc, const PageList& pages, const CropMargins& margins)
{
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine || pages.empty())
        return 0;
    const RecordingsCalledOff off(engine); // the views record again after the change
    EngineRef<IPdfEnginePageOrganizer> organizer(engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    const int count = engine->GetPageCount();
    // One item for all pages: each page is captured just before its change, so a page that is
    // skipped or refused by the engine is not part of the undo.
    auto undo = std::make_unique<CCropPagesUndo>(doc, PageList{});
    int cropped = 0;
    for (int p : pages) {
        if (p < 0 || p >= count)
            continue;
        const PdfRectF media = MediaBoxOf(engine, p);
        const PdfRectF box = InsetBox(media, margins);
        if (box.IsEmpty())
            continue;
        // Read before SetCropBox overwrites it, because the notice below carries both the old and
        // the new box.
        const PdfRectF old = [&] {
            const EngineRef<IPdfEnginePage> page(engine->GetPage(p));
            return page ? page->GetCropBox() : PdfRectF{};
        }();
        undo->CapturePage(p);
        docnotify::BeforeSetPageBoxes(doc, p, &old, &box);
        if (!organizer->SetCropBox(p, box)) {
            undo->DropLastPage();
            continue;
        }
        if (CBrxEdtPage* shown = doc->GetPage(p))
            shown->SetFlags(shown->GetFlags() | kPageFlagCropped);
        ++cropped;
    }
    organizer.reset();
    // With nothing cropped the unique_ptr frees the item, and the document is not marked modified.
    if (!cropped)
        return 0;
    doc->SetModified(1);
    // The after state has to be captured before release() gives the item up; undo is null from
    // then on.
    undo->CaptureAfterPages();
    docnotify::AfterSetPageBoxes(doc, 0, nullptr, nullptr);
    docapp::AddUndoItem(doc->GetUndoManager(), undo.release());
    return cropped;
}
