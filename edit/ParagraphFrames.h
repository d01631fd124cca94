#pragma once
// The frames the touch-up tool draws around paragraphs: a thin grey frame around every paragraph
// of the shown pages, blue with eight handles around the one being edited. The frame of a
// paragraph is its box in view pixels; the band around it moves the paragraph, the handles resize
// it. Pages are read into paragraphs once and kept while they are shown; a page whose content
// changed is read again at its next paint.

#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <functional>
#include <vector>

class CBrxEdtPage;
class IDocServices;
class IPdfEngineParagraph;
class IPdfEngineStructAnalyser;
class QPainter;

namespace paraframe {

// Handles in this order: 0 lower left corner, 1 middle of the lower edge, 2 lower right corner,
// 3 middle of the right edge, 4 upper right corner, 5 middle of the upper edge, 6 upper left
// corner, 7 middle of the left edge (as seen on the screen).
// Handles are 8 x 8 pixels, drawn just outside the frame, so that none covers text: a press on a
// character always goes to the text. A handle is grabbed where it is drawn (and one pixel around,
// outside the frame).
constexpr int kHandleCount = 8;
constexpr int kHandleHalf = 4;
constexpr int kBandOutside = 14; // the band reaches this far outside the frame, never inside it

// The paragraph's box in view pixels, normalised; empty for a turned paragraph, which has no frame.
CRect FrameRect(CBrxEdtPage* page, IPdfEngineParagraph* para);
// Lays out every paragraph `analyser` read (a paragraph lays itself out on first use, reading the
// page's fonts under the document's lock): done where the page was read or changed, so that a
// paint asking for the frames finds them laid out and never waits for the document.
void LayOutParagraphs(IPdfEngineStructAnalyser* analyser);
// The bounding box of the paragraph in view pixels, turned or not.
CRect ViewBounds(CBrxEdtPage* page, IPdfEngineParagraph* para);
void HandleRects(const CRect& frame, CRect out[kHandleCount]);
// Where pt lies on a frame: the handle under it (-1 for none) and whether it is on the band.
struct Hit {
    int handle = -1;
    bool band = false;
};
Hit HitTest(const CRect& frame, CPoint pt);
// What a frame and its handles cover on the screen, for repainting it.
CRect PaintedArea(const CRect& frame);
// The frame moved by a resize drag of `handle` by (dx, dy) view pixels; no edge passes the
// opposite one.
CRect Resized(const CRect& frame, int handle, int dx, int dy);
// Grey when plain, blue when selected (with the handles) or under the pointer.
void DrawFrame(QPainter* painter, const CRect& frame, bool selected, bool hover);

// Paragraphs of the pages a view shows, for the frames and the pointer.
class CPageParagraphs {
public:
    // The paragraphs of the page, read on first use; null when the page cannot be read. The first
    // use is a user's action (the tool chosen, the pointer over the page, a click): it calls off
    // the document's recordings for the reading. Never from a paint.
    IPdfEngineStructAnalyser* For(CBrxEdtPage* page);
    // The paragraphs of the page if they were read, else null; reads nothing, for a paint.
    IPdfEngineStructAnalyser* Analysed(CBrxEdtPage* page);
    // The pages' content changed: they are read again when next asked for.
    void Changed(IDocServices* doc, const std::vector<int>& pageIndexes);
    void Forget(IDocServices* doc);

private:
    struct Entry {
        IDocServices* doc = nullptr;
        EngineRef<IPdfEnginePage> page; // held, so its handle is not reused while kept
        EngineRef<IPdfEngineStructAnalyser> analyser;
        unsigned long long used = 0;
    };
    std::vector<Entry> m_entries;
    unsigned long long m_clock = 0;
};

} // namespace paraframe
