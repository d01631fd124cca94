#pragma once
// The document's bookmarks (outline): the tree as read by IPdfEngineDocument::GetOutline, kept in
// step with the file by the editing calls below. Edits go straight into the document (it becomes
// dirty); a bookmark taken out with Delete keeps its dictionary and subtree, so MoveBefore can put
// it back as it was.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"

#include <QString>

class IPdfEngineBookmark {
public:
    // The title as shown (may be empty).
    virtual QString GetTitle() const = 0;
    // 1 with the 0-based page the bookmark goes to; 0 (page -1) when it goes to no page of this
    // document (a web address, a missing or broken destination).
    virtual int GetDestPage(int* page) const = 0;
    // The explicit destination (page, left, top, zoom in page points) when it is an XYZ one; 0 else.
    virtual int GetDestination(PdfDestination* dest) const = 0;
    // Nonzero on success. SetDestination writes [page /XYZ left top zoom] and drops any action;
    // a page outside the document is refused.
    virtual int SetTitle(const QString& title) = 0;
    virtual int SetDestination(const PdfDestination& dest, IPdfEngineDocument* doc) = 0;
    // The object number of the bookmark's dictionary: stable while the document stays open.
    virtual int GetId() const = 0;
    // Bookmarks are owned by their outline; Release does nothing.
    virtual void Release() {}

protected:
    virtual ~IPdfEngineBookmark() = default;
};

class IPdfEngineOutline {
public:
    virtual void Release() = 0;
    // The first child of `parent`; a null parent gives the first top-level bookmark. Null when none.
    virtual IPdfEngineBookmark* GetFirstChild(IPdfEngineBookmark* parent) const = 0;
    // The bookmark after `item` under the same parent, or null.
    virtual IPdfEngineBookmark* GetNextSibling(IPdfEngineBookmark* item) const = 0;
    // The parent bookmark, null for a top-level (or taken out) one.
    virtual IPdfEngineBookmark* GetParent(IPdfEngineBookmark* item) const = 0;
    // The bookmark (in the tree or taken out) whose dictionary has this object number, or null.
    virtual IPdfEngineBookmark* FindById(int id) const = 0;

    // A new bookmark under `parent` (null: top level) right after `previous` (null: at the end).
    // Null when the previous one is not a child of that parent or the document refuses.
    virtual IPdfEngineBookmark* Insert(const QString& title, IPdfEngineBookmark* parent,
                                       IPdfEngineBookmark* previous) = 0;
    // Takes the bookmark with its subtree out of the tree; it stays known to FindById.
    virtual int Delete(IPdfEngineBookmark* item) = 0;
    // Moves the bookmark (with its subtree, its own dictionary kept) under `parent` right after
    // `previous` (null: at the end). Refused (0) into its own subtree.
    virtual int Move(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* previous) = 0;
    // As Move, placing it right before `next` (null: at the end); also puts back a deleted one.
    virtual int MoveBefore(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* next) = 0;

protected:
    virtual ~IPdfEngineOutline() = default;
};
