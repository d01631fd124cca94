#include "navpanes/search/FindResultView.h"

#include "annot/AnnotSelItem.h"
#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfSearch.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/FindResultText.h"
#include "resources/ResourceIds.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace {

// The longest the window's thread spends putting arrived pages into the list at one time.
constexpr qint64 kSliceMs = 8;
constexpr int kScrollLineStep = 80;
constexpr int kMargin = 12, kRowGap = 24, kLineGap = 4, kMinRowHeight = 40, kResultWheelStep = 120;
const QColor kResultBackground(245, 247, 250), kRule(223, 223, 223), kBorder(158, 158, 158), kHoverBorder(0, 158, 158),
    kMatch(176, 72, 0), kMatchBack(255, 226, 160), kPageText(96, 96, 96);

bool IsBreakChar(QChar c)
{
    static const QString breaks = QStringLiteral(" ,.?:!;\uFF0C\u3002\uFF1F\uFF01\uFF1A");
    return breaks.contains(c);
}

} // namespace

CBrxEdt_FindResultView::CBrxEdt_FindResultView(QWidget* parent) : CWnd(parent)
{
    setMouseTracking(true);
    m_drain.setInterval(0);
    // A list of thousands of rows needs a bar to drag as well as the wheel.
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setSingleStep(kScrollLineStep);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_scroll) {
            m_scroll = value;
            update();
        }
    });
    connect(&m_drain, &QTimer::timeout, this, &CBrxEdt_FindResultView::DrainPending);
    m_font = font();
    m_pageFormat = LoadLangString(IDS_SEARCH_ROW_PAGE);
}

CBrxEdt_FindResultView::~CBrxEdt_FindResultView()
{
    blockSignals(true); // the windows told of progress may already be gone
    StopSearch();
}

void CBrxEdt_FindResultView::StopSearch()
{
    if (m_search) {
        m_search->Release(); // by hand: no report is made once this returns, while it still searches
        m_search = nullptr;
        m_stopped = true;
        emit SearchProgress();
    }
    ++m_generation; // reports already posted belong to an ended search
    m_pending.clear();
    m_drain.stop();
}

void CBrxEdt_FindResultView::ClearResults()
{
    m_rows.clear();
    m_hovered = m_pressed = -1;
    ScrollTo(0);
    update();
}

void CBrxEdt_FindResultView::StartSearch(const QString& text, bool matchCase, bool wholeWord, bool includeComments)
{
    StopSearch();
    ClearResults();
    m_text = text.trimmed();
    m_searched = true;
    m_stopped = false;
    m_pagesToRead = m_pagesRead = m_unreadable = 0;
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    // An empty text finds no page text; with comments included it lists every comment.
    if (!engine || (m_text.isEmpty() && !includeComments)) {
        emit SearchProgress();
        return;
    }
    PdfSearchRequest request;
    request.text = m_text;
    request.flags = (matchCase ? kPdfFindMatchCase : 0) | (wholeWord ? kPdfFindWholeWord : 0);
    request.pages.resize(size_t(std::max(engine->GetPageCount(), 0)));
    std::iota(request.pages.begin(), request.pages.end(), 0);
    if (request.pages.empty()) {
        emit SearchProgress();
        return;
    }
    const std::uint64_t generation = m_generation;
    m_pagesToRead = int(request.pages.size());
    // Each page's hits travel to the window's thread as one value tagged with its search.
    m_search = PDSDK_StartHitSearch(engine, request, includeComments, [this, generation](PdfSearchPageHits&& page) {
        QMetaObject::invokeMethod(
            this, [this, generation, page = std::move(page)]() mutable { QueuePage(generation, std::move(page)); },
            Qt::QueuedConnection);
    });
    if (!m_search) {
        // No thread could be started: every page counts as not read.
        m_pagesRead = m_unreadable = m_pagesToRead;
    }
    emit SearchProgress();
}

