/*
 * Builds and shows a scrolling list of a document's comments, grouped by page, with a second flat
 * list of search results. Showing the pane starts a timer that reads pages in slices, and groups
 * are laid out as they arrive; change notices insert, remove or re-read rows. Rows hold a page and
 * an annotation id, so the annotation is looked up again when needed. Layout works in content
 * coordinates, and painting and hit testing add a scroll offset of zero or less. m_hovered and
 * m_selected point into the rows and must be cleared before those are freed.
 */
#include "navpanes/comments/NavAnnotListView.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotSelItem.h"
#include "annot/AnnotSelection.h"
#include "app/AppServices.h"
#include "app/AppServicesImpl.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "document/VorelPDFDoc.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "navpanes/NavEmptyState.h"
#include "platform/Menu.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr UINT_PTR kBuildTimer = 1;
// How long one tick of the timed build may take, in milliseconds.
constexpr qint64 kBuildSliceMs = 8;
// How soon the build tries a page again that a worker held (a recording of a heavy page).
constexpr UINT kBuildRetryMs = 20;
constexpr int kHeaderHeight = 60, kToggle = 24, kMore = 24, kWheelNotch = 120;
const QColor kBack(245, 247, 250), kHover(220, 220, 220), kSelected(196, 198, 200), kTitle(86, 86, 86),
    kText(92, 92, 92), kToggleHover(198, 199, 202), kMoreIdle(220, 220, 220), kMoreHover(198, 199, 202),
    kMorePressed(176, 178, 180), kSeparator(0xEB, 0xEC, 0xF0, 205);

QFont ListFont(int pixels, bool bold) { return InterfaceFont(pixels, bold ? QFont::Bold : QFont::Normal); }

// Icon files of the listed types, by type code.
const char* TypeIconFile(int type)
{
    switch (type) {
    case kPdfAnnotNote:
        return "MainToolPane/Annot/Note.pdf";
    case kPdfAnnotLine:
        return "MainToolPane/Annot/Line.pdf";
    case kPdfAnnotSquare:
        return "MainToolPane/Annot/Ractangle.pdf";
    case kPdfAnnotCircle:
        return "MainToolPane/Annot/Oval.pdf";
    case kPdfAnnotPolygon:
        return "MainToolPane/Annot/Polygon.pdf";
    case kPdfAnnotPolyline:
        return "MainToolPane/Annot/Polyline.pdf";
    case kPdfAnnotInk:
        return "MainToolPane/Annot/Pencil.pdf";
    case kPdfAnnotHighlight:
        return "MainToolPane/Annot/Highlight.pdf";
    case kPdfAnnotUnderline:
        return "MainToolPane/Annot/Underline.pdf";
    case kPdfAnnotStrikeOut:
        return "MainToolPane/Annot/Strikeout.pdf";
    // A listed type without a file here still gets its row; DrawRow just leaves the icon out.
    default:
        return nullptr;
    }
}

// Links and pop-ups have no row, nor has an annotation the page view does not show.
bool Listed(const IPdfEngineAnnot& a)
{
    const int type = a.GetType();
    return type != kPdfAnnotLink && type != kPdfAnnotPopup && IsAnnotShownOnScreen(a.GetFlags());
}

// MeasureRow and DrawRow must wrap with the same flags, or the text would not fit the height
// measured for it.
constexpr int kRowTextFlags = Qt::TextWordWrap;

} // namespace

CBrxEdt_NavAnnotListView::CBrxEdt_NavAnnotListView(QWidget* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView)
    : CWnd(parent), m_doc(doc), m_pageView(pageView), m_titleFont(ListFont(16, true)),
      m_contentsFont(ListFont(16, false)), m_headerFont(ListFont(12, false))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not erase the background under this attribute, so OnPaint has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (CAppServices* hub = GetAppHub()) {
        hub->RegisterDocObserver(this);
        m_registered = true;
    }
    // The row menu hands its choice back to ShowMoreMenu, which does the deleting, so this handler
    // has nothing to do.
    OnCommand(ID_ANNOT_PANE_DELETE, [] {});
    OnCommand(ID_FILE_PRINT, [this] {
        if (m_pageView)
            SendCommand(m_pageView, ID_FILE_PRINT);
    });
}

CBrxEdt_NavAnnotListView::~CBrxEdt_NavAnnotListView()
{
    StopBuild();
    if (m_registered)
        if (CAppServices* hub = GetAppHub())
            hub->RemoveDocObserver(this);
}

// ---- building ----

