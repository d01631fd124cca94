/*
 * Keeps a list of paragraphs, images and paths on one page and moves, deletes, hit-tests and
 * frames them as a group. Additions start with MoveTo, which ties the list to the page's document
 * and handle, and end with Changed, which discards the cached boxes and reads them anew. Drawing
 * and hit-testing take view rectangles from FramesOn, which has ReadBoxes refresh the page-space
 * boxes in m_frames and converts them with the display matrix. Boxes and rectangles match the
 * entries by index, so the three arrays must keep the same length. Move and Delete alter the page
 * inside RecordPageChange.
 */
#include "edit/ContentSelection.h"

#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/PDFViewSite.h"
#include "docview/SolidFill.h"
#include "edit/LookAgain.h"
#include "edit/PageContentUndo.h"
#include "edit/PageObjActions.h"
#include "edit/ParaEditSession.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "platform/Rounding.h"

#include <QPainter>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

namespace {

// The pixels a one-pixel pen draws round `r`: its edges at left, top, left + width and top + height.
void FillOutline(CSolidFiller& filler, const QRect& r, QRgb colour)
{
    // The sides run between the two horizontal edges, so no pixel is filled twice. With left 10,
    // top 20, width 30 and height 40 the edges lie at x 10 and 40 and y 20 and 60, and the sides
    // cover rows 21 to 59.
    filler.Fill(QRect(r.left(), r.top(), r.width() + 1, 1), colour);
    filler.Fill(QRect(r.left(), r.top() + r.height(), r.width() + 1, 1), colour);
    filler.Fill(QRect(r.left(), r.top() + 1, 1, r.height() - 1), colour);
    filler.Fill(QRect(r.left() + r.width(), r.top() + 1, 1, r.height() - 1), colour);
}

// Transforms the four corners one by one and takes their extent, so a box that is tilted on the
// screen is still enclosed. The first corner seeds the rectangle; starting from a default one
// would mix its coordinates into the result.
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
    // Puts the edges in order whatever the matrix did to them, as the widening below and the
    // comparisons in Inside expect. Edges at 50.2 and 50.4 both round to 50, and the right one
    // then becomes 51.
    r.NormalizeRect();
    if (r.right == r.left)
        ++r.right;
    if (r.bottom == r.top)
        ++r.bottom;
    return r;
}

// An object's box as the four corners of its bounds, in page points.
CContentSelection::Box ObjectBox(const PdfRectF& b)
{
    CContentSelection::Box box;
    box.present = true;
    box.corners[0] = {b.left, b.bottom};
    box.corners[1] = {b.right, b.bottom};
    box.corners[2] = {b.right, b.top};
    box.corners[3] = {b.left, b.top};
    return box;
}

// Corners 0 and 2 are the left bottom and right top that ObjectBox stored, so an object's bounds
// are rebuilt from them unchanged. The widening to one pixel thus applies to objects and not to
// paragraphs.
CRect BoxRect(const IPdfEngineMatrix& display, const PdfPointF corners[4], bool paragraph)
{
    return paragraph ? ViewRect(display, corners)
                     : ObjectViewRect(display, PdfRectF{corners[0].x, corners[0].y, corners[2].x, corners[2].y});
}

// Page points to view pixels for `page` as it is shown now.
EngineRef<IPdfEngineMatrix> DisplayMatrix(CBrxEdtPage* page)
{
    // The result is null when no matrix could be made, so callers test it before use.
    EngineRef<IPdfEngineMatrix> display(PDSDK_NewMatrix());
    if (display)
        page->GetDisplayMatrix(display.get());
    return display;
}

// Text joins the list as paragraphs, so objects that are neither image nor path are refused here.
bool Selectable(IPdfEnginePageObject* o) { return o && !o->IsExcluded() && (o->AsImage() || o->AsPath()); }

// Expects an object that passed Selectable: whatever is not an image is filed as a path.
CContentSelection::Entry ObjectEntry(IPdfEnginePageObject* o)
{
    return CContentSelection::Entry{o->AsImage() ? CContentSelection::kImage : CContentSelection::kPath, 0, o};
}

// Shared edges count as inside. An empty rectangle is refused first, or a paragraph shrunk to
// nothing at this zoom would be taken by a band drawn across it.
bool Inside(const CRect& band, const CRect& r)
{
    return !r.IsRectEmpty() && r.left >= band.left && r.right <= band.right && r.top >= band.top &&
           r.bottom <= band.bottom;
}

} // namespace