void CBrxEdt_FindResultView::QueuePage(std::uint64_t generation, PdfSearchPageHits&& page)
{
    if (generation != m_generation)
        return; // a page of an earlier search
    // Pages may arrive faster than their rows can be measured: they wait here and go into the
    // list a slice of time at a time, so that the window goes on answering in between.
    m_pending.push_back(std::move(page));
    if (!m_drain.isActive())
        m_drain.start();
}

void CBrxEdt_FindResultView::DrainPending()
{
    QElapsedTimer slice;
    slice.start();
    const int before = int(m_rows.size());
    int firstChanged = -1;
    while (!m_pending.empty() && (firstChanged < 0 || slice.elapsed() < kSliceMs)) {
        const PdfSearchPageHits page = std::move(m_pending.front());
        m_pending.pop_front();
        const int at = AddPage(page);
        if (at >= 0)
            firstChanged = firstChanged < 0 ? at : std::min(firstChanged, at);
    }
    if (m_pending.empty())
        m_drain.stop();
    if (m_pagesRead >= m_pagesToRead && m_search) {
        m_search->Release(); // by hand: the view searches until the search has stopped
        m_search = nullptr;
    }
    if (firstChanged >= 0) {
        PlaceRowsFrom(size_t(firstChanged));
        ScrollTo(m_scroll);
        // Rows that arrive below the shown part change nothing on screen.
        if (m_rows[size_t(firstChanged)].top - m_scroll < height() || before == 0)
            update();
    }
    emit SearchProgress();
}

