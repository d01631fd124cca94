/*
 * Takes back and repeats additions, deletions, changes in place and reorderings of page objects.
 * Each step looks up the page by its handle and the object by its id, and does nothing when what
 * it needs is not found. Steps that succeed end in Finish, which updates the selection, marks the
 * document modified and refreshes the page.
 */
#include "edit/PageObjUndo.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PageRefresh.h"
#include "edit/PageObjSelItem.h"

// The index read here is where Reinsert puts the object and where an order undo moves it back to,
// so a delete or order item must be made before the page changes.
CPageObjAddUndo::CPageObjAddUndo(IDocServices* doc, CBrxEdtPage* page, IPdfEnginePageObject* object)
    : m_doc(doc), m_page(page && page->GetEnginePage() ? page->GetEnginePage()->GetHandle() : nullptr),
      m_id(object ? object->GetId() : 0),
      m_index(page && page->GetEnginePage() ? page->GetEnginePage()->GetObjectIndex(object) : -1),
      m_before(object ? object->Clone() : nullptr)
{
}

// A modify item without this clone has nothing to redo: Take returns on a null state.
void CPageObjAddUndo::CaptureAfter(IPdfEnginePageObject* object) { m_after.reset(object ? object->Clone() : nullptr); }

CBrxEdtPage* CPageObjAddUndo::FindPage() const
{
    CBrxEdtPage* page = m_doc && m_page ? m_doc->FindPageByEnginePage(m_page) : nullptr;
    return page && page->GetEnginePage() ? page : nullptr;
}

IPdfEnginePageObject* CPageObjAddUndo::LiveObject() const
{
    CBrxEdtPage* page = FindPage();
    return page ? page->GetEnginePage()->GetObjectById(m_id) : nullptr;
}

void CPageObjAddUndo::Finish(CBrxEdtPage* page, IPdfEnginePageObject* select, bool clearSelection)
{
    if (clearSelection)
        m_doc->ClearSelection();
    if (select) {
        CPageObjSelItem entry(select, page);
        m_doc->AddToSelection(&entry);
    }
    m_doc->SetModified(1);
    RefreshChangedPage(page);
}

void CPageObjAddUndo::RemoveLive()
{
    CBrxEdtPage* page = FindPage();
    IPdfEnginePageObject* live = LiveObject();
    if (!page || !live)
        return;
    // The selection entry holds a bare pointer to the object, so it goes before the object does.
    for (int i = 0; i < m_doc->GetSelectionCount(); ++i)
        if (ISelItem* item = m_doc->GetSelectionItem(i); item && item->GetObject() == live) {
            m_doc->RemoveFromSelection(item);
            break;
        }
    page->GetEnginePage()->RemoveObject(live);
    page->SetHotPageObject(nullptr);
    Finish(page, nullptr, false);
}

void CPageObjAddUndo::Reinsert()
{
    CBrxEdtPage* page = FindPage();
    // An object still on the page is not inserted a second time.
    if (!page || !m_before || LiveObject())
        return;
    IPdfEnginePageObject* placed = page->GetEnginePage()->InsertObject(m_index, m_before.get());
    if (!placed)
        return;
    // The next RemoveLive looks for the object by this id, so it must be that of the object just
    // placed.
    m_id = placed->GetId();
    Finish(page, placed, true);
}

void CPageObjModifyUndo::Take(const IPdfEnginePageObject* state)
{
    CBrxEdtPage* page = FindPage();
    IPdfEnginePageObject* live = LiveObject();
    if (!page || !live || !state)
        return;
    if (!live->CopyFrom(state))
        return;
    Finish(page, live, false);
}

void CPageObjOrderUndo::Undo()
{
    CBrxEdtPage* page = FindPage();
    IPdfEnginePageObject* live = LiveObject();
    // For an object sent to the back from index 5, this moves it to 5 again.
    if (!page || !live || !page->GetEnginePage()->MoveObjectTo(live, m_index))
        return;
    Finish(page, live, false);
}

void CPageObjOrderUndo::Redo()
{
    CBrxEdtPage* page = FindPage();
    IPdfEnginePageObject* live = LiveObject();
    if (!page || !live)
        return;
    IPdfEnginePage* engine = page->GetEnginePage();
    // Redo repeats the command itself, so no target index needs to be kept.
    if (!(m_mode == 1 ? engine->SendObjectToBack(live) : engine->BringObjectToTop(live)))
        return;
    Finish(page, live, false);
}
