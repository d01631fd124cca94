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
class CLookAgain;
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

    // Where an entry stands on its page: a paragraph's four corners, an object's bounds as four.
    struct Box {
        bool present = false;
        PdfPointF corners[4] = {}; // page points
    };

    explicit CContentSelection(std::shared_ptr<CParaEditSession> session);
    ~CContentSelection();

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

    // The page changed (an undo, a redo): the objects' boxes are read again at once, while the
    // change still has the page's recordings called off. (The paragraphs are read again later.)
    void PagesChanged(IDocServices* doc, const std::vector<int>& pages);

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
    // The entries' boxes on the page as last read, kept while the page's objects and the
    // paragraphs read stay the same, and their view rectangles while the page's place on the
    // screen does too: a paint of thousands of entries then asks the engine for none of them.
    // Paragraphs' boxes need no lock once laid out; the objects' boxes do: a paint reads them only
    // while nobody holds the document, and otherwise draws the last ones and looks again soon
    // (CLookAgain). Every change of the page made on the window thread reads them again at once.
    struct Frames {
        bool paragraphsValid = false; // read for the entries as they are
        unsigned paragraphsEdition = 0;
        const void* paragraphs = nullptr;
        bool objectsValid = false;
        unsigned objectsEdition = 0;
        std::vector<Box> boxes; // one per entry
        bool rectsValid = false;
        float matrix[6] = {};
        std::vector<CRect> rects; // one per entry; empty for an entry that is gone
    };
    // `forPaint`: the objects' boxes are read only if nobody holds the document. Otherwise the
    // caller acts for the user (a click, a key) with the page's recordings called off.
    const std::vector<CRect>& FramesOn(CBrxEdtPage* page, bool forPaint) const;
    bool ObjectsRead(CBrxEdtPage* page) const;
    void ReadBoxes(CBrxEdtPage* page, bool paragraphs, bool objects) const;
    Box EntryBox(CBrxEdtPage* page, const Entry& entry) const;
    // After the list or the page changed by the user's hand: repaints, and reads the boxes now,
    // with the page's recordings called off, so that the paint finds them.
    void Changed(CBrxEdtPage* page) const;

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
    std::unique_ptr<CLookAgain> m_lookAgain;
};
