#pragma once
// Undo items of annotation changes. They hold no engine objects: the page is named by its index
// and its engine page's handle, the annotation by its id, so an item still finds its annotation
// after the page moved, the annotation was removed and put back, or the document was saved and
// re-bound to the written file. An item whose page or annotation is gone changes nothing.
// The add and delete items also keep where the annotation and its pop-up stood in the page's
// list, so that putting them back restores their drawing and tab order.
// A change item keeps the whole annotation before and after the change (every own entry with its
// appearance and box): undo and redo put those back, so that an appearance another program made
// comes back as it was rather than rebuilt from the colour and place alone.

#include "app/UndoManager.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <vector>

class IDocServices;
class CBrxEdtPage;
class IPdfEngineAnnot;
class IPdfEngineAnnotList;

class CAnnotUndoItem : public IUndoItem {
public:
    CAnnotUndoItem(IDocServices* doc, int pageIndex, PdfPageHandle pageHandle, int annotId, int popupId)
        : m_doc(doc), m_pageHandle(pageHandle), m_annotId(annotId), m_popupId(popupId), m_pageIndex(pageIndex)
    {
    }
    void Release() override { delete this; }
    QString GetName() const override { return QString(); }

    // Where the annotation and its pop-up stand in the page's list; -1 where not known.
    void SetListPositions(int annotPos, int popupPos)
    {
        m_annotPos = annotPos;
        m_popupPos = popupPos;
    }
    // The annotation as it stands before the change, and after it (the change's modification
    // date written first).
    void KeepBefore(IPdfEngineAnnot* annot);
    void KeepAfter(IPdfEngineAnnot* annot);

protected:
    ~CAnnotUndoItem() override = default;
    // The page that holds the recorded engine page now; null when it is gone.
    CBrxEdtPage* FindPage() const;
    // The page's list and the annotation by id; null when either is gone.
    IPdfEngineAnnotList* FindList(CBrxEdtPage** page) const;
    IPdfEngineAnnot* FindAnnot(CBrxEdtPage** page) const;
    static void Refresh(CBrxEdtPage* page);
    // Takes the annotation and its pop-up off the page / puts them back where they stood (at the
    // top when that is not known) and selects it.
    void RemoveFromPage();
    void PutBackOnPage();
    // Puts the state kept before (or after) the change back; false when none was kept, and the
    // item then applies its own fields.
    bool PutBack(bool before);
    // Undo (before) or redo of a change: the kept state, or else the item's own way.
    template <class F> void Back(bool before, F&& own)
    {
        if (!PutBack(before))
            own();
    }

    IDocServices* m_doc;
    PdfPageHandle m_pageHandle;
    int m_annotId;
    int m_popupId;
    int m_pageIndex;
    int m_annotPos = -1;
    int m_popupPos = -1;
    EngineRef<IPdfEngineAnnotState> m_before;
    EngineRef<IPdfEngineAnnotState> m_after;
};

// Writes now as the annotation's modification date: every change a user makes moves it.
void StampModified(IPdfEngineAnnot* annot);

// A change that only the kept states undo and redo (a note's text).
class CAnnotChangeUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override { PutBack(true); }
    void Redo() override { PutBack(false); }
};

class CAnnotAddUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override { RemoveFromPage(); }
    void Redo() override { PutBackOnPage(); }
};

class CAnnotDeleteUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { PutBackOnPage(); }
    void Redo() override { RemoveFromPage(); }
};

class CAnnotMoveUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { MoveBy(-dx, -dy); });
    }
    void Redo() override
    {
        Back(false, [&] { MoveBy(dx, dy); });
    }
    float dx = 0;
    float dy = 0;

private:
    void MoveBy(float x, float y);
};

// The geometry of an annotation as the engine's vertex operations read and write it; for ink, the
// points of all strokes one after another with the point count of each stroke, so that strokes
// stay apart.
struct AnnotShape {
    std::vector<PdfPointF> points;
    std::vector<int> strokes; // ink only
    bool IsEmpty() const { return points.empty(); }
};
AnnotShape CaptureAnnotShape(IPdfEngineAnnot* annot);
bool ApplyAnnotShape(IPdfEngineAnnot* annot, const AnnotShape& shape);

class CAnnotReshapeUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { Apply(oldShape); });
    }
    void Redo() override
    {
        Back(false, [&] { Apply(newShape); });
    }
    AnnotShape oldShape;
    AnnotShape newShape;

private:
    void Apply(const AnnotShape& shape);
};

class CAnnotColorUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { Apply(oldColor); });
    }
    void Redo() override
    {
        Back(false, [&] { Apply(newColor); });
    }
    int type = 0;
    COLORREF oldColor = 0;
    COLORREF newColor = 0;

protected:
    virtual void Apply(COLORREF colour);
};

class CAnnotFillColorUndo : public CAnnotColorUndo {
public:
    using CAnnotColorUndo::CAnnotColorUndo;

protected:
    void Apply(COLORREF colour) override;
};

class CAnnotBorderWidthUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { Apply(oldWidth); });
    }
    void Redo() override
    {
        Back(false, [&] { Apply(newWidth); });
    }
    int type = 0;
    int oldWidth = 0;
    int newWidth = 0;

private:
    void Apply(int width);
};

class CAnnotOpacityUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { Apply(oldOpacity); });
    }
    void Redo() override
    {
        Back(false, [&] { Apply(newOpacity); });
    }
    float oldOpacity = 1;
    float newOpacity = 1;

private:
    void Apply(float opacity);
};

class CAnnotLineEndingsUndo : public CAnnotUndoItem {
public:
    using CAnnotUndoItem::CAnnotUndoItem;
    void Undo() override
    {
        Back(true, [&] { Apply(oldStart, oldEnd); });
    }
    void Redo() override
    {
        Back(false, [&] { Apply(newStart, newEnd); });
    }
    int oldStart = 0, oldEnd = 0;
    int newStart = 0, newEnd = 0;

private:
    void Apply(int start, int end);
};

// How an item names an annotation on its page.
struct AnnotItemKey {
    int pageIndex = -1;
    PdfPageHandle pageHandle = nullptr;
    int annotId = 0;
    int popupId = 0;
    int annotPos = -1; // places in the page's list
    int popupPos = -1;
};
AnnotItemKey AnnotItemKeyOf(CBrxEdtPage* page, IPdfEngineAnnot* annot);

// A new item of class T for an annotation on its page.
template <class T> T* NewAnnotItem(IDocServices* doc, CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    const AnnotItemKey k = AnnotItemKeyOf(page, annot);
    T* item = new T(doc, k.pageIndex, k.pageHandle, k.annotId, k.popupId);
    item->SetListPositions(k.annotPos, k.popupPos);
    return item;
}