int CBrxEdt_FindResultView::AddPage(const PdfSearchPageHits& page)
{
    std::vector<FindResultRow> rows;
    for (const PdfSearchHit& hit : page.hits) {
        FindResultRow row;
        row.page = page.page;
        FindRowText text = MakeFindRowText(hit.around, hit.aroundHit, hit.aroundLength, hit.aroundFromStart);
        row.text = std::move(text.text);
        row.hit = text.hit;
        row.hitLength = text.hitLength;
        row.rects = hit.rects;
        rows.push_back(std::move(row));
    }
    for (const PdfSearchCommentHit& comment : page.comments) {
        FindResultRow row;
        row.page = page.page;
        row.text = QString(comment.contents).replace(QLatin1String("\r\n"), QLatin1String(" "));
        row.text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        row.annotId = comment.annotId;
        rows.push_back(std::move(row));
    }
    // Pages arrive from several threads; the list stays in page order.
    auto at = std::upper_bound(m_rows.begin(), m_rows.end(), page.page,
                               [](int p, const FindResultRow& r) { return p < r.page; });
    // Only the arriving rows are measured; the rows after them just move down.
    for (FindResultRow& row : rows)
        Layout(row);
    const int first = int(at - m_rows.begin());
    m_rows.insert(at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ++m_pagesRead;
    if (!page.readable)
        ++m_unreadable;
    return rows.empty() ? -1 : first;
}

std::vector<std::pair<int, int>> CBrxEdt_FindResultView::BreakLines(const QString& t, const QFontMetrics& fm,
                                                                    int lineWidth)
{
    std::vector<std::pair<int, int>> lines;
    const int n = int(t.size());
    int start = 0;
    int from = 0; // the first character not yet known to fit on the current line
    for (;;) {
        // The first character whose line from `start` reaches the width; a longer line is never
        // narrower, so halving finds it with a few measurements instead of one per character.
        int lo = std::max(from, start), hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (fm.horizontalAdvance(t.mid(start, mid - start + 1)) < lineWidth)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int i = lo;
        if (i >= n)
            break;
        int cut = -1;
        for (int j = i - 1; j > start; --j)
            if (IsBreakChar(t[j])) {
                cut = j;
                break;
            }
        if (cut >= 0) {
            lines.emplace_back(start, cut);
            start = cut + 1;
        } else {
            lines.emplace_back(start, std::max(start, i - 1));
            start = std::max(start + 1, i);
        }
        from = i + 1;
    }
    if (start < n || lines.empty())
        lines.emplace_back(start, n - 1);
    return lines;
}

int CBrxEdt_FindResultView::LineWidth() const { return std::max(RowsWidth() - 2 * kMargin - 16, 40); }

int CBrxEdt_FindResultView::RowsWidth() const
{
    // The scroll bar's strip stays free whether or not the bar shows, so rows keep their lines.
    return width() - m_bar->sizeHint().width();
}

void CBrxEdt_FindResultView::Layout(FindResultRow& row)
{
    const QFontMetrics fm(m_font);
    row.lines = BreakLines(row.text, fm, LineWidth());
    // The page line, then the text's lines.
    const int text = int(row.lines.size() + 1) * fm.height() + int(row.lines.size()) * kLineGap;
    row.height = std::max(text + 16, kMinRowHeight);
    ++m_rowsLaidOut;
}

void CBrxEdt_FindResultView::PlaceRowsFrom(size_t first)
{
    int top = first == 0 ? kMargin : m_rows[first - 1].top + m_rows[first - 1].height + kRowGap;
    for (size_t i = first; i < m_rows.size(); ++i) {
        m_rows[i].top = top;
        top += m_rows[i].height + kRowGap;
    }
}

void CBrxEdt_FindResultView::Relayout()
{
    for (FindResultRow& row : m_rows)
        Layout(row);
    PlaceRowsFrom(0);
    ScrollTo(m_scroll);
    update();
}

int CBrxEdt_FindResultView::ContentHeight() const
{
    return m_rows.empty() ? 0 : m_rows.back().top + m_rows.back().height + kMargin;
}

void CBrxEdt_FindResultView::ScrollTo(int pos)
{
    m_scroll = std::clamp(pos, 0, std::max(0, ContentHeight() - height()));
    const QSignalBlocker quiet(m_bar);
    const int last = std::max(0, ContentHeight() - height());
    m_bar->setRange(0, last);
    m_bar->setPageStep(std::max(height(), 1));
    m_bar->setValue(m_scroll);
    m_bar->setVisible(last > 0);
}

void CBrxEdt_FindResultView::OnSize(UINT, int, int)
{
    const int barWidth = m_bar->sizeHint().width();
    m_bar->setGeometry(width() - barWidth, 0, barWidth, height());
    Relayout();
}

void CBrxEdt_FindResultView::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), kResultBackground);
    g.setPen(kRule);
    g.drawLine(kMargin, 1, width(), 1);
    g.setFont(m_font);
    const QFontMetrics fm(m_font);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const FindResultRow& row = m_rows[size_t(i)];
        const QRect r(kMargin + 4, row.top - m_scroll, RowsWidth() - 2 * kMargin - 8, row.height);
        if (r.bottom() < 0)
            continue;
        if (r.top() > height())
            break;
        const std::vector<std::pair<int, int>> marks = MarkedRanges(row);
        int y = r.top() + 8;
        g.setPen(kPageText);
        g.drawText(r.left() + 8, y + fm.ascent(), m_pageFormat.arg(row.page + 1));
        y += fm.height() + kLineGap;
        for (auto [first, last] : row.lines) {
            // A line broken after a comma would start with the blank that followed it.
            while (first < last && row.text[first] == QLatin1Char(' '))
                ++first;
            // Drawn as one layout per line so that every character finds a font that has it and
            // marks combine with their letters, with the hit marked inside it.
            QTextLayout layout(row.text.mid(first, last - first + 1), m_font);
            QList<QTextLayout::FormatRange> formats;
            for (size_t m = 0; m < marks.size(); ++m) {
                const auto [s, e] = marks[m];
                const int from = std::max(s, first), to = std::min(e, last);
                if (from > to)
                    continue;
                QTextLayout::FormatRange f;
                f.start = from - first;
                f.length = to - from + 1;
                f.format.setForeground(kMatch);
                // Several hits of one line make several rows: each row's own hit stands out.
                if (row.hit >= 0 && m + 1 == marks.size())
                    f.format.setBackground(kMatchBack);
                formats << f;
            }
            layout.setFormats(formats);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid())
                line.setLineWidth(1e6);
            layout.endLayout();
            g.setPen(Qt::black);
            layout.draw(&g, QPointF(r.left() + 8, y));
            y += fm.height() + kLineGap;
        }
        g.setPen(i == m_hovered ? kHoverBorder : kBorder);
        g.setBrush(Qt::NoBrush);
        g.drawRect(r);
    }
}