void CBrxEdt_NavAnnotListView::OnInitialUpdate()
{
    if (m_expandedIcon.isNull()) {
        m_expandedIcon = RenderIconToBitmap(QStringLiteral("Navagation/ExpandBtn.pdf"), kToggle, kToggle);
        m_collapsedIcon = RenderIconToBitmap(QStringLiteral("Navagation/Collage.pdf"), kToggle, kToggle);
        m_moreIcon = RenderIconToBitmap(QStringLiteral("Navagation/more.pdf"), kMore, kMore);
        m_emptyPicture = NavEmptyPicture(this);
    }
    // m_buildStarted stays set after the build ends, so a document without comments is not scanned
    // again each time the pane is shown.
    if (!m_groups.empty() || m_buildStarted)
        return;
    m_buildStarted = true;
    m_nextPage = 0;
    m_timer = SetTimer(kBuildTimer, 0);
}

void CBrxEdt_NavAnnotListView::StopBuild()
{
    // A non-zero m_timer means that a build is still pending. InsertAnnot relies on this, so the
    // field is zeroed together with the timer.
    if (m_timer) {
        KillTimer(kBuildTimer);
        m_timer = 0;
    }
}

void CBrxEdt_NavAnnotListView::OnShowWindow(BOOL show, UINT)
{
    // The document is not read until the pane is first shown.
    if (show)
        OnInitialUpdate();
}

void CBrxEdt_NavAnnotListView::OnTimer(UINT_PTR id)
{
    if (id != kBuildTimer)
        return;
    const int count = m_doc ? m_doc->GetPageCount() : 0;
    // The tick after the last page ends up here and stops the timer, as does a pane without a
    // document, whose count is 0.
    if (m_nextPage < 0 || m_nextPage >= count) {
        StopBuild();
        return;
    }
    // As many pages as fit in a short slice, so the list fills quickly and input still gets
    // through between slices; only the groups added are laid out, and the pane repaints once.
    // A page is begun only when one as slow as the last still fits.
    const size_t firstAdded = m_groups.size();
    QElapsedTimer slice;
    slice.start();
    qint64 lastPage = 0;
    bool held = true;
    // The test comes last, so each tick tries at least one page however slow it is. With 6 ms gone
    // and a last page of 3 ms, 6 + 3 exceeds 8 and the loop ends.
    do {
        const qint64 began = slice.nsecsElapsed();
        std::unique_ptr<CAnnotListGroup> group;
        held = BuildPageGroup(m_nextPage, &group);
        // m_nextPage is not advanced, so the next tick asks for this same page again.
        if (!held)
            break;
        if (group)
            m_groups.push_back(std::move(group));
        ++m_nextPage;
        lastPage = slice.nsecsElapsed() - began;
    } while (m_nextPage < count && slice.nsecsElapsed() + lastPage < kBuildSliceMs * 1000000);
    // A page a worker holds is tried again a little later, not at once over and over.
    m_timer = SetTimer(kBuildTimer, held ? 0 : kBuildRetryMs);
    if (m_groups.size() > firstAdded) {
        // Groups laid out by earlier ticks keep their rectangles; the new ones continue below
        // them.
        LayoutGroupsFrom(firstAdded);
        update();
    }
}

void CBrxEdt_NavAnnotListView::ReadRow(CAnnotListItem* row, IPdfEngineAnnot* annot) const
{
    row->type = annot->GetType();
    // The modification date stands in when the annotation carries no creation date.
    QByteArray date = annot->GetIndexedText(kPdfAnnotCreationDate).toLatin1();
    if (date.isEmpty())
        date = annot->GetIndexedText(kPdfAnnotModDate).toLatin1();
    row->header = annot->GetAuthor() + QStringLiteral(", ") + ParsePdfDateString(date);
    row->contents = annot->GetContents();
}

std::unique_ptr<CAnnotListItem> CBrxEdt_NavAnnotListView::MakeRow(int page, IPdfEngineAnnot* annot) const
{
    auto row = std::make_unique<CAnnotListItem>();
    row->page = page;
    // The id is kept instead of the pointer, and AnnotOf resolves it on use, so a row can outlast
    // its annotation without pointing at freed memory.
    row->annotId = annot->GetId();
    ReadRow(row.get(), annot);
    return row;
}

// Returns false only when the document is held elsewhere, which tells the caller to retry this
// page. True with an empty out means that there is nothing to list: the page is out of range, has
// no annotation list, or holds just unlisted annotations.
bool CBrxEdt_NavAnnotListView::BuildPageGroup(int page, std::unique_ptr<CAnnotListGroup>* out)
{
    out->reset();
    if (!m_doc || page < 0 || page >= m_doc->GetPageCount())
        return true;
    CBrxEdtPage* p = m_doc->GetPage(page);
    IPdfEngineAnnotList* list = p ? p->GetAnnotList() : nullptr;
    if (!list)
        return true;
    // The build runs on the window thread: it reads a page only when no worker records it.
    const DocumentHeldIfFree held(m_doc->GetEngineDocument());
    // The guard is a local, so the hold lasts until the function returns and covers the whole loop
    // over the annotations.
    if (!held)
        return false;
    auto group = std::make_unique<CAnnotListGroup>();
    group->page = page;
    const int n = list->GetCount();
    for (int i = 0; i < n; ++i) {
        IPdfEngineAnnot* a = list->GetAt(i);
        if (a && Listed(*a))
            group->rows.push_back(MakeRow(page, a));
    }
    // Empty groups are never handed out, so a page without listed comments gets no heading.
    if (!group->rows.empty())
        *out = std::move(group);
    return true;
}