CContentSelection::CContentSelection(std::shared_ptr<CParaEditSession> session)
    : m_session(std::move(session)), m_lookAgain(std::make_unique<CLookAgain>([this] {
          // The page is looked up when the callback runs, so one that has gone in the meantime
          // just means no repaint.
          if (IPDFViewSite* site = Page() ? GetViewSite(Page()) : nullptr)
              site->Invalidate();
      }))
{
}

CContentSelection::~CContentSelection() = default;

// Looked up from document and handle at each call instead of being kept as a pointer, so a page
// that is gone gives null. A page without its engine page counts as gone too, because methods here
// use GetEnginePage without a test once IsOn or Page has accepted the page.
CBrxEdtPage* CContentSelection::Page() const
{
    CBrxEdtPage* page = m_doc && m_handle ? m_doc->FindPageByEnginePage(m_handle) : nullptr;
    return page && page->GetEnginePage() ? page : nullptr;
}

// An empty list is on no page, which makes MoveTo set document and handle anew before the first
// entry is added.
bool CContentSelection::IsOn(CBrxEdtPage* page) const { return page && !m_entries.empty() && Page() == page; }

void CContentSelection::Repaint() const
{
    // Every change to the list comes through here.
    m_frames.paragraphsValid = false;
    // The view rectangles need no reset here: ReadBoxes clears rectsValid whenever it reads boxes
    // again.
    m_frames.objectsValid = false;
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
    // Nothing is repainted for a closing document, and with m_doc null a later call of Page gives
    // null without touching it.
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
    // Inserting into the set tells whether the key was new, so duplicates within the incoming list
    // are dropped as well, and entries keep the order in which they first appear.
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
        // Clear repaints the old page through m_doc and m_handle, so it must run before both are
        // overwritten.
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
    // A paragraph under the point wins; an image or path is looked for when there is none.
    if (IPdfEngineParagraph* para = analyser->GetParagraphAt(p.x, p.y, tolerance)) {
        entry.paragraph = para->GetId();
    } else {
        IPdfEnginePageObject* o = page->GetEnginePage()->GetObjectAt(p.x, p.y, tolerance);
        // A miss adds nothing, but a list held on another page has already been emptied by MoveTo.
        if (!Selectable(o))
            return false;
        entry = ObjectEntry(o);
    }
    const auto at = std::find(m_entries.begin(), m_entries.end(), entry);
    if (at != m_entries.end())
        m_entries.erase(at);
    else
        m_entries.push_back(entry);
    Changed(page);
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
    // A second band over the same area finds its entries already held and returns false; the
    // repaint and the reading of boxes still follow.
    const bool added = AddAll(inside);
    Changed(page);
    return added;
}

