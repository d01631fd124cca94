#include "edit/ParagraphFrames.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"

#include <QPainter>

#include <algorithm>

namespace paraframe {

namespace {

constexpr int kMinFramePixels = 8; // a resize never makes the box smaller than this
constexpr size_t kKeptPages = 12;  // the shown pages of a view, with some to spare

const QColor kSelectedColour(0, 0, 255);
const QColor kPlainColour(125, 125, 125);

} // namespace

CRect FrameRect(CBrxEdtPage* page, IPdfEngineParagraph* para)
{
    if (!page || !para || para->IsFrameless())
        return CRect();
    PdfPointF q[4];
    para->GetBounds(q);
    // From the upper left corner to the lower right one.
    const CPoint a = page->PageToDevice(q[3]), b = page->PageToDevice(q[1]);
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

CRect ViewBounds(CBrxEdtPage* page, IPdfEngineParagraph* para)
{
    if (!page || !para)
        return CRect();
    PdfPointF q[4];
    para->GetBounds(q);
    CRect r;
    for (int i = 0; i < 4; ++i) {
        const CPoint d = page->PageToDevice(q[i]);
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
    inner.right += 1;
    inner.bottom += 1;
    if (inner.PtInRect(pt))
        return hit;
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

IPdfEngineStructAnalyser* CPageParagraphs::Analysed(CBrxEdtPage* page)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!engine || !doc)
        return nullptr;
    for (Entry& e : m_entries)
        if (e.doc == doc && e.page->GetHandle() == engine->GetHandle()) {
            e.used = ++m_clock;
            return e.analyser.get();
        }
    return nullptr;
}

void LayOutParagraphs(IPdfEngineStructAnalyser* analyser)
{
    PdfPointF corners[4];
    for (int k = 0, n = analyser ? analyser->GetParagraphCount() : 0; k < n; ++k)
        if (IPdfEngineParagraph* para = analyser->GetParagraph(k))
            para->GetBounds(corners);
}

IPdfEngineStructAnalyser* CPageParagraphs::For(CBrxEdtPage* page)
{
    if (IPdfEngineStructAnalyser* known = Analysed(page))
        return known;
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!engine || !doc)
        return nullptr;
    // Reading a page's structure holds the document: a recording of the page gives it back rather
    // than keep the window waiting for the rest of it (docs/ARCHITECTURE.md).
    EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    {
        RecordingsCalledOff off(doc->GetEngineDocument());
        if (!analyser || !analyser->Analyse(engine))
            return nullptr;
        LayOutParagraphs(analyser.get());
    }
    if (m_entries.size() >= kKeptPages)
        m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                         [](const Entry& a, const Entry& b) { return a.used < b.used; }));
    engine->AddRef();
    m_entries.push_back(Entry{doc, EngineRef<IPdfEnginePage>(engine), std::move(analyser), ++m_clock});
    return m_entries.back().analyser.get();
}

void CPageParagraphs::Changed(IDocServices* doc, const std::vector<int>& pageIndexes)
{
    std::erase_if(m_entries, [&](const Entry& e) {
        return e.doc == doc &&
               std::find(pageIndexes.begin(), pageIndexes.end(), e.page->GetIndex()) != pageIndexes.end();
    });
}

void CPageParagraphs::Forget(IDocServices* doc)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.doc == doc; });
}

} // namespace paraframe