void CBrxEdt_NavAnnotListView::Reload()
{
    // A build still running would add its pages a second time.
    StopBuild();
    // Has to come before the clear, which frees the rows that these pointers may refer to.
    ForgetRows();
    m_groups.clear();
    const int count = m_doc ? m_doc->GetPageCount() : 0;
    m_buildStarted = true;
    m_nextPage = 0;
    // The loop runs on m_nextPage itself, so when a page is held the timer resumes exactly there.
    // If page 7 is held, pages 0 to 6 are already in the list and 7 is read next.
    for (; m_nextPage < count; ++m_nextPage) {
        std::unique_ptr<CAnnotListGroup> group;
        if (!BuildPageGroup(m_nextPage, &group)) {
            // A worker holds the document: the timed build goes on from this page once it is free.
            m_timer = SetTimer(kBuildTimer, kBuildRetryMs);
            break;
        }
        if (group)
            m_groups.push_back(std::move(group));
    }
    LayoutGroups();
    update();
}

// Both are plain pointers into rows owned by m_groups or m_results. Call this before emptying
// either of them.
void CBrxEdt_NavAnnotListView::ForgetRows() { m_hovered = m_selected = nullptr; }

void CBrxEdt_NavAnnotListView::DropFor(IDocServices* doc)
{
    // The cast turns m_doc into the interface pointer that observers receive, so like is compared
    // with like. Notices for other documents are ignored.
    if (doc == static_cast<IDocServices*>(m_doc))
        DropAllGroups();
}

void CBrxEdt_NavAnnotListView::DropAllGroups()
{
    StopBuild();
    ForgetRows();
    m_groups.clear();
    // Results name pages that may have moved; they go too.
    m_results.clear();
    // Allows OnInitialUpdate to start afresh: at once if the pane is visible, otherwise when it is
    // next shown.
    m_buildStarted = false;
    if (isVisible())
        OnInitialUpdate();
    update();
}

void CBrxEdt_NavAnnotListView::InsertAnnot(int page, IPdfEngineAnnot* annot)
{
    if (!annot || page < 0)
        return;
    // The notice comes from the user's change: the annotation, and a page the timed build has
    // not reached yet, are read with the recordings called off.
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    // Groups are kept in ascending page order. This finds the first one at or after the page,
    // which is also where a missing group is inserted.
    auto at = m_groups.begin();
    while (at != m_groups.end() && (*at)->page < page)
        ++at;
    if (at != m_groups.end() && (*at)->page == page) {
        if (Listed(*annot)) {
            for (const auto& r : (*at)->rows)
                if (r->annotId == annot->GetId())
                    return; // already listed
            (*at)->rows.push_back(MakeRow(page, annot));
        }
    } else if (m_buildStarted && (!m_timer || page < m_nextPage)) {
        // Pages the timed build has not reached yet get their group from it.
        std::unique_ptr<CAnnotListGroup> g;
        // Reading the whole page picks up the new annotation with the rest. With a build running
        // and m_nextPage at 5, a notice for page 2 builds its group here, while one for page 7 is
        // left to the timer.
        if (BuildPageGroup(page, &g) && g)
            m_groups.insert(at, std::move(g));
    }
    LayoutGroups();
    update();
}

void CBrxEdt_NavAnnotListView::RemoveRowsOf(int page, int annotId)
{
    // Removes at most one row from a list and tells whether it did. The hover and selection
    // pointers are cleared first, since erasing frees the row.
    const auto drop = [&](std::vector<std::unique_ptr<CAnnotListItem>>& rows) {
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if ((*it)->page != page || (*it)->annotId != annotId)
                continue;
            if (m_hovered == it->get())
                m_hovered = nullptr;
            if (m_selected == it->get())
                m_selected = nullptr;
            rows.erase(it);
            return true;
        }
        return false;
    };
    // A search result is a copy of the group's row, so the same annotation may have to be dropped
    // from both lists.
    if (drop(m_results))
        LayoutResults();
    for (auto g = m_groups.begin(); g != m_groups.end(); ++g) {
        if ((*g)->page != page || !drop((*g)->rows))
            continue;
        // A page whose last row went loses its heading too. Erasing invalidates the iterator, so
        // the loop has to be left right after.
        if ((*g)->rows.empty())
            m_groups.erase(g);
        break;
    }
    LayoutGroups();
}

