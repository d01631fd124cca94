/*
 * Hands the page view's clipboard commands for a selected image or path to the pageobj functions.
 * ObjectOf first turns the entry into its engine object, and an entry of another kind makes the
 * command answer 0. Copy and Cut take the page from the entry, while Paste goes to the document's
 * current page.
 */
#include "edit/PageObjSelectionHandler.h"

#include "app/interfaces/IDocServices.h"
#include "document/EngineHandles.h"
#include "edit/PageObjActions.h"
#include "edit/PageObjSelItem.h"
#include "engine/EngineXml.h"

namespace {

IPdfEnginePageObject* ObjectOf(ISelItem* entry)
{
    // GetObject returns a bare void*, so the owner name must be checked before this cast.
    return CPageObjSelItem::IsPageObjEntry(entry) ? static_cast<IPdfEnginePageObject*>(entry->GetObject()) : nullptr;
}

} // namespace

int CPageObjSelectionHandler::CanCopy(IDocServices* doc, ISelItem* entry)
{
    IPdfEnginePageObject* o = ObjectOf(entry);
    return o && EngineRef<IPdfEngineXmlElement>(o->ToXml()) ? 1 : 0;
}

int CPageObjSelectionHandler::Copy(IDocServices* doc, ISelItem* entry)
{
    IPdfEnginePageObject* o = ObjectOf(entry);
    return o && pageobj::Copy(entry->GetPage(), o) ? 1 : 0;
}

int CPageObjSelectionHandler::CanCut(IDocServices* doc, ISelItem* entry)
{
    IPdfEnginePageObject* o = ObjectOf(entry);
    // An excluded object can still be copied, but not cut.
    return o && !o->IsExcluded() && CanCopy(doc, entry) ? 1 : 0;
}

int CPageObjSelectionHandler::Cut(IDocServices* doc, ISelItem* entry)
{
    IPdfEnginePageObject* o = ObjectOf(entry);
    return o && pageobj::Cut(entry->GetPage(), o) ? 1 : 0;
}

int CPageObjSelectionHandler::CanPaste(IDocServices* doc) { return pageobj::CanPaste() ? 1 : 0; }

int CPageObjSelectionHandler::Paste(IDocServices* doc)
{
    int index = -1;
    CBrxEdtPage* page = doc ? doc->GetCurrentPage(&index) : nullptr;
    return page && pageobj::Paste(page) ? 1 : 0;
}
