/*
 * Turns paragraph boxes into view pixels, draws and hit-tests their frames, and keeps the
 * paragraphs read for recently used pages. The geometry functions hold no state and share one
 * pixel rectangle, so drawing, grabbing and repainting agree. In the cache, a page asked for but
 * not held goes through Start to a worker, and Arrived files the result and then tells the
 * listener. An entry or reading belongs to one document, page handle and content edition, and a
 * result whose edition no longer matches is not handed out. Pointers given out stay owned by the
 * cache, except after Take.
 */
#include "edit/ParagraphFrames.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"

#include "platform/Rounding.h"

#include <QPainter>

#include <algorithm>

namespace paraframe {

namespace {

constexpr int kMinFramePixels = 8; // a resize never makes the box smaller than this

const QColor kSelectedColour(0, 0, 255);
const QColor kPlainColour(125, 125, 125);

} // namespace

// Without a page or a matrix the members keep their identity defaults, so points pass through
// merely rounded.
PageToView::PageToView(CBrxEdtPage* page)
{
    EngineRef<IPdfEngineMatrix> display(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (page && display) {
        page->GetDisplayMatrix(display.get());
        display->GetValues(&m_a, &m_b, &m_c, &m_d, &m_e, &m_f);
    }
}

CPoint PageToView::operator()(const PdfPointF& point) const
{
    // In single precision, as the engine's matrices transform a point.
    const float x = point.x * m_a + point.y * m_c + m_e;
    // With the matrix (2, 0, 0, -2, 0, 800) the point (100, 300) gives x = 200 and y = -600 + 800
    // = 200.
    const float y = point.x * m_b + point.y * m_d + m_f;
    return CPoint(RoundToInt(x), RoundToInt(y));
}

CRect FrameRect(CBrxEdtPage* page, IPdfEngineParagraph* para)
{
    return page ? FrameRect(PageToView(page), para) : CRect();
}

CRect FrameRect(const PageToView& toView, IPdfEngineParagraph* para)
{
    if (!para || para->IsFrameless())
        return CRect();
    PdfParagraphFrame f;
    para->GetBounds(f.corners);
    return FrameRect(toView, f);
}

CRect FrameRect(const PageToView& toView, const PdfParagraphFrame& frame)
{
    if (frame.frameless)
        return CRect();
    // From the upper left corner to the lower right one.
    const CPoint a = toView(frame.corners[3]), b = toView(frame.corners[1]);
    // On a turned view the paragraph's upper left corner may land right of or below the other one:
    // (300, 200) and (100, 150) become the rectangle 100, 150, 300, 200.
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

// Takes in all four corners, where FrameRect needs only two opposite ones, because a turned
// paragraph may reach furthest at any of them.
CRect ViewBounds(CBrxEdtPage* page, IPdfEngineParagraph* para)
{
    if (!page || !para)
        return CRect();
    PdfPointF q[4];
    para->GetBounds(q);
    CRect r;
    for (int i = 0; i < 4; ++i) {
        const CPoint d = page->PageToDevice(q[i]);
        // The first corner starts the box; growing it from an empty rectangle would pull in the
        // point (0, 0).
        r = i == 0
                ? CRect(d.x, d.y, d.x, d.y)
                : CRect(std::min(r.left, d.x), std::min(r.top, d.y), std::max(r.right, d.x), std::max(r.bottom, d.y));
    }
    return r;
}

void HandleRects(const CRect& f, CRect out[kHandleCount])
{
    // Centred one handle's half (and a pixel) outside the frame's edges and corners.
    const int cx = f.left + f.Width() / 2, cy = f.top + f.Height() / 2;
    // A frame with its left edge at 100 has its left handles centred at 95, spanning 91 to 99,
    // which leaves a pixel free before the border.
    const int o = kHandleHalf + 1;
    const int l = f.left - o, r = f.right + o, t = f.top - o, b = f.bottom + o;
    const CPoint points[kHandleCount] = {{l, b}, {cx, b}, {r, b}, {r, cy}, {r, t}, {cx, t}, {l, t}, {l, cy}};
    for (int i = 0; i < kHandleCount; ++i)
        out[i] = CRect(points[i].x - kHandleHalf, points[i].y - kHandleHalf, points[i].x + kHandleHalf,
                       points[i].y + kHandleHalf);
}

Hit HitTest(const CRect& frame, CPoint pt)
{
    Hit hit;
    if (frame.IsRectEmpty())
        return hit;
    CRect handles[kHandleCount];
    HandleRects(frame, handles);
    // Nothing inside the frame (its border included) is a handle or the band: that is text.
    CRect inner = frame;
    // The border is painted at right and bottom themselves, which PtInRect counts as outside, so
    // the text area is widened by one to include it.
    inner.right += 1;
    inner.bottom += 1;
    if (inner.PtInRect(pt))
        return hit;
    // Handles are tried before the band, which they lie within, so a hit on a handle leaves band
    // false. On a small frame the grab areas can overlap, and the lower index wins.
    for (int i = 0; i < kHandleCount; ++i) {
        CRect grab = handles[i];
        grab.InflateRect(1, 1);
        if (grab.PtInRect(pt)) {
            hit.handle = i;
            return hit;
        }
    }
    CRect outer = frame;
    outer.InflateRect(kBandOutside, kBandOutside);
    hit.band = outer.PtInRect(pt);
    return hit;
}

CRect PaintedArea(const CRect& frame)
{
    if (frame.IsRectEmpty())
        return CRect();
    CRect r = frame;
    // Handles reach 9 pixels out (5 to the centre, 4 more to the edge); 11 covers them with two to
    // spare.
    r.InflateRect(2 * kHandleHalf + 3, 2 * kHandleHalf + 3);
    return r;
}

CRect Resized(const CRect& f, int handle, int dx, int dy)
{
    CRect r = f;
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool bottom = handle == 0 || handle == 1 || handle == 2;
    const bool top = handle == 4 || handle == 5 || handle == 6;
    // The limit is measured from the opposite edge of the original frame: with left 100 and right
    // 150, dragging handle 7 by 60 stops at 142, not 160. A corner handle passes two of these
    // tests, a middle one just one.
    if (left)
        r.left = std::min(f.left + dx, f.right - kMinFramePixels);
    if (right)
        r.right = std::max(f.right + dx, f.left + kMinFramePixels);
    if (bottom)
        r.bottom = std::max(f.bottom + dy, f.top + kMinFramePixels);
    if (top)
        r.top = std::min(f.top + dy, f.bottom - kMinFramePixels);
    return r;
}

void DrawFrame(QPainter* painter, const CRect& f, bool selected, bool hover)
{
    if (!painter || f.IsRectEmpty())
        return;
    const QColor colour = selected || hover ? kSelectedColour : kPlainColour;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(f.left, f.top, f.Width(), f.Height()));
    if (selected) {
        CRect handles[kHandleCount];
        HandleRects(f, handles);
        for (const CRect& h : handles)
            painter->fillRect(QRect(h.left, h.top, h.Width(), h.Height()), colour);
    }
    painter->restore();
}

void DrawPlainFrames(QPainter* painter, const std::vector<QRect>& frames)
{
    if (!painter || frames.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(kPlainColour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRects(frames.data(), int(frames.size()));
    painter->restore();
}

void LayOutParagraphs(IPdfEngineStructAnalyser* analyser)
{
    if (analyser)
        analyser->LayOut();
}

CPageParagraphs::~CPageParagraphs()
{
    // Cleared first, so that no notice goes out while the readings are being torn down.
    m_listener = nullptr;
    m_readings.clear(); // stops and waits for the workers
}

// The result points into m_entries and holds only until that vector next changes.
CPageParagraphs::Entry* CPageParagraphs::Find(CBrxEdtPage* page)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!engine || !doc)
        return nullptr;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->doc == doc && it->page->GetHandle() == engine->GetHandle()) {
            // Read before the page's content last changed (by another tool, an undo): no answer.
            if (it->edition != engine->GetContentEdition()) {
                m_entries.erase(it);
                return nullptr;
            }
            // Each successful lookup marks the entry as the latest used, which decides what
            // Arrived drops when the list is full.
            it->used = ++m_clock;
            return &*it;
        }
    return nullptr;
}

IPdfEngineStructAnalyser* CPageParagraphs::For(CBrxEdtPage* page)
{
    // An unreadable page has an entry too, with a null analyser: null is returned without starting
    // another read until its content changes.
    if (Entry* known = Find(page))
        return known->analyser.get();
    if (page && page->GetEnginePage() && page->GetDocServices())
        Start(page->GetDocServices(), page->GetEnginePage());
    return nullptr;
}

IPdfEngineStructAnalyser* CPageParagraphs::Known(CBrxEdtPage* page)
{
    Entry* known = Find(page);
    return known ? known->analyser.get() : nullptr;
}

bool CPageParagraphs::IsRead(CBrxEdtPage* page) { return Find(page) != nullptr; }

std::optional<EngineRef<IPdfEngineStructAnalyser>> CPageParagraphs::Take(CBrxEdtPage* page)
{
    Entry* known = Find(page);
    if (!known)
        return std::nullopt;
    EngineRef<IPdfEngineStructAnalyser> analyser = std::move(known->analyser);
    // The index is worked out from the entry's address, so nothing may alter m_entries between
    // Find and here.
    m_entries.erase(m_entries.begin() + (known - m_entries.data()));
    return analyser;
}

void CPageParagraphs::Start(IDocServices* doc, IPdfEnginePage* engine)
{
    for (const auto& r : m_readings)
        if (r->doc == doc && r->page->GetHandle() == engine->GetHandle())
            return;
    auto reading = std::make_unique<Reading>();
    reading->doc = doc;
    // The reading keeps its own reference, since the worker uses the page through a bare pointer.
    engine->AddRef();
    reading->page.reset(engine);
    reading->analyser.reset(PDSDK_CreateLogicalStructAnalyser());
    // Noted before the worker starts, so a change made during the read shows up as a different
    // edition in Arrived.
    reading->edition = engine->GetContentEdition();
    if (!reading->analyser)
        return;
    Reading* r = reading.get();
    IPdfEngineStructAnalyser* analyser = r->analyser.get();
    r->worker = std::make_unique<CReadAside>(
        [analyser, engine](const std::atomic<int>* stop) { return analyser->AnalyseAside(engine, stop) != 0; },
        [this, r](bool read) { Arrived(r, read); });
    m_readings.push_back(std::move(reading));
}

void CPageParagraphs::Arrived(Reading* reading, bool read)
{
    // Looked up by address alone, without touching the reading, as it may already have been
    // dropped by Changed or Forget.
    auto it = std::find_if(m_readings.begin(), m_readings.end(), [&](const auto& r) { return r.get() == reading; });
    if (it == m_readings.end())
        return;
    std::unique_ptr<Reading> done = std::move(*it);
    m_readings.erase(it);
    done->worker.reset();
    IPdfEnginePage* engine = done->page.get();
    // The content changed after the read began (the read may have come before the change): it is
    // read again as it stands.
    if (engine->GetContentEdition() != done->edition) {
        Start(done->doc, engine);
        return;
    }
    if (m_entries.size() >= kKeptPages)
        m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                         [](const Entry& a, const Entry& b) { return a.used < b.used; }));
    if (!read)
        done->analyser.reset();
    // Taken before the page reference is moved into the entry. The listener is called last, so it
    // already finds the page when it asks.
    const PdfPageHandle handle = engine->GetHandle();
    IDocServices* doc = done->doc;
    m_entries.push_back(Entry{doc, std::move(done->page), std::move(done->analyser), done->edition, ++m_clock});
    if (m_listener)
        m_listener(doc, handle, Notice::Read);
}