void CBrxEdt_NavAnnotListView::RemoveAnnot(int page, IPdfEngineAnnot* annot)
{
    if (!annot)
        return;
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    // Rows are matched by id, so the annotation is asked for that and nothing else.
    RemoveRowsOf(page, annot->GetId());
    update();
}

void CBrxEdt_NavAnnotListView::Relayout(int page, IPdfEngineAnnot* annot)
{
    if (annot) {
        // The notice comes from the user's change: the annotation is read with the recordings
        // called off.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        // Group rows and their copies among the results are both re-read, so the two lists show
        // the same text. With a null annotation the call merely lays everything out again.
        for (const auto& g : m_groups)
            for (const auto& r : g->rows)
                if (r->page == page && r->annotId == annot->GetId())
                    ReadRow(r.get(), annot);
        for (const auto& r : m_results)
            if (r->page == page && r->annotId == annot->GetId())
                ReadRow(r.get(), annot);
    }
    LayoutGroups();
    LayoutResults();
    update();
}

// Gives null when the row no longer leads to an annotation on its page. pageOut is written only
// once the row and page number have passed the first test, so callers must initialise it.
IPdfEngineAnnot* CBrxEdt_NavAnnotListView::AnnotOf(const CAnnotListItem* row, CBrxEdtPage** pageOut) const
{
    if (!row || !m_doc || row->page < 0 || row->page >= m_doc->GetPageCount())
        return nullptr;
    CBrxEdtPage* page = m_doc->GetPage(row->page);
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    IPdfEngineAnnot* annot = list ? list->GetById(row->annotId) : nullptr;
    // A removed annotation stays known to its list for undo, but is no longer on the page.
    if (annot && list->IndexOf(annot) < 0)
        annot = nullptr;
    if (pageOut)
        *pageOut = page;
    return annot;
}

// ---- search ----

void CBrxEdt_NavAnnotListView::Search(const QString& text)
{
    // The pointers may refer to old results, which the next line frees.
    ForgetRows();
    m_results.clear();
    if (text.isEmpty()) {
        update();
        return;
    }
    // The find pane's rule for comments: a case-insensitive substring of the contents.
    for (const auto& g : m_groups)
        for (const auto& r : g->rows)
            if (r->contents.contains(text, Qt::CaseInsensitive))
                m_results.push_back(std::make_unique<CAnnotListItem>(*r));
    // The copies also took over the state of their group rows; without this reset a result could
    // appear selected although m_selected is null.
    for (auto& r : m_results)
        r->pressed = r->hovered = r->selected = r->moreVisible = r->moreHovered = r->morePressed = false;
    LayoutResults();
    update();
}

void CBrxEdt_NavAnnotListView::ClearSearch()
{
    ForgetRows();
    m_results.clear();
    update();
}

// ---- geometry ----

int CBrxEdt_NavAnnotListView::MeasureRow(const CAnnotListItem& row, int width) const
{
    const QFontMetrics fm(m_contentsFont);
    // An empty comment is measured with sample text, so its row still has room for one line.
    const QString text = row.contents.isEmpty() ? QStringLiteral("Abcqy") : row.contents;
    const int textHeight = fm.boundingRect(QRect(0, 0, std::max(width - 48, 1), 1 << 20), kRowTextFlags, text).height();
    // From the top: margin, icon and header line, gap, text, and two margins below. Text 20 pixels
    // high gives 92. DrawRow places its parts by the same numbers, so change both together.
    return 12 + 24 + 12 + textHeight + 12 + 12;
}

// Lays out the groups from the given index on, trusting the rectangle of the group before it. An
// index of 0 or beyond the end lays out the whole list. Rows of collapsed groups get positions as
// well, but take no room.
void CBrxEdt_NavAnnotListView::LayoutGroupsFrom(size_t first)
{
    const int w = std::max(width() - 12, 24);
    int y = 12;
    if (first > 0 && first <= m_groups.size()) {
        const CAnnotListGroup& before = *m_groups[first - 1];
        // A collapsed group counts with its heading alone. With its top at 12, the next one starts
        // at 12 + 60 + 1 = 73, whatever its rows would need.
        y = before.expanded ? before.rect.bottom + 1 : before.rect.top + kHeaderHeight + 1;
    } else {
        first = 0;
    }
    for (size_t i = first; i < m_groups.size(); ++i) {
        auto& g = m_groups[i];
        g->rect = CRect(6, y, 6 + w, y + kHeaderHeight);
        int ry = y + kHeaderHeight;
        for (auto& r : g->rows) {
            const int h = MeasureRow(*r, w);
            r->rect = CRect(6, ry, 6 + w, ry + h + 1);
            // A row 92 high starting at 72 gets the rectangle 72 to 165, and the next one starts
            // at 166.
            ry = r->rect.bottom + 1;
        }
        // The rectangle is stretched over the rows even when collapsed, so users of its bottom
        // have to look at expanded first.
        if (!g->rows.empty())
            g->rect.bottom = g->rows.back()->rect.bottom;
        y = g->expanded ? g->rect.bottom + 1 : g->rect.top + kHeaderHeight + 1;
    }
    ClampScroll();
}

