#pragma once
// Undo items of the page operations. They keep whole-page copies made by the engine and raise the same observer
// notices as the operation they reverse, so every view follows an undo or redo.

#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "engine/EngineHandles.h"

#include <vector>

class CDeletePagesUndo : public IUndoItem {
public:
    CDeletePagesUndo(IDocServices* doc, int index, int count) : m_index(index), m_count(count), m_doc(doc) {}

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override { ReinsertPages(); }
    void Redo() override { RemovePages(); }
    void Resolve() override {}

    // Copies the pages [index, index + count) as they are now.
    virtual void CapturePages();

protected:
    // Puts the captured pages back at index (blank stand-ins first, then the copies written into them).
    void ReinsertPages();
    void RemovePages();
    // Writes clones into the pages [index, index + clones) and lists the pages written.
    PageList WriteBack(const std::vector<PageCloneRef>& clones);
    static void CaptureRange(IPdfEngineDocument* doc, int index, int count, std::vector<PageCloneRef>* out);

    QString m_name;
    int m_index;
    int m_count;
    IDocServices* m_doc;
    std::vector<PageCloneRef> m_clones;
};

class CInsertPagesUndo : public CDeletePagesUndo {
public:
    using CDeletePagesUndo::CDeletePagesUndo;
    void Undo() override { RemovePages(); }
    void Redo() override { ReinsertPages(); }
};

class CReplacePagesUndo : public CDeletePagesUndo {
public:
    using CDeletePagesUndo::CDeletePagesUndo;
    void Undo() override;
    void Redo() override;
    void CaptureNewPages();

private:
    std::vector<PageCloneRef> m_newClones;
};

// A move of a list of pages in front of a destination. The list is kept whole, so moves of scattered pages and
// moves backwards are reversed exactly.
class CMovePagesUndo : public CDeletePagesUndo {
public:
    CMovePagesUndo(IDocServices* doc, int destination, PageList pages);
    void Undo() override;
    void Redo() override;
    void CapturePages() override {}

    // Where the moved pages stand after the move: one block, in list order, starting here.
    int BlockStart() const;

private:
    int m_destination;
    PageList m_pages;
};

class CCropPagesUndo : public CDeletePagesUndo {
public:
    CCropPagesUndo(IDocServices* doc, PageList pages) : CDeletePagesUndo(doc, -1, 0), m_pages(std::move(pages)) {}
    void Undo() override { Restore(m_clones); }
    void Redo() override { Restore(m_afterClones); }
    // Before the first change: the pages of the list as they are.
    void CapturePages() override;
    // Adds one page to the list, as it is before its change.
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
    void Restore(const std::vector<PageCloneRef>& clones);
    PageList m_pages;
    std::vector<PageCloneRef> m_afterClones;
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