bool CContentSelection::SelectAll(CBrxEdtPage* page)
{
    // The user's command reads the whole page: its recordings are called off, not waited for.
    const RecordingsCalledOff off(page && page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    // Clear comes first, while document and handle still lead to the page to repaint. With both
    // null afterwards, a page that cannot be read leaves the list bound to nothing. Starting from
    // an empty list also lets the loops below append without looking for duplicates.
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
    Changed(page);
    return !m_entries.empty();
}

// Asks for the box afresh instead of taking it from m_frames, so it also works for an entry that
// is not in the list.
CRect CContentSelection::EntryRect(CBrxEdtPage* page, const Entry& entry) const
{
    const EngineRef<IPdfEngineMatrix> display = DisplayMatrix(page);
    const Box box = display ? EntryBox(page, entry) : Box();
    return box.present ? BoxRect(*display, box.corners, entry.kind == kParagraph) : CRect();
}

CContentSelection::Box CContentSelection::EntryBox(CBrxEdtPage* page, const Entry& entry) const
{
    Box box;
    if (entry.kind == kParagraph) {
        // Read again when a save or another page took the session's reading away.
        IPdfEngineStructAnalyser* analyser = m_session->AnalyserOn(page);
        IPdfEngineParagraph* para = analyser ? analyser->GetParagraphById(entry.paragraph) : nullptr;
        if (para) {
            para->GetBounds(box.corners);
            box.present = true;
        }
        return box;
    }
    // The page is asked about the pointer before it is dereferenced, since an object taken off the
    // page must not be asked for its bounds.
    if (page->GetEnginePage()->GetObjectIndex(entry.object) >= 0)
        box = ObjectBox(entry.object->GetBounds());
    return box;
}

bool CContentSelection::ObjectsRead(CBrxEdtPage* page) const
{
    // Forget empties the list without resetting the flags, so the number of boxes is compared as
    // well as the flag and the edition.
    const Frames& f = m_frames;
    return f.objectsValid && f.objectsEdition == page->GetEnginePage()->GetContentEdition() &&
           f.boxes.size() == m_entries.size();
}

void CContentSelection::ReadBoxes(CBrxEdtPage* page, bool paragraphs, bool objects) const
{
    Frames& f = m_frames;
    IPdfEnginePage* engine = page->GetEnginePage();
    const unsigned edition = engine->GetContentEdition();
    // Boxes belong to entries by index, so another count makes the old ones meaningless. They
    // start again as absent, and both kinds must be read.
    if (f.boxes.size() != m_entries.size()) {
        f.boxes.assign(m_entries.size(), Box());
        f.paragraphsValid = f.objectsValid = false;
        f.rectsValid = false;
    }
    const bool anyParagraph =
        std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == kParagraph; });
    if (paragraphs) {
        // The analyser's address identifies the reading: a different one has the paragraphs read
        // again even at the same edition. A list without paragraphs does not ask the session at
        // all.
        const void* reading = anyParagraph ? static_cast<const void*>(m_session->AnalyserOn(page)) : nullptr;
        if (!f.paragraphsValid || f.paragraphsEdition != edition || f.paragraphs != reading) {
            for (size_t i = 0; i < m_entries.size(); ++i)
                if (m_entries[i].kind == kParagraph)
                    f.boxes[i] = EntryBox(page, m_entries[i]);
            f.paragraphsValid = true;
            f.paragraphsEdition = edition;
            f.paragraphs = reading;
            f.rectsValid = false;
        }
    }
    if (objects && !ObjectsRead(page)) {
        // The objects' bounds in one call: a lookup each would take the document thousands of times.
        std::vector<IPdfEnginePageObject*> list;
        for (const Entry& e : m_entries)
            if (e.kind != kParagraph)
                list.push_back(e.object);
        std::vector<PdfRectF> bounds(list.size());
        // A plain array, because std::vector<bool> packs its bits and has no bool pointer to pass.
        std::unique_ptr<bool[]> present(new bool[list.size() + 1]);
        engine->GetObjectBounds(list.data(), int(list.size()), bounds.data(), present.get());
        // k counts objects while i counts entries, since the list passed to the engine skips
        // paragraphs. For a paragraph, an image and a path, the image at i = 1 takes bounds[0] and
        // the path at i = 2 takes bounds[1].
        size_t k = 0;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].kind != kParagraph) {
                f.boxes[i] = present[k] ? ObjectBox(bounds[k]) : Box();
                ++k;
            }
        f.objectsValid = true;
        f.objectsEdition = edition;
        f.rectsValid = false;
    }
}

const std::vector<CRect>& CContentSelection::FramesOn(CBrxEdtPage* page, bool forPaint) const
{
    Frames& f = m_frames;
    // Declared outside the block so that a document obtained below stays held until the function
    // returns, through the reading of the boxes.
    std::optional<DocumentHeldIfFree> held;
    bool objects = true;
    if (forPaint && !ObjectsRead(page)) {
        held.emplace(page->GetEnginePage()->GetDocument());
        objects = bool(*held);
        if (!objects)
            m_lookAgain->Soon(); // drawn from the boxes last read
    }
    ReadBoxes(page, true, objects);
    const EngineRef<IPdfEngineMatrix> display = DisplayMatrix(page);
    float m[6] = {};
    if (display)
        display->GetValues(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    // Rebuilt when boxes were read anew or when the matrix differs, as after a zoom. Without a
    // matrix the rectangles are left empty and rectsValid false, so the next call tries again.
    if (!f.rectsValid || !std::equal(m, m + 6, f.matrix) || f.rects.size() != m_entries.size()) {
        f.rects.assign(m_entries.size(), CRect());
        for (size_t i = 0; display && i < m_entries.size(); ++i)
            if (f.boxes[i].present)
                f.rects[i] = BoxRect(*display, f.boxes[i].corners, m_entries[i].kind == kParagraph);
        f.rectsValid = display != nullptr;
        std::copy(m, m + 6, f.matrix);
    }
    // The reference leads into the cache, which a later call may rewrite; use it before anything
    // changes the list.
    return f.rects;
}

void CContentSelection::Changed(CBrxEdtPage* page) const
{
    // Goes first because it resets the flags: in the other order, the boxes read below would be
    // discarded again before the paint.
    Repaint();
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || m_entries.empty() || !IsOn(page))
        return;
    const RecordingsCalledOff off(engine->GetDocument());
    ReadBoxes(page, true, true);
}

