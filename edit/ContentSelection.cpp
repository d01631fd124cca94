#include "edit/ContentSelection.h"

#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PDFViewSite.h"
#include "docview/SolidFill.h"
#include "edit/PageContentUndo.h"
#include "edit/PageObjActions.h"
#include "edit/ParaEditSession.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "platform/Rounding.h"

#include <QPainter>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// The pixels a one-pixel pen draws round `r`: its edges at left, top, left + width and top + height.
void FillOutline(CSolidFiller& filler, const QRect& r, QRgb colour)
{
    filler.Fill(QRect(r.left(), r.top(), r.width() + 1, 1), colour);
    filler.Fill(QRect(r.left(), r.top() + r.height(), r.width() + 1, 1), colour);
    filler.Fill(QRect(r.left(), r.top() + 1, 1, r.height() - 1), colour);
    filler.Fill(QRect(r.left() + r.width(), r.top() + 1, 1, r.height() - 1), colour);
}

CRect ViewRect(const IPdfEngineMatrix& display, const PdfPointF corners[4])
{
    CRect r;
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        display.TransformPoint(&x, &y);
        const CPoint d(RoundToInt(x), RoundToInt(y));
        r = i == 0
                ? CRect(d.x, d.y, d.x, d.y)
                : CRect(std::min(r.left, d.x), std::min(r.top, d.y), std::max(r.right, d.x), std::max(r.bottom, d.y));
    }
    return r;
}

// An object's view rectangle. A line thinner than a pixel at this zoom still covers one pixel
// across, so that it is framed, found under the pointer and taken by a band like any other object.
CRect ObjectViewRect(const IPdfEngineMatrix& display, PdfRectF b)
{
    display.TransformRect(&b);
    CRect r(RoundToInt(b.left), RoundToInt(b.top), RoundToInt(b.right), RoundToInt(b.bottom));
    r.NormalizeRect();
    if (r.right == r.left)
        ++r.right;
    if (r.bottom == r.top)
        ++r.bottom;
    return r;
}

// Page points to view pixels for `page` as it is shown now.
EngineRef<IPdfEngineMatrix> DisplayMatrix(CBrxEdtPage* page)
{
    EngineRef<IPdfEngineMatrix> display(PDSDK_NewMatrix());
    if (display)
        page->GetDisplayMatrix(display.get());
    return display;
}

bool Selectable(IPdfEnginePageObject* o) { return o && !o->IsExcluded() && (o->AsImage() || o->AsPath()); }

CContentSelection::Entry ObjectEntry(IPdfEnginePageObject* o)
{
    return CContentSelection::Entry{o->AsImage() ? CContentSelection::kImage : CContentSelection::kPath, 0, o};
}

bool Inside(const CRect& band, const CRect& r)
{
    return !r.IsRectEmpty() && r.left >= band.left && r.right <= band.right && r.top >= band.top &&
           r.bottom <= band.bottom;
}

} // namespace

CBrxEdtPage* CContentSelection::Page() const
{
    CBrxEdtPage* page = m_doc && m_handle ? m_doc->FindPageByEnginePage(m_handle) : nullptr;
    return page && page->GetEnginePage() ? page : nullptr;
}

bool CContentSelection::IsOn(CBrxEdtPage* page) const { return page && !m_entries.empty() && Page() == page; }

void CContentSelection::Repaint() const
{
    // Every change to the list comes through here.
    m_frames.valid = false;
    if (IPDFViewSite* site = Page() ? GetViewSite(Page()) : nullptr)
        site->Invalidate();
}

void CContentSelection::Clear()
{
    if (m_entries.empty())
        return;
    Repaint();
    m_entries.clear();
}

void CContentSelection::Forget(IDocServices* doc)
{
    if (doc != m_doc)
        return;
    m_entries.clear();
    m_doc = nullptr;
    m_handle = nullptr;
}

bool CContentSelection::AddAll(const std::vector<Entry>& entries)
{
    // Thousands of entries on a dense page: a set of what is held, not a search per entry.
    std::set<std::tuple<int, unsigned, const void*>> held;
    for (const Entry& e : m_entries)
        held.emplace(e.kind, e.paragraph, e.object);
    bool added = false;
    for (const Entry& e : entries)
        if (held.emplace(e.kind, e.paragraph, e.object).second) {
            m_entries.push_back(e);
            added = true;
        }
    return added;
}

IPdfEngineStructAnalyser* CContentSelection::MoveTo(CBrxEdtPage* page)
{
    IPdfEngineStructAnalyser* analyser = m_session->AnalyserOn(page);
    if (analyser && !IsOn(page)) {
        Clear();
        m_doc = page->GetDocServices();
        m_handle = page->GetEnginePage()->GetHandle();
    }
    return analyser;
}

