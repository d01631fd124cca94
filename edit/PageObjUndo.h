#pragma once
// Undo items of page objects (images and paths). An item names its page by the engine page's
// handle and the object by its id, and keeps engine clones: nothing points into a page's object
// list, so the items survive regeneration, saving and the re-binding of the document to the saved
// file.

#include "app/UndoManager.h"
#include "document/EngineHandles.h"
#include "engine/PdfPageObject.h"

class IDocServices;
class CBrxEdtPage;

class CPageObjAddUndo : public IUndoItem {
public:
    // `object` is on `page` now; its clone is the item's before-state.
    CPageObjAddUndo(IDocServices* doc, CBrxEdtPage* page, IPdfEnginePageObject* object);

    void Release() override { delete this; }
    QString GetName() const override { return QString(); }
    void Undo() override { RemoveLive(); }
    void Redo() override { Reinsert(); }
    void Resolve() override {}

    // Takes a clone of the object as it is now as the after-state.
    void CaptureAfter(IPdfEnginePageObject* object);

protected:
    // The page and its engine page; null when the page is gone.
    CBrxEdtPage* FindPage() const;
    IPdfEnginePageObject* LiveObject() const;
    void RemoveLive();
    void Reinsert();
    // Regenerates the page, repaints it and selects `object` (when given).
    void Finish(CBrxEdtPage* page, IPdfEnginePageObject* select, bool clearSelection);

    IDocServices* m_doc;
    PdfPageHandle m_page;
    unsigned m_id;
    int m_index;
    EngineRef<IPdfEnginePageObject> m_before;
    EngineRef<IPdfEnginePageObject> m_after;
};

class CPageObjDeleteUndo : public CPageObjAddUndo {
public:
    using CPageObjAddUndo::CPageObjAddUndo;
    void Undo() override { Reinsert(); }
    void Redo() override { RemoveLive(); }
};

// A change in place (move, resize, rotate, crop, replace): the object takes back a state.
class CPageObjModifyUndo : public CPageObjAddUndo {
public:
    using CPageObjAddUndo::CPageObjAddUndo;
    void Undo() override { Take(m_before.get()); }
    void Redo() override { Take(m_after.get()); }

private:
    void Take(const IPdfEnginePageObject* state);
};

// Bring to top (mode 2) or send to back (mode 1).
class CPageObjOrderUndo : public CPageObjAddUndo {
public:
    CPageObjOrderUndo(IDocServices* doc, CBrxEdtPage* page, IPdfEnginePageObject* object, int mode)
        : CPageObjAddUndo(doc, page, object), m_mode(mode)
    {
    }
    void Undo() override;
    void Redo() override;

private:
    int m_mode;
};