void CBrxEdt_NavAnnotListView::LayoutResults()
{
    const int w = std::max(width() - 12, 24);
    int y = 12;
    for (auto& r : m_results) {
        const int h = MeasureRow(*r, w);
        r->rect = CRect(6, y, 6 + w, y + h + 1);
        // Results follow one another directly, without the extra pixel left between group rows.
        y = r->rect.bottom;
    }
    ClampScroll();
}

void CBrxEdt_NavAnnotListView::ToggleGroup(int index)
{
    if (index < 0 || index >= int(m_groups.size()))
        return;
    m_groups[size_t(index)]->expanded = !m_groups[size_t(index)]->expanded;
    // The groups below move when this one opens or closes, and the shorter list may need its
    // scroll offset pulled back.
    LayoutGroups();
    update();
}

// The lower end of the list now shown, before scrolling. It reads the last result in search mode,
// so that mode must imply at least one result.
int CBrxEdt_NavAnnotListView::ContentBottom() const
{
    if (InSearchMode())
        return m_results.back()->rect.bottom;
    if (m_groups.empty())
        return 0;
    const CAnnotListGroup& last = *m_groups.back();
    return last.expanded ? last.rect.bottom : last.rect.top + kHeaderHeight;
}

void CBrxEdt_NavAnnotListView::ClampScroll()
{
    for (int* pos : {&m_groupScroll, &m_resultScroll}) {
        const bool results = pos == &m_resultScroll;
        // ContentBottom describes the list now shown, so only that list's offset can be checked
        // against it.
        if (results != InSearchMode())
            continue;
        // With a height of 400 and content ending at 1000 the limit is 400 - 1000 - 12 = -612,
        // which leaves 12 pixels below the last row. Content that fits gives 0, so it cannot
        // scroll.
        const int minimum = std::min(height() - ContentBottom() - 12, 0);
        *pos = std::clamp(*pos, minimum, 0);
    }
}

CRect CBrxEdt_NavAnnotListView::ToggleRect(const CAnnotListGroup& g) const
{
    // An offset of 18 centres the 24-pixel button in the 60-pixel heading.
    CRect r(g.rect.right - 48, g.rect.top + 18, g.rect.right - 24, g.rect.top + 42);
    r.OffsetRect(0, m_groupScroll);
    return r;
}

CRect CBrxEdt_NavAnnotListView::MoreRect(const CAnnotListItem& row, int scroll) const
{
    // Without an icon the zone widens to the row's width less 24, so a row of 300 gets 276.
    const int w = m_moreIcon.isNull() ? row.rect.Width() - 24 : kMore;
    CRect r(row.rect.right - 24 - w, row.rect.top + 12, row.rect.right - 24, row.rect.top + 36);
    r.OffsetRect(0, scroll);
    return r;
}

CRect CBrxEdt_NavAnnotListView::ClientRectOf(const CAnnotListItem* row) const
{
    if (!row)
        return CRect();
    CRect r = row->rect;
    // The two lists scroll separately, so the row's owner is looked up to choose the right offset.
    const bool result =
        std::any_of(m_results.begin(), m_results.end(), [row](const auto& x) { return x.get() == row; });
    r.OffsetRect(0, result ? m_resultScroll : m_groupScroll);
    return r;
}

CAnnotListItem* CBrxEdt_NavAnnotListView::FindRow(const QString& text) const
{
    if (InSearchMode()) {
        for (const auto& r : m_results)
            if (r->contents == text)
                return r.get();
        return nullptr;
    }
    // Rows of collapsed groups are passed over, as they are not on screen. The first row with
    // exactly this text wins.
    for (const auto& g : m_groups)
        if (g->expanded)
            for (const auto& r : g->rows)
                if (r->contents == text)
                    return r.get();
    return nullptr;
}

CAnnotListItem* CBrxEdt_NavAnnotListView::RowAt(CPoint pt) const
{
    if (InSearchMode()) {
        for (const auto& r : m_results)
            if (ClientRectOf(r.get()).PtInRect(pt))
                return r.get();
        return nullptr;
    }
    for (const auto& g : m_groups) {
        CRect gr = g->rect;
        gr.OffsetRect(0, m_groupScroll);
        // Collapsed groups must be skipped: their rows still have rectangles, and these overlap
        // the groups drawn below.
        if (!g->expanded || !gr.PtInRect(pt))
            continue;
        for (const auto& r : g->rows) {
            CRect rr = r->rect;
            rr.OffsetRect(0, m_groupScroll);
            if (rr.PtInRect(pt))
                return r.get();
        }
    }
    return nullptr;
}