bool CContentSelection::ToggleAt(CBrxEdtPage* page, CPoint pt)
{
    IPdfEngineStructAnalyser* analyser = MoveTo(page);
    if (!analyser)
        return false;
    const PdfPointF p = page->DeviceToPage(pt);
    const PdfPointF q = page->DeviceToPage(CPoint(pt.x + 2, pt.y));
    const float tolerance = std::abs(q.x - p.x);
    Entry entry{kParagraph};
    if (IPdfEngineParagraph* para = analyser->GetParagraphAt(p.x, p.y, tolerance)) {
        entry.paragraph = para->GetId();
    } else {
        IPdfEnginePageObject* o = page->GetEnginePage()->GetObjectAt(p.x, p.y, tolerance);
        if (!Selectable(o))
            return false;
        entry = ObjectEntry(o);
    }
    const auto at = std::find(m_entries.begin(), m_entries.end(), entry);
    if (at != m_entries.end())
        m_entries.erase(at);
    else
        m_entries.push_back(entry);
    Repaint();
    return true;
}

bool CContentSelection::AddInside(CBrxEdtPage* page, const CRect& band)
{
    IPdfEngineStructAnalyser* analyser = MoveTo(page);
    if (!analyser)
        return false;
    const EngineRef<IPdfEngineMatrix> display = DisplayMatrix(page);
    if (!display)
        return false;
    std::vector<Entry> inside;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* para = analyser->GetParagraph(i);
        PdfPointF box[4];
        para->GetBounds(box);
        if (Inside(band, ViewRect(*display, box)))
            inside.push_back(Entry{kParagraph, para->GetId()});
    }
    IPdfEnginePage* engine = page->GetEnginePage();
    for (int i = 0; i < engine->GetObjectCount(); ++i) {
        IPdfEnginePageObject* o = engine->GetObject(i);
        if (Selectable(o) && Inside(band, ObjectViewRect(*display, o->GetBounds())))
            inside.push_back(ObjectEntry(o));
    }
    const bool added = AddAll(inside);
    Repaint();
    return added;
}

bool CContentSelection::SelectAll(CBrxEdtPage* page)
{
    Clear();
    m_doc = nullptr;
    m_handle = nullptr;
    IPdfEngineStructAnalyser* analyser = MoveTo(page);
    if (!analyser)
        return false;
    // Every paragraph and every image and path, whatever their size on the screen.
    for (int i = 0; i < analyser->GetParagraphCount(); ++i)
        m_entries.push_back(Entry{kParagraph, analyser->GetParagraph(i)->GetId()});
    IPdfEnginePage* engine = page->GetEnginePage();
    for (int i = 0; i < engine->GetObjectCount(); ++i)
        if (IPdfEnginePageObject* o = engine->GetObject(i); Selectable(o))
            m_entries.push_back(ObjectEntry(o));
    Repaint();
    return !m_entries.empty();
}

CRect CContentSelection::EntryRect(CBrxEdtPage* page, const Entry& entry) const
{
    const EngineRef<IPdfEngineMatrix> display = DisplayMatrix(page);
    return display ? EntryRect(page, *display, entry) : CRect();
}

CRect CContentSelection::EntryRect(CBrxEdtPage* page, const IPdfEngineMatrix& display, const Entry& entry) const
{
    if (entry.kind == kParagraph) {
        // Read again when a save or another page took the session's reading away.
        IPdfEngineStructAnalyser* analyser = m_session->AnalyserOn(page);
        IPdfEngineParagraph* para = analyser ? analyser->GetParagraphById(entry.paragraph) : nullptr;
        if (!para)
            return CRect();
        PdfPointF box[4];
        para->GetBounds(box);
        return ViewRect(display, box);
    }
    if (page->GetEnginePage()->GetObjectIndex(entry.object) < 0)
        return CRect();
    return ObjectViewRect(display, entry.object->GetBounds());
}

const std::vector<CRect>& CContentSelection::FramesOn(CBrxEdtPage* page) const
{
    Frames& f = m_frames;
    const EngineRef<IPdfEngineMatrix> display = DisplayMatrix(page);
    float m[6] = {};
    if (display)
        display->GetValues(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    const bool paragraphs =
        std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == kParagraph; });
    const void* reading = paragraphs ? static_cast<const void*>(m_session->AnalyserOn(page)) : nullptr;
    const unsigned edition = page->GetEnginePage()->GetContentEdition();
    if (f.valid && f.edition == edition && f.paragraphs == reading && std::equal(m, m + 6, f.matrix) &&
        f.rects.size() == m_entries.size())
        return f.rects;
    // The objects' bounds in one call: a lookup each would take the document thousands of times.
    std::vector<IPdfEnginePageObject*> objects;
    for (const Entry& e : m_entries)
        if (e.kind != kParagraph)
            objects.push_back(e.object);
    std::vector<PdfRectF> bounds(objects.size());
    std::unique_ptr<bool[]> present(new bool[objects.size() + 1]);
    page->GetEnginePage()->GetObjectBounds(objects.data(), int(objects.size()), bounds.data(), present.get());
    f.rects.clear();
    f.rects.reserve(m_entries.size());
    size_t k = 0;
    for (const Entry& e : m_entries) {
        if (!display)
            f.rects.push_back(CRect());
        else if (e.kind == kParagraph)
            f.rects.push_back(EntryRect(page, *display, e));
        else
            f.rects.push_back(present[k] ? ObjectViewRect(*display, bounds[k]) : CRect());
        k += e.kind != kParagraph;
    }
    f.valid = display != nullptr;
    f.edition = edition;
    f.paragraphs = reading;
    std::copy(m, m + 6, f.matrix);
    return f.rects;
}

