/*
 * Carries out bookmark edits on the engine's outline and pairs each successful one with an undo
 * item. An edit calls the recordings off, looks its bookmarks up by id, notes the old state,
 * changes the outline and hands a filled item to Record, which ends in the changed callback. The
 * item keeps ids and values instead of engine pointers and replays through the editor's unrecorded
 * helpers, so undo and redo add no steps of their own. It reaches the editor through a shared slot
 * that the destructor empties.
 */
#include "navpanes/bookmarks/BookmarkEditor.h"

#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfOutline.h"

#include <QCoreApplication>

// One bookmark change, undone and redone through the editor that made it (nothing once the pane
// is gone).
class CBookmarkUndo : public IUndoItem {
public:
    // The values index the names array in GetName, so a new kind needs its name at the same
    // position; kMove is 2 and picks "Move Bookmark".
    enum Kind { kAdd, kDelete, kMove, kRename, kDestination };
    CBookmarkUndo(Kind kind, std::weak_ptr<CBookmarkEditor*> editor, int id)
        : m_kind(kind), m_editor(std::move(editor)), m_id(id)
    {
    }
    // Items are made with new and free themselves here, so whoever holds one must not touch it
    // after Release.
    void Release() override { delete this; }
    QString GetName() const override
    {
        static const char* names[] = {"Add Bookmark", "Delete Bookmark", "Move Bookmark", "Rename Bookmark",
                                      "Set Destination"};
        return QCoreApplication::translate("Bookmarks", names[m_kind]);
    }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

    // Ids, with 0 for the top level as parent and 0 for no following sibling. An edit fills just
    // the fields that its kind reads in Apply.
    int parentBefore = 0, nextBefore = 0, parentAfter = 0, nextAfter = 0;
    QString titleBefore, titleAfter;
    PdfDestination destBefore, destAfter;
    bool hadDest = false;
    // A deleted bookmark with its children as they were: a save drops the deleted dictionaries,
    // so undo after a save makes them again from this.
    CBookmarkEditor::Snapshot deleted;

private:
    void Apply(bool undo)
    {
        auto editor = m_editor.lock();
        // The lock fails once the slot is freed; the second test catches a slot that is still held
        // after the editor emptied it.
        if (!editor || !*editor)
            return;
        CBookmarkEditor* e = *editor;
        const RecordingsCalledOff off(e->EngineDocument()); // the views record again after the change
        IPdfEngineBookmark* b = e->Find(m_id);
        IPdfEngineOutline* o = e->Outline();
        if (!b && o && m_kind == kDelete && undo) {
            // Gone with a save: made again where it was; redo deletes the new one.
            if (const int id = e->Restore(deleted, parentBefore, nextBefore)) {
                m_id = id;
                e->Changed(true);
            }
            return;
        }
        if (!b || !o)
            return;
        switch (m_kind) {
        case kAdd:
            undo ? o->Delete(b) : e->PlaceBefore(m_id, parentAfter, nextAfter);
            break;
        case kDelete:
            undo ? e->PlaceBefore(m_id, parentBefore, nextBefore) : o->Delete(b);
            break;
        case kMove:
            undo ? e->PlaceBefore(m_id, parentBefore, nextBefore) : e->PlaceBefore(m_id, parentAfter, nextAfter);
            break;
        case kRename:
            b->SetTitle(undo ? titleBefore : titleAfter);
            break;
        case kDestination:
            if (!undo || hadDest)
                b->SetDestination(undo ? destBefore : destAfter, nullptr);
            break;
        }
        e->Changed(true);
    }

    Kind m_kind;
    std::weak_ptr<CBookmarkEditor*> m_editor;
    int m_id;
};

CBookmarkEditor::CBookmarkEditor(IDocServices* doc) : m_doc(doc), m_self(std::make_shared<CBookmarkEditor*>(this))
{
    Reload();
}

CBookmarkEditor::~CBookmarkEditor() { *m_self = nullptr; }

IPdfEngineDocument* CBookmarkEditor::EngineDocument() const { return m_doc ? m_doc->GetEngineDocument() : nullptr; }

void CBookmarkEditor::Reload()
{
    IPdfEngineDocument* engine = EngineDocument();
    m_outline.reset(engine ? engine->GetOutline() : nullptr);
}

// Id 0 stands for no bookmark and gives null without asking the engine, which lets callers pass
// Find(0) on as the top level or no neighbour.
IPdfEngineBookmark* CBookmarkEditor::Find(int id) const { return m_outline && id ? m_outline->FindById(id) : nullptr; }

// Describes a position by the parent and the following sibling: under parent 3 with children 5, 7,
// 9, bookmark 7 gives {3, 9} and bookmark 9 gives {3, 0}. Needs an outline, which a bookmark from
// Find implies.
CBookmarkEditor::Place CBookmarkEditor::PlaceOf(IPdfEngineBookmark* b) const
{
    Place p;
    if (IPdfEngineBookmark* parent = m_outline->GetParent(b))
        p.parent = parent->GetId();
    if (IPdfEngineBookmark* next = m_outline->GetNextSibling(b))
        p.next = next->GetId();
    return p;
}

void CBookmarkEditor::Changed(bool modified)
{
    if (modified && m_doc)
        m_doc->SetModified(1);
    if (m_changed)
        m_changed();
}

// Takes the item over, so its fields must be complete before the call. The callback runs last,
// when the step is already on the undo list.
void CBookmarkEditor::Record(CBookmarkUndo* item)
{
    if (CUndoManager* undo = m_doc ? m_doc->GetUndoManager() : nullptr)
        undo->AddItem(item);
    else
        item->Release(); // by hand: no undo list takes it
    Changed(true);
}