CAnnotListGroup* CBrxEdt_NavAnnotListView::ToggleAt(CPoint pt) const
{
    // Headings are not drawn in search mode, so their rectangles must not catch clicks.
    if (InSearchMode())
        return nullptr;
    for (const auto& g : m_groups)
        if (ToggleRect(*g).PtInRect(pt))
            return g.get();
    return nullptr;
}

void CBrxEdt_NavAnnotListView::OnSize(UINT, int cx, int cy)
{
    // Row heights depend on the width through text wrapping, so a resize measures both lists
    // again, including the one not shown.
    if (cx > 0 && cy > 0) {
        LayoutGroups();
        LayoutResults();
    }
}

// ---- painting ----

const QImage& CBrxEdt_NavAnnotListView::TypeIcon(int type)
{
    static const QImage none;
    // Keeps codes outside 0 to 39 from indexing the icon arrays.
    if (type < 0 || type >= 40)
        return none;
    if (m_icons[type].isNull() && !m_iconTried[type]) {
        // Marked before loading, so a type without a usable icon is tried once and not at each
        // repaint.
        m_iconTried[type] = true;
        if (const char* file = TypeIconFile(type))
            m_icons[type] = RenderIconToBitmap(QString::fromLatin1(file), 24, 24);
    }
    return m_icons[type];
}

void CBrxEdt_NavAnnotListView::DrawRow(QPainter& p, const CAnnotListItem& row, int scroll)
{
    CRect rc = row.rect;
    rc.OffsetRect(0, scroll);
    const QRect r = rc.ToQt();
    // Hover wins over selection for the fill, but the frame below still marks a selected row.
    p.fillRect(r, row.hovered ? kHover : row.selected ? kSelected : kBack);
    if (row.selected) {
        p.setPen(QPen(kSelected, 2));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    const QImage& icon = TypeIcon(row.type);
    if (!icon.isNull())
        p.drawImage(QRect(rc.left + 12, rc.top + 12, 24, 24), icon);
    const int x = rc.left + 12 + 24 + 12;
    p.setPen(kText);
    p.setFont(m_headerFont);
    p.drawText(QRect(x, rc.top + 12, std::max(rc.right - x, 0), 24), Qt::AlignLeft | Qt::AlignVCenter, row.header);
    if (row.moreVisible && !m_moreIcon.isNull()) {
        // Pressing shifts just the drawing by 2 pixels; hit tests keep using the unshifted
        // rectangle.
        CRect m = MoreRect(row, scroll);
        if (row.morePressed)
            m.OffsetRect(2, 2);
        p.fillRect(m.ToQt(), row.morePressed ? kMorePressed : row.moreHovered ? kMoreHover : kMoreIdle);
        p.drawImage(QRect(m.left, m.top + (m.Height() - kMore) / 2, kMore, kMore), m_moreIcon);
    }
    p.setFont(m_contentsFont);
    // The 48 is the margin, header line and gap above the text, and the 60 adds the margin below
    // it. The width less 48 is the one MeasureRow wrapped at.
    p.drawText(QRect(rc.left + 24, rc.top + 48, std::max(rc.Width() - 48, 0), std::max(rc.Height() - 60, 0)),
               kRowTextFlags, row.contents);
}

void CBrxEdt_NavAnnotListView::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), kBack);
    const auto separator = [&](const CAnnotListItem& row, int scroll) {
        p.setPen(QPen(kSeparator, 2));
        // Row rectangles are stored unscrolled, so the offset is added here by hand.
        p.drawLine(row.rect.left, row.rect.bottom + scroll, row.rect.right, row.rect.bottom + scroll);
    };
    if (InSearchMode()) {
        for (size_t i = 0; i < m_results.size(); ++i) {
            DrawRow(p, *m_results[i], m_resultScroll);
            if (i + 1 < m_results.size())
                separator(*m_results[i], m_resultScroll);
        }
        return;
    }
    if (m_groups.empty()) {
        DrawNavEmptyState(p, rect(), m_emptyPicture, LoadLangString(IDS_NO_COMMENT));
        return;
    }
    for (const auto& g : m_groups) {
        CRect gr = g->rect;
        gr.OffsetRect(0, m_groupScroll);
        // Groups run from top to bottom, so none after the first one below the window can be
        // visible.
        if (gr.top > height())
            break;
        p.setFont(m_titleFont);
        p.setPen(kTitle);
        // Pages are counted from 0 inside and from 1 on screen.
        p.drawText(QRect(gr.left + 12, gr.top, gr.Width() - 12, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   LoadLangString(IDS_NAV_PAGE) + QStringLiteral(" %1").arg(g->page + 1));
        CRect t = ToggleRect(*g);
        if (g->togglePressed)
            t.OffsetRect(2, 2);
        const QImage& icon = g->expanded ? m_expandedIcon : m_collapsedIcon;
        if (!icon.isNull()) {
            p.fillRect(t.ToQt(), g->toggleHovered ? kToggleHover : kBack);
            p.drawImage(QRect(t.left, t.top, kToggle, kToggle), icon);
        }
        if (!g->expanded)
            continue;
        for (size_t i = 0; i < g->rows.size(); ++i) {
            DrawRow(p, *g->rows[i], m_groupScroll);
            if (i + 1 < g->rows.size())
                separator(*g->rows[i], m_groupScroll);
        }
    }
}

