#pragma once
// Undo items of the page operations. Each keeps what the operation did to the document's objects
// (engine/PdfPageOrganizer.h): undo and redo give back the very pages, annotations and fields, so
// whatever names them finds them again, also after a save. They raise the same observer notices
// as the operation they reverse, so every view follows an undo or redo.

#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "engine/EngineHandles.h"

#include <vector>

// The document's objects before and after one change.
class CDocumentChangeUndo : public IUndoItem {
public:
    explicit CDocumentChangeUndo(IDocServices* doc) : m_doc(doc) {}

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Resolve() override {}

    // Before the change.
    void Begin();
    // After the change.
    void End();

protected:
    // Whether the change was taken whole (a step that was not does nothing, and tells no view).
    bool Taken() const { return m_change != nullptr; }
    // Puts the objects back as before the change, or as after it.
    void Apply(bool after);

    QString m_name;
    IDocServices* m_doc;

private:
    DocumentChangeRef m_change;
};

class CDeletePagesUndo : public CDocumentChangeUndo {
public:
    CDeletePagesUndo(IDocServices* doc, int index, int count) : CDocumentChangeUndo(doc), m_index(index), m_count(count)
    {
    }
    void Undo() override { PutBack(false); }
    void Redo() override { TakeOut(true); }

protected:
    // The pages come back, or leave, as the objects stood before the change or after it.
    void PutBack(bool after);
    void TakeOut(bool after);

    int m_index;
    int m_count;
};

class CInsertPagesUndo : public CDeletePagesUndo {
public:
    using CDeletePagesUndo::CDeletePagesUndo;
    void Undo() override { TakeOut(false); }
    void Redo() override { PutBack(true); }
};

class CReplacePagesUndo : public CDeletePagesUndo {
public:
    using CDeletePagesUndo::CDeletePagesUndo;
    void Undo() override { Swap(false); }
    void Redo() override { Swap(true); }

private:
    void Swap(bool after);
};

// A move of a list of pages in front of a destination. The list is kept whole, so moves of scattered pages and
// moves backwards are reversed exactly.
class CMovePagesUndo : public IUndoItem {
public:
    CMovePagesUndo(IDocServices* doc, int destination, PageList pages);
    void Release() override { delete this; }
    QString GetName() const override { return {}; }
    void Undo() override;
    void Redo() override;
    void Resolve() override {}

    // Where the moved pages stand after the move: one block, in list order, starting here.
    int BlockStart() const;

private:
    IDocServices* m_doc;
    int m_destination;
    PageList m_pages;
};

// Changes to the boxes (or the look) of a list of pages, undone and redone in place.
class CCropPagesUndo : public CDocumentChangeUndo {
public:
    CCropPagesUndo(IDocServices* doc, PageList pages) : CDocumentChangeUndo(doc), m_pages(std::move(pages)) {}
    void Undo() override { Restore(false); }
    void Redo() override { Restore(true); }
    // Adds one page to the list, just before its change (the first takes the document as it is).
    void CapturePage(int page);
    // Forgets the page captured last (it did not change after all).
    void DropLastPage();
    // After the last change.
    void CaptureAfterPages();
    const PageList& Pages() const { return m_pages; }

protected:
    // The notices around a restore: before each page, and once after all.
    virtual void BeforeRestorePage(int page);
    virtual void AfterRestore();

private:
    void Restore(bool after);
    PageList m_pages;
    bool m_begun = false;
};

// Marks stamped on or removed from pages: the pages' looks before and after, restored page by
// page; views and page listeners hear of the pages as stamped pages.
class CStampPagesUndo : public CCropPagesUndo {
public:
    CStampPagesUndo(IDocServices* doc, const QString& name) : CCropPagesUndo(doc, {}) { m_name = name; }

protected:
    void BeforeRestorePage(int page) override {}
    // The page views reload (as after a change of page boxes) and page listeners hear of the pages.
    void AfterRestore() override;
};

class CPagePropertyUndo : public IUndoItem {
public:
    CPagePropertyUndo(IDocServices* doc, int page, int newRotation)
        : m_newRotation(newRotation), m_page(page), m_doc(doc)
    {
    }
    void SetOldRotation(int rotation) { m_oldRotation = rotation; }

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override { Apply(m_oldRotation); }
    void Redo() override { Apply(m_newRotation); }
    void Resolve() override {}

private:
    void Apply(int rotation);
    int m_newRotation;
    int m_oldRotation = 0;
    QString m_name;
    int m_page;
    IDocServices* m_doc;
};
