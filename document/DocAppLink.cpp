/*
 * Carries calls from document code to the application: its hub, its services and the application
 * object. Each function looks its target up at the time of the call and, when there is none, does
 * nothing or returns a fallback, so callers need no check of their own. Drags and keys on a
 * selected item go on to a handler found by the item's names. Undo managers are made here too, so
 * that undo and redo run with recordings called off.
 */
#include "document/DocAppLink.h"

#include "app/AppServicesImpl.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/VorelPDFApp.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "engine/PdfDocument.h"
#include "resources/ResourceIds.h"

namespace docapp {

void NotifyDocumentClosing(IDocServices* doc)
{
    if (CAppServices* hub = GetAppHub())
        hub->NotifyDocumentClosing(doc);
}

void NotifyBeforeSave(IDocServices* doc)
{
    if (CAppServices* hub = GetAppHub())
        hub->NotifyBeforeSave(doc);
}

void NotifyAfterSave(IDocServices* doc)
{
    if (CAppServices* hub = GetAppHub())
        hub->NotifyAfterSave(doc);
}

void NotifyCurrentPageChanged(int page)
{
    if (CAppServices* hub = GetAppHub())
        hub->NotifyCurrentPageChanged(page);
}

// Falls back to a fixed English name when the language table has no text, so the result is never
// empty.
QString UntitledBaseName()
{
    const QString text = LoadLangString(IDS_UNTITLED);
    return text.isEmpty() ? QStringLiteral("Untitled") : text;
}

void AddRecentFile(const QString& path)
{
    if (auto* app = GetVorelApp())
        app->GetRecentFileList().Add(path);
}

void NotifyDocumentOpened(const QString& path)
{
    if (auto* app = GetVorelApp())
        app->OnDocumentOpened(path);
}

namespace {

// Undo and redo change the document on the window thread: its recordings are called off first
// (docs/ARCHITECTURE.md, "Threads and locks").
class CDocUndoManager final : public CUndoManager {
public:
    // The owner is borrowed and asked for its document at each undo or redo, so it must still
    // exist then.
    explicit CDocUndoManager(IDocServices* owner) : CUndoManager(owner), m_owner(owner) {}
    void Undo() override
    {
        // A named local, so it lives until the base class's Undo has returned. A temporary would
        // be gone before the change began.
        RecordingsCalledOff off(m_owner ? m_owner->GetEngineDocument() : nullptr);
        CUndoManager::Undo();
    }
    void Redo() override
    {
        RecordingsCalledOff off(m_owner ? m_owner->GetEngineDocument() : nullptr);
        CUndoManager::Redo();
    }

private:
    IDocServices* m_owner;
};

} // namespace

std::unique_ptr<CUndoManager> NewUndoManager(IDocServices* owner) { return std::make_unique<CDocUndoManager>(owner); }

// Takes the item over in both cases: it goes to the manager, or is released here. Callers should
// not rely on it afterwards.
void AddUndoItem(CUndoManager* manager, IUndoItem* item)
{
    if (manager)
        manager->AddItem(item);
    else if (item)
        item->Release(); // by hand: no undo list takes it
}

void ResolveUndoItems(CUndoManager* manager)
{
    if (manager)
        manager->ResolveItems();
}

namespace {
// The handler of a selected annotation; the page the drag works on is the annotation's own, whichever
// page the pointer is over.
CAnnotHandler* DragHandler(ISelItem* item, CBrxEdtPage** page)
{
    IAppServices* services = GetAppServices();
    // Returning here leaves *page unset, which is why both callers start with a null pointer and
    // use it only when a handler came back.
    if (!services || !item || !item->GetPage())
        return nullptr;
    QString owner;
    item->GetOwnerName(owner);
    *page = item->GetPage();
    return services->FindAnnotHandler(owner, item->GetObject());
}
} // namespace

// The page argument is ignored in favour of the item's own. The handler gets addresses of this
// call's copies of the points, so it must not keep them.
void AnnotUpdateDrag(ISelItem* item, CBrxEdtPage*, int part, CPoint press, CPoint last, CPoint now, int first)
{
    CBrxEdtPage* page = nullptr;
    if (CAnnotHandler* h = DragHandler(item, &page))
        h->UpdateDrag(page, static_cast<IPdfEngineAnnot*>(item->GetObject()), part, &press, &last, &now, first);
}

void AnnotApplyDrag(ISelItem* item, CBrxEdtPage*, int part, CPoint press, CPoint now)
{
    CBrxEdtPage* page = nullptr;
    if (CAnnotHandler* h = DragHandler(item, &page))
        h->ApplyDrag(page, static_cast<IPdfEngineAnnot*>(item->GetObject()), part, &press, &now);
}

// The return value says whether a handler was found; what the handler answered goes into *handled.
// On false *handled is not written, so the caller must set it beforehand.
bool SelectionKey(IDocServices* doc, ISelItem* item, UINT key, UINT flags, bool down, int* handled)
{
    IAppServices* services = GetAppServices();
    if (!services || !item)
        return false;
    QString name;
    item->GetName(name);
    ISelectionHandler* handler = services->FindSelectionHandler(name.toLatin1().constData());
    if (!handler)
        return false;
    *handled = down ? handler->OnKeyDown(doc, item, key, flags) : handler->OnKeyUp(doc, item, key, flags);
    return true;
}

void RegisterDocObserver(IPDFDocObserver* observer)
{
    if (IAppServices* services = GetAppServices())
        services->RegisterDocObserver(observer);
}

void RemoveDocObserver(IPDFDocObserver* observer)
{
    if (CAppServices* hub = GetAppHub())
        hub->RemoveDocObserver(observer);
}

} // namespace docapp