void CPageParagraphs::Changed(IDocServices* doc, const std::vector<int>& pageIndexes)
{
    auto changed = [&](IPdfEnginePage* page) {
        return std::find(pageIndexes.begin(), pageIndexes.end(), page->GetIndex()) != pageIndexes.end();
    };
    std::erase_if(m_entries, [&](const Entry& e) { return e.doc == doc && changed(e.page.get()); });
    std::vector<EngineRef<IPdfEnginePage>> again;
    std::erase_if(m_readings, [&](std::unique_ptr<Reading>& r) {
        if (r->doc != doc || !changed(r->page.get()))
            return false;
        r->worker.reset();
        again.push_back(std::move(r->page));
        return true;
    });
    // Restarted only after the sweep, because Start searches and appends to m_readings.
    for (const EngineRef<IPdfEnginePage>& page : again)
        Start(doc, page.get());
}

void CPageParagraphs::Forget(IDocServices* doc)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.doc == doc; });
    std::vector<PdfPageHandle> gone;
    std::erase_if(m_readings, [&](const std::unique_ptr<Reading>& r) {
        if (r->doc != doc)
            return false;
        gone.push_back(r->page->GetHandle());
        return true;
    });
    // Told once both lists are free of the document; pages that were merely kept, not being read,
    // get no notice.
    for (PdfPageHandle page : gone)
        if (m_listener)
            m_listener(doc, page, Notice::Gone);
}

} // namespace paraframe