int CBookmarkEditor::Add(const QString& title, int parentId, int previousId, const PdfDestination* dest)
{
    const RecordingsCalledOff off(EngineDocument());
    // An id that is given but not found refuses the add; Find alone would return null for it and
    // the bookmark would land at the top level or the end.
    if (!m_outline || (parentId && !Find(parentId)) || (previousId && !Find(previousId)))
        return 0;
    IPdfEngineBookmark* b = m_outline->Insert(title, Find(parentId), Find(previousId));
    if (!b)
        return 0;
    if (dest && dest->page >= 0)
        b->SetDestination(*dest, m_doc->GetEngineDocument());
    auto* item = new CBookmarkUndo(CBookmarkUndo::kAdd, m_self, b->GetId());
    // The place is read back after the insert, since redo needs the following sibling while the
    // caller named the previous one.
    const Place p = PlaceOf(b);
    item->parentAfter = p.parent;
    item->nextAfter = p.next;
    Record(item);
    return b->GetId();
}

int CBookmarkEditor::Rename(int id, const QString& title)
{
    const RecordingsCalledOff off(EngineDocument());
    IPdfEngineBookmark* b = Find(id);
    if (!b || title.isEmpty() || title == b->GetTitle())
        return 0;
    const QString before = b->GetTitle();
    if (!b->SetTitle(title))
        return 0;
    auto* item = new CBookmarkUndo(CBookmarkUndo::kRename, m_self, id);
    item->titleBefore = before;
    item->titleAfter = title;
    Record(item);
    return 1;
}

int CBookmarkEditor::Delete(int id)
{
    const RecordingsCalledOff off(EngineDocument());
    IPdfEngineBookmark* b = Find(id);
    if (!b)
        return 0;
    // Place and snapshot describe the bookmark while it is still linked, so both are taken before
    // Delete.
    const Place p = PlaceOf(b);
    const Snapshot snapshot = Take(b);
    if (!m_outline->Delete(b))
        return 0;
    auto* item = new CBookmarkUndo(CBookmarkUndo::kDelete, m_self, id);
    item->parentBefore = p.parent;
    item->nextBefore = p.next;
    item->deleted = snapshot;
    Record(item);
    return 1;
}

CBookmarkEditor::Snapshot CBookmarkEditor::Take(IPdfEngineBookmark* b) const
{
    Snapshot s;
    s.title = b->GetTitle();
    s.hasDest = b->GetDestination(&s.dest) != 0;
    for (IPdfEngineBookmark* c = m_outline->GetFirstChild(b); c; c = m_outline->GetNextSibling(c))
        s.children.push_back(Take(c));
    return s;
}

int CBookmarkEditor::Restore(const Snapshot& s, int parentId, int nextId)
{
    if (!m_outline || (parentId && !Find(parentId)))
        return 0;
    // Inserted at the end of the parent first, then moved before nextId if that bookmark still
    // exists; otherwise it stays last. The children follow with nextId 0, each appended behind the
    // one before, which keeps their order.
    IPdfEngineBookmark* b = m_outline->Insert(s.title, Find(parentId), nullptr);
    if (!b)
        return 0;
    const int id = b->GetId();
    if (nextId && Find(nextId))
        PlaceBefore(id, parentId, nextId);
    if (s.hasDest)
        b->SetDestination(s.dest, m_doc ? m_doc->GetEngineDocument() : nullptr);
    for (const Snapshot& child : s.children)
        Restore(child, id, 0);
    return id;
}

int CBookmarkEditor::Move(int id, int parentId, int previousId)
{
    const RecordingsCalledOff off(EngineDocument());
    IPdfEngineBookmark* b = Find(id);
    if (!b || id == previousId || (parentId && !Find(parentId)) || (previousId && !Find(previousId)))
        return 0;
    const Place before = PlaceOf(b);
    if (!m_outline->Move(b, Find(parentId), Find(previousId)))
        return 0;
    auto* item = new CBookmarkUndo(CBookmarkUndo::kMove, m_self, id);
    item->parentBefore = before.parent;
    item->nextBefore = before.next;
    // Read again after the move, because redo places by following sibling: moving 5 behind 7 in 5,
    // 7, 9 notes next 7 before and 9 after.
    const Place after = PlaceOf(b);
    item->parentAfter = after.parent;
    item->nextAfter = after.next;
    Record(item);
    return 1;
}

int CBookmarkEditor::SetDestination(int id, const PdfDestination& dest)
{
    const RecordingsCalledOff off(EngineDocument());
    IPdfEngineBookmark* b = Find(id);
    if (!b)
        return 0;
    PdfDestination before;
    const bool had = b->GetDestination(&before);
    if (!b->SetDestination(dest, m_doc->GetEngineDocument()))
        return 0;
    auto* item = new CBookmarkUndo(CBookmarkUndo::kDestination, m_self, id);
    item->destBefore = before;
    item->destAfter = dest;
    // Without an explicit place before, undo has nothing it could write back.
    item->hadDest = had;
    Record(item);
    return 1;
}

// Records nothing and doesn't call Changed; that is left to the caller. A nextId that is no longer
// found counts as 0, so the bookmark goes to the end.
int CBookmarkEditor::PlaceBefore(int id, int parentId, int nextId)
{
    IPdfEngineBookmark* b = Find(id);
    return b && m_outline ? m_outline->MoveBefore(b, Find(parentId), Find(nextId)) : 0;
}
