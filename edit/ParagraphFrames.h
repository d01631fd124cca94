#pragma once
// The frames the touch-up tool draws around paragraphs: a thin grey frame around every paragraph
// of the shown pages, blue with eight handles around the one being edited. The frame of a
// paragraph is its box in view pixels; the band around it moves the paragraph, the handles resize
// it. Pages are read into paragraphs on a worker and kept while they are shown; a page whose
// content changed is read again when next asked for.

#include "docview/ReadAside.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "engine/PdfMatrix.h"
#include "platform/WinTypes.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBrxEdtPage;
class IDocServices;
class IPdfEngineParagraph;
class IPdfEngineStructAnalyser;
class QPainter;
struct PdfParagraphFrame;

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

// A page's points in view pixels, as CBrxEdtPage::PageToDevice places them, with the page's
// display matrix taken once: a page of many paragraphs frames them all with one.
class PageToView {
public:
    explicit PageToView(CBrxEdtPage* page);
    CPoint operator()(const PdfPointF& point) const;
    bool operator==(const PageToView& other) const = default;

private:
    float m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_e = 0, m_f = 0;
};

// The paragraph's box in view pixels, normalised; empty for a turned paragraph, which has no frame.
CRect FrameRect(CBrxEdtPage* page, IPdfEngineParagraph* para);
CRect FrameRect(const PageToView& toView, IPdfEngineParagraph* para);
CRect FrameRect(const PageToView& toView, const PdfParagraphFrame& frame);
// Lays out every paragraph `analyser` read that is not laid out yet (a paragraph lays itself out on
// first use, reading the page's fonts under the document's lock; after a keystroke only the ones
// it read again are not): done where the page was read or changed, so that a paint asking for the
// frames finds them laid out and never waits for the document.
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
// Plain frames (neither edited nor under the pointer) drawn at once: a page of many paragraphs
// draws all its frames in one call.
void DrawPlainFrames(QPainter* painter, const std::vector<QRect>& frames);

// Paragraphs of the pages a view shows, for the frames and the pointer. A page is read on a
// worker, as a recording reads it (a change calls the read off and it reads the page again after
// the change): asking for a page never waits for it. Whoever asked hears of it when it arrives.
class CPageParagraphs {
public:
    enum class Notice {
        Read, // the page's paragraphs arrived (or the page was found unreadable)
        Gone, // the document let go of its pages (closing): nothing will arrive for them
    };
    // Told on the window thread of each page read, and of the pages of a document forgotten.
    using Listener = std::function<void(IDocServices* doc, PdfPageHandle page, Notice notice)>;
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    // How many pages' paragraphs are kept: the shown pages of a view, with some to spare.
    static constexpr size_t kKeptPages = 12;
    // The paragraphs of the page if they were read since its content last changed; otherwise
    // null, and the page is read on a worker (once, however often it is asked for).
    IPdfEngineStructAnalyser* For(CBrxEdtPage* page);
    // The same without asking for a page not read (a paint of more pages than are kept, which
    // would otherwise read them over and over).
    IPdfEngineStructAnalyser* Known(CBrxEdtPage* page);
    // Whether the page's reading is here, as it stands now (its paragraphs, or the finding that
    // the page cannot be read).
    bool IsRead(CBrxEdtPage* page);
    // Whether a page is being read.
    bool IsReading() const { return !m_readings.empty(); }
    // Takes the page's paragraphs, read as the page stands now, out of the list (the editing
    // session holds them from then on): nothing when they are not read; a null reference when the
    // page cannot be read.
    std::optional<EngineRef<IPdfEngineStructAnalyser>> Take(CBrxEdtPage* page);
    // The pages' content changed: they are read again when next asked for (a reading of them
    // underway starts again).
    void Changed(IDocServices* doc, const std::vector<int>& pageIndexes);
    // Lets go of the document's pages; readings underway are stopped (they give up at once).
    void Forget(IDocServices* doc);
    ~CPageParagraphs();

private:
    struct Entry {
        IDocServices* doc = nullptr;
        EngineRef<IPdfEnginePage> page;               // held, so its handle is not reused while kept
        EngineRef<IPdfEngineStructAnalyser> analyser; // null: the page cannot be read
        unsigned edition = 0;                         // the page's content edition it was read at
        unsigned long long used = 0;
    };
    struct Reading {
        IDocServices* doc = nullptr;
        EngineRef<IPdfEnginePage> page;
        EngineRef<IPdfEngineStructAnalyser> analyser;
        unsigned edition = 0;
        // Declared last: the worker is stopped and waited for before what it reads goes.
        std::unique_ptr<CReadAside> worker;
    };
    Entry* Find(CBrxEdtPage* page);
    void Start(IDocServices* doc, IPdfEnginePage* engine);
    void Arrived(Reading* reading, bool read);
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<Reading>> m_readings;
    Listener m_listener;
    unsigned long long m_clock = 0;
};

} // namespace paraframe
