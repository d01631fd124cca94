#pragma once
// The touch-up tool's content selection: paragraphs, images and paths of one page chosen together
// (Ctrl+click, a rubber band, Select All) to be moved or deleted as one. Paragraphs are held by
// their id, which survives rewriting the page; objects by the engine page's object.

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <algorithm>
#include <memory>
#include <vector>

class CBrxEdtPage;
class CParaEditSession;
class IDocServices;
class IPdfEnginePageObject;
class IPdfEngineMatrix;
class IPdfEngineStructAnalyser;
class QPainter;

class CContentSelection {
public:
    enum Kind { kParagraph = 1, kPath = 2, kImage = 3 };
    struct Entry {
        Kind kind;
        unsigned paragraph = 0;                 // kParagraph
        IPdfEnginePageObject* object = nullptr; // kPath, kImage

        bool operator==(const Entry& o) const
        {
            return kind == o.kind && paragraph == o.paragraph && object == o.object;
        }
    };

    explicit CContentSelection(std::shared_ptr<CParaEditSession> session) : m_session(std::move(session)) {}

    bool IsEmpty() const { return m_entries.empty(); }
    int Count() const { return int(m_entries.size()); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The page the entries are on; null when it is gone (closed, rebuilt view).
    CBrxEdtPage* Page() const;
    bool IsOn(CBrxEdtPage* page) const;
    bool Contains(const Entry& entry) const
    {
        return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
    }
    // Empties the list (and repaints the page it was on).
    void Clear();
    // Forgets the list when it belongs to `doc` (the document is closing).
    void Forget(IDocServices* doc);

    // Ctrl+click: the paragraph, image or path under pt joins the list, or leaves it when it was in.
    bool ToggleAt(CBrxEdtPage* page, CPoint pt);
    // Paragraphs, images and paths wholly inside `band` (view pixels) join the list.
    bool AddInside(CBrxEdtPage* page, const CRect& band);
    // Every paragraph, image and path of the page.
    bool SelectAll(CBrxEdtPage* page);
    // The entry whose view rectangle, inflated by 8 pixels, holds pt.
    const Entry* EntryAt(CBrxEdtPage* page, CPoint pt) const;
    // View rectangle of an entry; empty when it is gone.
    CRect EntryRect(CBrxEdtPage* page, const Entry& entry) const;

    // Moves every entry by page points, as one undo step "MoveMulti".
    bool Move(float dx, float dy);
    // Deletes every entry, as one undo step "Delete Selected Content"; the list is emptied.
    bool Delete();

    // Frames of the entries, offset by `offset` view pixels while they are dragged.
    void Draw(CBrxEdtPage* page, QPainter* painter, CPoint offset) const;

private:
    // The entries' view rectangles as last worked out, kept while the page's objects, the
    // paragraphs read and the page's place on the screen stay the same: a paint of thousands of
    // entries then asks the engine (and waits for the document) for none of them.
    struct Frames {
        bool valid = false;
        unsigned edition = 0;
        const void* paragraphs = nullptr;
        float matrix[6] = {};
        std::vector<CRect> rects; // one per entry; empty for an entry that is gone
    };
    const std::vector<CRect>& FramesOn(CBrxEdtPage* page) const;
    CRect EntryRect(CBrxEdtPage* page, const IPdfEngineMatrix& display, const Entry& entry) const;

    // The paragraphs of `page`, the list moved onto it (emptied when it was on another page);
    // null, and the list left alone, when the page cannot be read.
    IPdfEngineStructAnalyser* MoveTo(CBrxEdtPage* page);
    // Appends the entries not held yet; true when any was.
    bool AddAll(const std::vector<Entry>& entries);
    void Repaint() const;

    std::shared_ptr<CParaEditSession> m_session;
    IDocServices* m_doc = nullptr;
    PdfPageHandle m_handle = nullptr;
    std::vector<Entry> m_entries;
    mutable Frames m_frames;
};
