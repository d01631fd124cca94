#pragma once
// What the document and its views use of the application framework, gathered in one place.

#include "app/interfaces/IDocServices.h"
#include "platform/WinTypes.h"

#include <QString>

#include <memory>

class CUndoManager;
class IUndoItem;
class ISelItem;
class CBrxEdtPage;
class IPDFDocObserver;

namespace docapp {

void NotifyDocumentClosing(IDocServices* doc);
void NotifyBeforeSave(IDocServices* doc);
void NotifyAfterSave(IDocServices* doc);
void NotifyCurrentPageChanged(int page);

// Text 33912 ("Untitled").
QString UntitledBaseName();
void AddRecentFile(const QString& path);
// After a successful load of a file (not after a save).
void NotifyDocumentOpened(const QString& path);

std::unique_ptr<CUndoManager> NewUndoManager(IDocServices* owner);
void AddUndoItem(CUndoManager* manager, IUndoItem* item);
void ResolveUndoItems(CUndoManager* manager);

// Annotation drags and keys on the selection, through the handlers registered by the annotation module.
void AnnotUpdateDrag(ISelItem* item, CBrxEdtPage* page, int part, CPoint press, CPoint last, CPoint now, int first);
void AnnotApplyDrag(ISelItem* item, CBrxEdtPage* page, int part, CPoint press, CPoint now);
// true when a selection handler of the entry's name took the key; its answer goes to handled.
bool SelectionKey(IDocServices* doc, ISelItem* item, UINT key, UINT flags, bool down, int* handled);

void RegisterDocObserver(IPDFDocObserver* observer);
void RemoveDocObserver(IPDFDocObserver* observer);
} // namespace docapp