void CContentSelection::PagesChanged(IDocServices* doc, const std::vector<int>& pages)
{
    // The document is compared first, since the page indices in the list mean something only
    // within their own document.
    CBrxEdtPage* page = doc == m_doc ? Page() : nullptr;
    if (!page || m_entries.empty() || std::find(pages.begin(), pages.end(), page->GetPageIndex()) == pages.end())
        return;
    const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
    // Costs little when nothing changed: boxes already read at the present content edition are
    // kept.
    ReadBoxes(page, false, true);
}

const CContentSelection::Entry* CContentSelection::EntryAt(CBrxEdtPage* page, CPoint pt) const
{
    if (!IsOn(page))
        return nullptr;
    const std::vector<CRect>& frames = FramesOn(page, false);
    // Where widened frames overlap, the entry that comes first in the list wins. The pointer
    // returned leads into m_entries and does not survive a change of the list.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CRect r = frames[i];
        // Tested before the inflation, which would turn an empty rectangle into a target 16 pixels
        // across. A frame from 100 to 150 is widened to 92 to 158.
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
    // A zero shift stops here, before RecordPageChange, so it asks for no undo step.
    if (!page || m_entries.empty() || (dx == 0 && dy == 0) || !pageobj::MayModify(page))
        return false;
    // Every entry changes the page's objects first; the page is written once at the end.
    const bool moved = RecordPageChange(page, QStringLiteral("MoveMulti"), m_session, [&] {
        IPdfEnginePage* engine = page->GetEnginePage();
        bool any = false;
        std::vector<unsigned> paragraphs;
        // Objects move at once, after the page has confirmed that it still has them; paragraph ids
        // are gathered for a single call to the session.
        for (const Entry& e : m_entries) {
            if (e.kind == kParagraph)
                paragraphs.push_back(e.paragraph);
            else if (engine->GetObjectIndex(e.object) >= 0)
                any |= e.object->Translate(dx, dy) != 0;
        }
        // The compound assignment evaluates its right side in any case, so the paragraphs move
        // even when an object already has; a short-circuiting || would skip them.
        any |= m_session->MoveParagraphs(page, paragraphs, dx, dy) > 0;
        return any;
    });
    // The entries stay selected, so their boxes are read at the new place.
    Changed(page);
    return moved;
}

bool CContentSelection::Delete()
{
    CBrxEdtPage* page = Page();
    if (!page || m_entries.empty() || !pageobj::MayModify(page))
        return false;
    // The list is emptied before the page changes, so a paint in between finds no entries instead
    // of pointers to removed objects. It stays empty even when the deletion fails.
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
        // Runs backwards because a removal shifts the items after it. Selection items for these
        // objects, and the hot object, are let go before RemoveObjects so that they do not outlast
        // what they refer to.
        for (int i = doc->GetSelectionCount() - 1; i >= 0; --i)
            if (ISelItem* item = doc->GetSelectionItem(i);
                item && std::find(objects.begin(), objects.end(), item->GetObject()) != objects.end())
                doc->RemoveFromSelection(item);
        page->SetHotPageObject(nullptr);
        bool any = !objects.empty() && engine->RemoveObjects(objects.data(), int(objects.size())) > 0;
        any |= m_session->RemoveParagraphs(page, paragraphs) > 0;
        return any;
    });
    // Changed is not needed: with an empty list there are no boxes to read.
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
    // An empty rectangle stands for no clipping, and the test in the loop then skips nothing.
    const QRect clip = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : QRect();
    CSolidFiller filler(*painter);
    // r is a copy, so the drag offset does not shift the cached rectangle.
    for (CRect r : FramesOn(page, true)) {
        if (r.IsRectEmpty())
            continue;
        r.OffsetRect(offset.x, offset.y);
        // The frame stands two pixels clear of the entry: one from 100 to 150 gives left 98 and
        // width 54, so FillOutline draws its sides at 98 and 152.
        const QRect f = QRect(r.left, r.top, r.Width(), r.Height()).adjusted(-2, -2, 2, 2);
        // What the frame and its handles cover: the outline one pixel past the right and bottom
        // edges, the handles three pixels round each corner.
        if (!clip.isEmpty() && !clip.intersects(f.adjusted(-3, -3, 4, 4)))
            continue;
        FillOutline(filler, f, blue);
        // A handle: a white square of five pixels inside a blue one of seven.
        for (const QPoint c : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()}) {
            // QRect's right edge is left + width - 1, so in that example the right handles are
            // centred on 151 and cover 148 to 154. The white square must follow the blue one,
            // which would otherwise cover it.
            filler.Fill(QRect(c.x() - 3, c.y() - 3, 7, 7), blue);
            filler.Fill(QRect(c.x() - 2, c.y() - 2, 5, 5), white);
        }
    }
}