// ---- mouse and keys ----

void CBrxEdt_NavAnnotListView::OnMouseMove(UINT, CPoint pt)
{
    if (!InSearchMode()) {
        for (const auto& g : m_groups) {
            const bool in = ToggleRect(*g).PtInRect(pt);
            // A toggle whose hover state changed uses up the move; rows are looked at only when no
            // toggle changed.
            if (in != g->toggleHovered) {
                g->toggleHovered = in;
                update();
                return;
            }
        }
    }
    CAnnotListItem* row = RowAt(pt);
    // In search mode a move outside the results leaves the hover state as it is.
    if (InSearchMode() && !row)
        return;
    if (row) {
        row->moreVisible = true;
        row->moreHovered = MoreRect(*row, InSearchMode() ? m_resultScroll : m_groupScroll).PtInRect(pt);
    }
    if (row != m_hovered) {
        if (m_hovered)
            m_hovered->hovered = m_hovered->moreVisible = m_hovered->moreHovered = false;
        m_hovered = nullptr;
        // The selected row shows its menu button under the pointer but never becomes m_hovered, so
        // it keeps the selection colour. Moving on to another row or to empty space hides that
        // button again.
        if (row != m_selected) {
            if (m_selected)
                m_selected->moreVisible = m_selected->moreHovered = false;
            if (row) {
                row->hovered = true;
                m_hovered = row;
            }
        }
    }
    update();
}

void CBrxEdt_NavAnnotListView::OnMouseLeave()
{
    if (m_hovered)
        m_hovered->hovered = m_hovered->moreVisible = m_hovered->moreHovered = false;
    m_hovered = nullptr;
    update();
}

void CBrxEdt_NavAnnotListView::OnLButtonDown(UINT, CPoint pt)
{
    // Takes the keyboard focus so that the scrolling keys reach OnKeyDown.
    setFocus();
    if (CAnnotListGroup* g = ToggleAt(pt)) {
        g->togglePressed = true;
        update();
        return;
    }
    if (CAnnotListItem* row = RowAt(pt)) {
        // The press is merely recorded; selecting and opening the menu wait for the release in
        // OnLButtonUp.
        row->pressed = true;
        row->morePressed = MoreRect(*row, InSearchMode() ? m_resultScroll : m_groupScroll).PtInRect(pt);
        update();
    }
}

void CBrxEdt_NavAnnotListView::OnLButtonUp(UINT, CPoint pt)
{
    for (const auto& g : m_groups)
        g->togglePressed = false;
    if (CAnnotListGroup* g = ToggleAt(pt)) {
        // ToggleGroup takes an index, so the group's pointer is turned back into its position.
        for (int i = 0; i < int(m_groups.size()); ++i)
            if (m_groups[size_t(i)].get() == g)
                ToggleGroup(i);
        return;
    }
    const bool results = InSearchMode();
    CAnnotListItem* row = RowAt(pt);
    // Only the row the press went down on and came up on is taken; every press ends here, so a
    // press released over another row leaves no row marked for a later release.
    const bool onMore =
        row && MoreRect(*row, results ? m_resultScroll : m_groupScroll).PtInRect(pt) && row->morePressed;
    // Both flags are read before the loops below wipe them on all rows.
    const bool pressed = row && row->pressed;
    for (const auto& g : m_groups)
        for (const auto& r : g->rows)
            r->pressed = r->morePressed = false;
    for (const auto& r : m_results)
        r->pressed = r->morePressed = false;
    if (!row) {
        update();
        return;
    }
    // A click on the row already selected does not select it or move the page view again, though
    // its menu button still works.
    if (pressed && row != m_selected)
        SelectRow(row, results);
    // The menu may delete the row, so it is not touched after this call.
    if (onMore)
        ShowMoreMenu(row, pt);
    update();
}

