#pragma once
// The bookmark edits of the bookmarks pane, by bookmark id (the dictionary's object number) so
// that nothing holds a bookmark across a reload. Each change goes into the document's outline,
// marks the document modified and is one undo step; `changed` runs after every change, undo and
// redo so the tree can be rebuilt.

#include "engine/EngineHandles.h"
#include "engine/PdfAnnot.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IDocServices;
class IPdfEngineDocument;
class IPdfEngineOutline;
class IPdfEngineBookmark;

class CBookmarkEditor {
public:
    explicit CBookmarkEditor(IDocServices* doc);
    ~CBookmarkEditor();
    CBookmarkEditor(const CBookmarkEditor&) = delete;
    CBookmarkEditor& operator=(const CBookmarkEditor&) = delete;

    // Reads the outline again (after a load or reload); keeps no bookmark of the old one.
    void Reload();
    IPdfEngineOutline* Outline() const { return m_outline.get(); }
    // The document the outline belongs to (null without one); its recordings are called off around
    // every change the editor makes.
    IPdfEngineDocument* EngineDocument() const;
    IPdfEngineBookmark* Find(int id) const;
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

    // A new bookmark under `parentId` (0: top level) after `previousId` (0: at the end), going to
    // `dest` when it names a page. The new id, or 0.
    int Add(const QString& title, int parentId, int previousId, const PdfDestination* dest);
    int Rename(int id, const QString& title);
    int Delete(int id);
    // Places the bookmark after `previousId` under `parentId`; refused into its own subtree.
    int Move(int id, int parentId, int previousId);
    int SetDestination(int id, const PdfDestination& dest);

    // Used by the undo items: puts the bookmark under the parent before `nextId` (0: at the end).
    int PlaceBefore(int id, int parentId, int nextId);
    void Changed(bool modified);

    // A bookmark and its children as data.
    struct Snapshot {
        QString title;
        bool hasDest = false;
        PdfDestination dest;
        std::vector<Snapshot> children;
    };
    Snapshot Take(IPdfEngineBookmark* b) const;
    // Makes the bookmarks of a snapshot again under `parentId` before `nextId`; the new id, or 0.
    int Restore(const Snapshot& s, int parentId, int nextId);

private:
    struct Place {
        int parent = 0, next = 0;
    };
    Place PlaceOf(IPdfEngineBookmark* b) const;
    void Record(class CBookmarkUndo* item);

    IDocServices* m_doc;
    EngineRef<IPdfEngineOutline> m_outline;
    std::function<void()> m_changed;
    std::shared_ptr<CBookmarkEditor*> m_self; // undo items reach the editor while it lives
    friend class CBookmarkUndo;
};