std::vector<std::pair<int, int>> CBrxEdt_FindResultView::MarkedRanges(const FindResultRow& row) const
{
    // Every occurrence of the text in the row whatever its case, and the row's own hit.
    std::vector<std::pair<int, int>> marks;
    if (!m_text.isEmpty())
        for (int at = row.text.indexOf(m_text, 0, Qt::CaseInsensitive); at >= 0;
             at = row.text.indexOf(m_text, at + 1, Qt::CaseInsensitive))
            marks.emplace_back(at, at + int(m_text.size()) - 1);
    // The row's own hit last, so that its background is drawn over the others' text colour.
    if (row.hit >= 0 && row.hitLength > 0)
        marks.emplace_back(row.hit, row.hit + row.hitLength - 1);
    return marks;
}

int CBrxEdt_FindResultView::RowAt(CPoint pt) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const FindResultRow& row = m_rows[size_t(i)];
        const QRect r(kMargin + 4, row.top - m_scroll, RowsWidth() - 2 * kMargin - 8, row.height);
        if (r.contains(pt.x, pt.y))
            return i;
    }
    return -1;
}

void CBrxEdt_FindResultView::OnMouseMove(UINT, CPoint pt)
{
    const int row = RowAt(pt);
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void CBrxEdt_FindResultView::OnMouseLeave()
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}

void CBrxEdt_FindResultView::OnLButtonDown(UINT, CPoint pt) { m_pressed = RowAt(pt); }

void CBrxEdt_FindResultView::OnLButtonUp(UINT, CPoint pt)
{
    const int row = RowAt(pt);
    if (row >= 0 && row == m_pressed)
        OpenRow(row);
    m_pressed = -1;
}

BOOL CBrxEdt_FindResultView::OnMouseWheel(UINT, short delta, CPoint)
{
    ScrollTo(m_scroll - delta * kResultWheelStep / 120);
    update();
    return TRUE;
}

PdfRectF CBrxEdt_FindResultView::FirstLineOf(const std::vector<PdfRectF>& rects)
{
    if (rects.empty())
        return {};
    PdfRectF u = rects.front();
    for (size_t i = 1; i < rects.size(); ++i) {
        const PdfRectF& r = rects[i];
        // A rectangle below the union's line, or left of its right edge, starts another line.
        if (u.bottom + (r.top - r.bottom) / 2 > r.top || u.right > r.left)
            break;
        u.left = std::min(u.left, r.left);
        u.bottom = std::min(u.bottom, r.bottom);
        u.right = std::max(u.right, r.right);
        u.top = std::max(u.top, r.top);
    }
    return u;
}

void CBrxEdt_FindResultView::OpenRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || !m_pageView)
        return;
    const FindResultRow& row = m_rows[size_t(index)];
    if (row.page < 0 || row.page >= m_pageView->GetPageCount())
        return;
    if (!row.rects.empty()) {
        m_pageView->ScrollToPageRect(row.page, FirstLineOf(row.rects));
        return;
    }
    // A comment: its page, and the comment selected there when it is still on the page.
    m_pageView->GoToPage(row.page, 1);
    CBrxEdtPage* page = m_doc && row.annotId ? m_doc->GetPage(row.page) : nullptr;
    // The comment is looked up on the user's click: the page's recording gives the document back.
    const RecordingsCalledOff off(page && page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    IPdfEngineAnnot* annot = list ? list->GetById(row.annotId) : nullptr;
    if (!annot || list->IndexOf(annot) < 0)
        return;
    m_doc->ClearSelection();
    const CAnnotSelItem item = CAnnotSelItem::ForAnnot(annot, page);
    m_doc->AddToSelection(&item);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
}

#include "moc_FindResultView.cpp"