// Marks one row as selected and makes its annotation the document's selection. A row from the
// search results neither enables the caption's edit buttons nor moves the page view.
void CBrxEdt_NavAnnotListView::SelectRow(CAnnotListItem* row, bool fromResults)
{
    if (!row)
        return;
    if (m_selected)
        m_selected->selected = false;
    row->selected = true;
    row->hovered = false;
    if (m_hovered == row)
        m_hovered = nullptr;
    m_selected = row;
    if (m_caption && !fromResults)
        m_caption->EnableEditButtons(TRUE);
    // The user's click on the row: its annotation is looked up with the page's recordings called off.
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = AnnotOf(row, &page);
    if (annot && page && m_doc) {
        // Emptied first, so the annotation does not join an earlier selection.
        m_doc->ClearSelection();
        const CAnnotSelItem item = CAnnotSelItem::ForAnnot(annot, page);
        m_doc->AddToSelection(&item);
        if (IPDFViewSite* site = GetViewSite(page))
            site->Invalidate();
        PdfRectF r;
        if (!fromResults && annot->GetRect(&r))
            if (IPDFViewSite* site = GetViewSite(page))
                site->GotoPosition(row->page, 1, r.left, r.top, site->GetZoom(), 0);
    }
    update();
}

void CBrxEdt_NavAnnotListView::DeleteRowAnnot(CAnnotListItem* row)
{
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    // Both start as null because AnnotOf can return without writing the page.
    CBrxEdtPage* page = nullptr;
    IPdfEngineAnnot* annot = AnnotOf(row, &page);
    if (!annot || !page || !m_doc)
        return;
    // The annotations' own delete: one undo step, refused (with its message) where the document
    // forbids annotating or the annotation is locked. Its removal notice takes the row away.
    m_doc->ClearSelection();
    const CAnnotSelItem item = CAnnotSelItem::ForAnnot(annot, page);
    m_doc->AddToSelection(&item);
    // The removal notice can free the row during this call, so it must not be used afterwards.
    CAnnotSelection(GetAppServices()).DeleteSelected(m_doc, nullptr);
    update();
}

void CBrxEdt_NavAnnotListView::ShowMoreMenu(CAnnotListItem* row, CPoint pt)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_ANNOT_PANE_EDIT))
        return;
    TranslateMenu("VorelPDF", &menu, IDR_ANNOT_PANE_EDIT);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CPoint screen = pt;
    ClientToScreen(&screen);
    // Copied before the menu opens, because messages handled meanwhile may free the row.
    const int page = row->page, id = row->annotId;
    if (popup->TrackPopupMenu(TPM_RETURNCMD | TPM_CENTERALIGN, screen.x, screen.y, this) != ID_ANNOT_PANE_DELETE)
        return;
    // The row may have gone while the menu was open; find it again.
    for (const auto& g : m_groups)
        for (const auto& r : g->rows)
            if (r->page == page && r->annotId == id) {
                DeleteRowAnnot(r.get());
                // The deletion may have changed the lists being walked, so the loops must not
                // continue.
                return;
            }
    for (const auto& r : m_results)
        if (r->page == page && r->annotId == id) {
            DeleteRowAnnot(r.get());
            return;
        }
}

BOOL CBrxEdt_NavAnnotListView::OnMouseWheel(UINT, short delta, CPoint)
{
    int& pos = Scroll();
    const int before = pos;
    // Scrolling down moves by a full window height and stops at this limit: with height 400 and
    // content ending at 1000, the offset goes 0, -400, -612. Scrolling up follows the wheel's
    // delta, 120 pixels for a delta of 120, and stops at 0.
    const int minimum = std::min(height() - ContentBottom() - 12, 0);
    if (delta < 0 && ContentBottom() > height())
        pos = std::max(pos - height(), minimum);
    else if (delta > 0 && pos < 0)
        pos = std::min(pos + delta * kWheelNotch / 120, 0);
    if (pos != before)
        update();
    return TRUE;
}

void CBrxEdt_NavAnnotListView::OnKeyDown(UINT vk, UINT, UINT)
{
    int& pos = m_groupScroll;
    const int before = pos;
    // The keys scroll the page groups, not the results. In search mode the content counts as
    // ending at 0, so End and Page Down leave the offset alone.
    const int bottom = InSearchMode() ? 0 : ContentBottom();
    const int minimum = std::min(height() - bottom - 12, 0);
    switch (vk) {
    case VK_HOME:
        pos = 0;
        break;
    case VK_END:
        if (bottom > height())
            pos = minimum;
        break;
    case VK_PRIOR:
        pos = std::min(pos + height(), 0);
        break;
    case VK_NEXT:
        if (bottom > height())
            pos = std::max(pos - height(), minimum);
        break;
    case VK_UP:
        pos = std::min(pos + 10, 0);
        break;
    case VK_DOWN:
        // Steps only while the 12-pixel margin below the content still reaches the window's lower
        // edge. With height 400 and content ending at 1000, an offset of -600 gives 402 and moves
        // to -610; there the sum is 392 and it stops, short of the limit of -612.
        if (bottom + pos - 10 + 12 >= height())
            pos -= 10;
        break;
    default:
        // Other keys go to the base class, and the offset is unchanged.
        CWnd::OnKeyDown(vk, 0, 0);
        return;
    }
    if (pos != before)
        update();
}

#include "moc_NavAnnotListView.cpp"