const CContentSelection::Entry* CContentSelection::EntryAt(CBrxEdtPage* page, CPoint pt) const
{
    if (!IsOn(page))
        return nullptr;
    const std::vector<CRect>& frames = FramesOn(page);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CRect r = frames[i];
        if (r.IsRectEmpty())
            continue;
        r.InflateRect(8, 8);
        if (r.PtInRect(pt))
            return &m_entries[i];
    }
    return nullptr;
}

bool CContentSelection::Move(float dx, float dy)
{
    CBrxEdtPage* page = Page();
    if (!page || m_entries.empty() || (dx == 0 && dy == 0) || !pageobj::MayModify(page))
        return false;
    // Every entry changes the page's objects first; the page is written once at the end.
    const bool moved = RecordPageChange(page, QStringLiteral("MoveMulti"), m_session, [&] {
        IPdfEnginePage* engine = page->GetEnginePage();
        bool any = false;
        std::vector<unsigned> paragraphs;
        for (const Entry& e : m_entries) {
            if (e.kind == kParagraph)
                paragraphs.push_back(e.paragraph);
            else if (engine->GetObjectIndex(e.object) >= 0)
                any |= e.object->Translate(dx, dy) != 0;
        }
        any |= m_session->MoveParagraphs(page, paragraphs, dx, dy) > 0;
        return any;
    });
    Repaint();
    return moved;
}

bool CContentSelection::Delete()
{
    CBrxEdtPage* page = Page();
    if (!page || m_entries.empty() || !pageobj::MayModify(page))
        return false;
    const std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    IDocServices* doc = page->GetDocServices();
    const bool deleted = RecordPageChange(page, QStringLiteral("Delete Selected Content"), m_session, [&] {
        IPdfEnginePage* engine = page->GetEnginePage();
        std::vector<unsigned> paragraphs;
        std::vector<IPdfEnginePageObject*> objects;
        // The engine leaves out what is no longer on the page: no lookup of thousands here.
        for (const Entry& e : entries) {
            if (e.kind == kParagraph)
                paragraphs.push_back(e.paragraph);
            else
                objects.push_back(e.object);
        }
        for (int i = doc->GetSelectionCount() - 1; i >= 0; --i)
            if (ISelItem* item = doc->GetSelectionItem(i);
                item && std::find(objects.begin(), objects.end(), item->GetObject()) != objects.end())
                doc->RemoveFromSelection(item);
        page->SetHotPageObject(nullptr);
        bool any = !objects.empty() && engine->RemoveObjects(objects.data(), int(objects.size())) > 0;
        any |= m_session->RemoveParagraphs(page, paragraphs) > 0;
        return any;
    });
    Repaint();
    return deleted;
}

void CContentSelection::Draw(CBrxEdtPage* page, QPainter* painter, CPoint offset) const
{
    if (!IsOn(page) || !painter)
        return;
    // Filled spans only, written straight into the window's pixels: a page of thousands of paths
    // selected draws a dozen rectangles each, and a stroked outline (or even the painter's fill)
    // costs many times that.
    const QRgb blue = qRgb(0x1E, 0x6F, 0xD9), white = qRgb(0xFF, 0xFF, 0xFF);
    const QRect clip = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : QRect();
    CSolidFiller filler(*painter);
    for (CRect r : FramesOn(page)) {
        if (r.IsRectEmpty())
            continue;
        r.OffsetRect(offset.x, offset.y);
        const QRect f = QRect(r.left, r.top, r.Width(), r.Height()).adjusted(-2, -2, 2, 2);
        // What the frame and its handles cover: the outline one pixel past the right and bottom
        // edges, the handles three pixels round each corner.
        if (!clip.isEmpty() && !clip.intersects(f.adjusted(-3, -3, 4, 4)))
            continue;
        FillOutline(filler, f, blue);
        // A handle: a white square of five pixels inside a blue one of seven.
        for (const QPoint c : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()}) {
            filler.Fill(QRect(c.x() - 3, c.y() - 3, 7, 7), blue);
            filler.Fill(QRect(c.x() - 2, c.y() - 2, 5, 5), white);
        }
    }
}
