/*
 * Turns the progress of a result view's search into one wrapped line of text and a bar. Each
 * SearchProgress signal leads to Refresh, which takes a fresh snapshot of the view, rebuilds the
 * text and announces when another height is needed. Painting uses only that snapshot and text, and
 * shares TextRect with the height calculation so that both wrap alike.
 */
#include "navpanes/search/FindResultStatus.h"

#include "app/Language.h"
#include "navpanes/search/FindResultView.h"
#include "resources/ResourceIds.h"

#include <QPainter>

namespace {
constexpr int kStatusPadX = 12, kStatusPadY = 6, kStatusBarHeight = 3, kStatusMaxLines = 3;
constexpr int kStatusTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
const QColor kStatusBackground(245, 247, 250), kStatusText(64, 64, 64), kStatusTrack(223, 223, 223),
    kStatusBar(0, 158, 158);
} // namespace

// Up to three parts are joined by "; ": progress or the stopped notice, the result count, and the
// pages not read. While a search runs with no result yet, the count is left out, since "no
// results" would be premature. A search that ran to its end shows no page counts.
QString FindStatusText(const FindSearchState& state, const QLocale& locale)
{
    if (!state.searched)
        return QString();
    QStringList parts;
    if (state.running)
        parts << LoadLangString(IDS_SEARCH_PROGRESS)
                     .arg(locale.toString(state.pagesRead), locale.toString(state.pagesToRead));
    else if (state.stopped)
        parts << LoadLangString(IDS_SEARCH_STOPPED)
                     .arg(locale.toString(state.pagesRead), locale.toString(state.pagesToRead));
    if (state.results == 1)
        parts << LoadLangString(IDS_SEARCH_ONE_RESULT);
    else if (state.results > 0)
        parts << LoadLangString(IDS_SEARCH_RESULTS).arg(locale.toString(state.results));
    else if (!state.running)
        parts << LoadLangString(IDS_SEARCH_NO_RESULTS);
    if (state.unreadable > 0)
        parts << LoadLangString(IDS_SEARCH_PAGES_NOT_READ).arg(locale.toString(state.unreadable));
    return parts.join(QStringLiteral("; "));
}

FindSearchState FindSearchStateOf(const CBrxEdt_FindResultView& view)
{
    FindSearchState state;
    state.searched = view.HasSearched();
    state.running = view.IsSearching();
    state.stopped = view.WasStopped();
    state.pagesRead = view.GetPagesRead();
    state.pagesToRead = view.GetPagesToRead();
    state.unreadable = view.GetUnreadablePages();
    state.results = view.GetRowCount();
    return state;
}

CFindResultStatus::CFindResultStatus(QWidget* parent, CBrxEdt_FindResultView* results)
    : CWnd(parent), m_results(results)
{
    // With no view there is nothing to follow: Refresh returns at once, the text stays empty and
    // the preferred height is 0.
    if (results)
        connect(results, &CBrxEdt_FindResultView::SearchProgress, this, &CFindResultStatus::Refresh);
    Refresh();
}

QRect CFindResultStatus::TextRect(int width, const QString& text) const
{
    // The text wraps at its blanks within the pane, on as many lines as it needs (up to three).
    const QFontMetrics fm = fontMetrics();
    // At least 1, so that a pane narrower than its padding still gives a valid rectangle to
    // measure in.
    const int textWidth = std::max(width - 2 * kStatusPadX, 1);
    const QRect needed = fm.boundingRect(QRect(0, 0, textWidth, fm.height() * kStatusMaxLines), kStatusTextFlags, text);
    return QRect(kStatusPadX, kStatusPadY, textWidth,
                 std::clamp(needed.height(), fm.height(), fm.height() * kStatusMaxLines));
}

int CFindResultStatus::PreferredHeight(int width) const
{
    if (m_text.isEmpty())
        return 0; // nothing searched yet
    // The bar's strip is counted even when no search runs, so the line keeps its height when the
    // bar goes. With a font height of 15, one line needs 15 + 12 + 3 + 1 = 31.
    return TextRect(width, m_text).height() + 2 * kStatusPadY + kStatusBarHeight + 1;
}

void CFindResultStatus::Refresh()
{
    if (!m_results)
        return;
    m_state = FindSearchStateOf(*m_results);
    const QString text = FindStatusText(m_state);
    if (text != m_text) {
        // PreferredHeight measures m_text, so the old height must be taken before the text is
        // replaced. The first search goes from 0 to a real height and so emits the signal.
        const int height = PreferredHeight(width());
        m_text = text;
        SetWindowText(text);
        if (PreferredHeight(width()) != height)
            emit HeightChanged();
    }
    update();
}

void CFindResultStatus::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), kStatusBackground);
    const QRect box = TextRect(width(), m_text);
    g.setPen(kStatusText);
    g.drawText(box, kStatusTextFlags, m_text);
    // The page count is the divisor below, so it must not be zero.
    if (m_state.running && m_state.pagesToRead > 0) {
        const QRect track(box.left(), box.bottom() + 3, box.width(), kStatusBarHeight);
        g.fillRect(track, kStatusTrack);
        // The product is taken in 64 bits because width times pages can exceed an int. With a
        // track of 276 and 5 of 20 pages read, the bar is 69 wide.
        g.fillRect(QRect(track.left(), track.top(),
                         int(qint64(track.width()) * m_state.pagesRead / m_state.pagesToRead), kStatusBarHeight),
                   kStatusBar);
    }
}

#include "moc_FindResultStatus.cpp"
