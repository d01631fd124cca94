/*
 * Keeps the rows of a result list in list space, a fixed coordinate system that scrolling never
 * alters, and maps it to the window through m_offset, which is zero or negative. Layout gives the
 * documents and the hits of expanded ones their rectangles, then clamps the offset and refreshes
 * the scroll bar, so it has to run after rows are added, removed, expanded or collapsed and before
 * they are painted or hit-tested. Painting adds the offset to a row, while mouse handling
 * subtracts it from the pointer's position. A click marks the row, toggles the document when it
 * falls on the expander, and ends by opening the document at the hit.
 */
#include "navpanes/search/SearchResultTree.h"

#include "app/AppServices.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "navpanes/search/FindResultView.h"
#include "ui/controls/SkinFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kTop = 4, kGap = 4, kLeft = 8, kIconGap = 4, kLineStep = 24, kExpanderWidth = 24;
const QColor kHoverBack(204, 204, 204), kClickedBack(192, 192, 192), kMatch(242, 108, 66);

// Measured in logical units, so a high-density picture takes the room it covers on screen; a null
// image takes none.
int IconWidth(const QImage& image) { return image.isNull() ? 0 : int(image.deviceIndependentSize().width()); }
int IconHeight(const QImage& image) { return image.isNull() ? 0 : int(image.deviceIndependentSize().height()); }

void DrawIcon(QPainter& g, const QImage& image, int x, const QRect& row)
{
    if (!image.isNull())
        g.drawImage(QPoint(x, row.top() + (row.height() - IconHeight(image)) / 2), image);
}

} // namespace

// The width is ignored because a hit is drawn on a single line and never wraps.
void CSearchResultHitNode::Measure(const QFontMetrics& fm, int, int* height) const
{
    *height = std::max(fm.height(), IconHeight(icon));
}

void CSearchResultHitNode::FillRow(QPainter& g, const QRect& r) const
{
    g.fillRect(r, state == 1 ? kHoverBack : state == 2 ? kClickedBack : QColor(Qt::white));
}

void CSearchResultHitNode::Draw(QPainter& g, int offset, const QString& searchText) const
{
    const QRect r = row.ToQt().translated(0, offset);
    FillRow(g, r);
    DrawIcon(g, icon, r.left(), r);
    const int textLeft = r.left() + IconWidth(icon) + kIconGap;
    const QRect textRect(textLeft, r.top(), std::max(r.right() - textLeft, 1), r.height());
    g.setPen(Qt::black);
    g.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    // An empty text is found at every position with length 0, so the loop below would never
    // advance.
    if (searchText.isEmpty())
        return;
    // Each occurrence written as searched, left to right without overlap, drawn again in colour.
    const QFontMetrics fm(g.font());
    g.setPen(kMatch);
    // The search resumes behind the match: in "a cat, cat" with "cat" the first match is at 2, the
    // next search starts at 5 and finds 7. The width of the text before a match gives its x, so
    // the coloured copy lands on the black one.
    for (int at = text.indexOf(searchText); at >= 0; at = text.indexOf(searchText, at + int(searchText.size()))) {
        const int x = textLeft + fm.horizontalAdvance(text.left(at));
        g.drawText(QRect(x, r.top(), std::max(textRect.right() - x, 1), r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.mid(at, searchText.size()));
    }
}

void CSearchResultFileNode::Measure(const QFontMetrics& fm, int width, int* height) const
{
    const int textWidth = std::max(width - kLeft - IconWidth(collapsedIcon) - IconWidth(icon) - 2 * kIconGap, 20);
    // The rectangle's great height leaves the wrapped path free to take as many lines as it needs;
    // the result is the height actually used.
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, path);
    *height = std::max(textRect.height(), IconHeight(icon));
}

// Spans the full row height, so a click beside the picture's top or bottom still counts. Layout
// also takes the hits' indent from this width.
CRect CSearchResultFileNode::ExpanderRect() const
{
    const int width = expandedIcon.isNull() ? kExpanderWidth : IconWidth(expandedIcon);
    return CRect(row.left, row.top, row.left + width, row.bottom);
}

void CSearchResultFileNode::Draw(QPainter& g, int offset, const QString& searchText) const
{
    const QRect r = row.ToQt().translated(0, offset);
    FillRow(g, r);
    const QImage& expander = expanded && !expandedIcon.isNull() ? expandedIcon : collapsedIcon;
    int x = r.left();
    DrawIcon(g, expander, x, r);
    x += IconWidth(expander) + kIconGap;
    DrawIcon(g, icon, x, r);
    x += IconWidth(icon) + kIconGap;
    g.setPen(Qt::black);
    g.drawText(QRect(x, r.top(), std::max(r.right() - x, 1), r.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, path);
    // A document draws its own hits, which is why OnPaint walks just the documents.
    if (expanded)
        for (const auto& hit : children)
            hit->Draw(g, offset, searchText);
}

void CSearchResultFileNode::AddHit(std::unique_ptr<CSearchResultHitNode> hit)
{
    const int hitPage = hit->page;
    // Relies on children being sorted by page, which this insertion preserves: a hit of page 3
    // added to pages 1, 3, 3, 5 goes in before the 5.
    auto at = std::upper_bound(children.begin(), children.end(), hitPage,
                               [](int p, const std::unique_ptr<CSearchResultHitNode>& n) { return p < n->page; });
    children.insert(at, std::move(hit));
}

CSearchResultTree::CSearchResultTree(QWidget* parent) : CWnd(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    // Without tracking, moves would arrive only while a button is held, and rows would not light
    // up under the pointer.
    setMouseTracking(true);
    m_font = SkinFont(QStringLiteral("Segoe UI"), 24);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setEnabled(false);
    // The signal comes before the bar's value changes, so the new offset is worked out from
    // m_offset, and from the slider position when dragging. Scrolling down makes the offset
    // smaller. Steps may overshoot, as SetOffset clamps them.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        int offset = m_offset;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            offset -= kLineStep;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            offset += kLineStep;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            offset -= height();
            break;
        case QAbstractSlider::SliderPageStepSub:
            offset += height();
            break;
        case QAbstractSlider::SliderToMinimum:
            offset = 0;
            break;
        case QAbstractSlider::SliderToMaximum:
            offset = -m_total;
            break;
        case QAbstractSlider::SliderMove:
            offset = -m_scrollBar->sliderPosition();
            break;
        default:
            return;
        }
        if (SetOffset(offset))
            repaint();
        // Runs even when the offset stayed the same, to put the bar back in line with the clamped
        // position.
        UpdateScrollBar();
    });
}

CSearchResultTree::~CSearchResultTree() = default;

int CSearchResultTree::ClientWidth() const { return width() - (m_scrollBar->isVisible() ? m_scrollBar->width() : 0); }

CSearchResultFileNode* CSearchResultTree::AddNode(std::unique_ptr<CSearchResultFileNode> node)
{
    CSearchResultFileNode* added = node.get();
    // Taken before the node is added: if the last row already ends below the window, the new one
    // starts below it too and needs no repaint.
    const bool wasVisible = LastBottom() + m_offset <= height();
    m_nodes.push_back(std::move(node));
    Layout();
    if (wasVisible)
        update();
    return added;
}

void CSearchResultTree::HitsAdded(CSearchResultFileNode* node)
{
    // Hits of a collapsed document have no place in the layout yet; Toggle lays them out on
    // expanding.
    if (node && node->expanded) {
        Layout();
        update();
    }
}

void CSearchResultTree::Clear()
{
    // Both point into m_nodes, so they are reset before the nodes are destroyed.
    m_hover = m_clicked = nullptr;
    m_nodes.clear();
    m_offset = 0;
    Layout();
    update();
}

int CSearchResultTree::LastBottom() const
{
    if (m_nodes.empty())
        return 0;
    const CSearchResultFileNode* last = m_nodes.back().get();
    if (last->expanded && !last->children.empty())
        return last->children.back()->row.bottom;
    return last->row.bottom;
}

void CSearchResultTree::Layout()
{
    const QFontMetrics fm(m_font);
    const int right = ClientWidth();
    int y = kTop;
    for (const auto& node : m_nodes) {
        int h = 0;
        node->Measure(fm, right - kLeft, &h);
        node->row = CRect(kLeft, y, right, y + h);
        y += h + kGap;
        if (!node->expanded)
            continue;
        // Indented by the widths of the expander and the document picture (their room when the
        // skin has none).
        const int indent =
            kLeft + node->ExpanderRect().Width() + (node->icon.isNull() ? kExpanderWidth : IconWidth(node->icon));
        for (const auto& hit : node->children) {
            hit->Measure(fm, right - indent, &h);
            hit->row = CRect(indent, y, right, y + h);
            y += h + kGap;
        }
    }
    // Includes the gap below the last row. The offset is clamped next because it depends on the
    // new rows, as when collapsing shortens the list, and the bar comes last because it shows
    // both.
    m_total = y;
    SetOffset(m_offset);
    UpdateScrollBar();
}

void CSearchResultTree::UpdateScrollBar()
{
    const QSignalBlocker block(m_scrollBar);
    const bool needed = height() < m_total;
    m_scrollBar->setEnabled(needed);
    // Matches the limit in SetOffset: with a height of 300 and a total of 1000 the last row ends
    // at 996, so the range is 0 to 700 and the lowest offset 300 - 996 - 4 = -700.
    m_scrollBar->setRange(0, needed ? m_total - height() : 0);
    m_scrollBar->setPageStep(height() + 1);
    m_scrollBar->setSingleStep(kLineStep);
    m_scrollBar->setValue(-m_offset);
}

bool CSearchResultTree::SetOffset(int offset)
{
    // The last row's bottom stays at or below the client bottom, the first row's top at or above
    // its margin.
    const int lowest = std::min(0, height() - LastBottom() - kGap);
    offset = std::clamp(offset, lowest, 0);
    if (m_nodes.empty())
        offset = 0;
    if (offset == m_offset)
        return false;
    m_offset = offset;
    return true;
}

void CSearchResultTree::OnSize(UINT, int cx, int cy)
{
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(cx - barWidth, 0, barWidth, cy);
    // Paths wrap to the width, so a resize can change row heights and everything below them.
    if (cx > 0 && cy > 0)
        Layout();
}

void CSearchResultTree::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), Qt::white);
    g.setFont(m_font);
    for (const auto& node : m_nodes) {
        // Documents run downwards, so the first one below the window ends the painting. Those
        // above it are still drawn, since their hits may reach into view.
        if (node->row.top + m_offset > height())
            break;
        node->Draw(g, m_offset, m_searchText);
    }
}

CSearchResultHitNode* CSearchResultTree::NodeFromPoint(CPoint pt) const
{
    for (const auto& node : m_nodes)
        if (node->row.PtInRect(pt))
            return node.get();
    for (const auto& node : m_nodes) {
        // Collapsed hits keep the rectangles of their last layout, which may now overlap other
        // rows, so they must be skipped.
        if (!node->expanded)
            continue;
        for (const auto& hit : node->children)
            if (hit->row.PtInRect(pt))
                return hit.get();
    }
    return nullptr;
}

// Compares addresses without reading the node, so null or a node no longer in the tree gives null.
CSearchResultFileNode* CSearchResultTree::FileOf(const CSearchResultHitNode* node) const
{
    for (const auto& file : m_nodes) {
        if (file.get() == node)
            return file.get();
        for (const auto& hit : file->children)
            if (hit.get() == node)
                return file.get();
    }
    return nullptr;
}

void CSearchResultTree::OnMouseMove(UINT, CPoint pt)
{
    setCursor(Qt::ArrowCursor);
    // Window to list space: with an offset of -100, a pointer at y 30 is over list position 130.
    CSearchResultHitNode* node = NodeFromPoint(CPoint(pt.x, pt.y - m_offset));
    if (node == m_hover)
        return;
    // The clicked row keeps its own colour while the pointer enters and leaves it.
    if (m_hover && m_hover != m_clicked)
        m_hover->state = 0;
    m_hover = node;
    if (m_hover && m_hover != m_clicked)
        m_hover->state = 1;
    update();
}

void CSearchResultTree::OnMouseLeave()
{
    if (m_hover && m_hover != m_clicked)
        m_hover->state = 0;
    m_hover = nullptr;
    update();
}

void CSearchResultTree::Toggle(CSearchResultFileNode* node)
{
    if (!node)
        return;
    node->expanded = !node->expanded;
    Layout();
    update();
}

void CSearchResultTree::OnLButtonDown(UINT, CPoint pt)
{
    const CPoint listPt(pt.x, pt.y - m_offset);
    CSearchResultHitNode* node = NodeFromPoint(listPt);
    if (m_clicked)
        m_clicked->state = 0;
    m_clicked = node;
    if (!node) {
        update();
        return;
    }
    node->state = 2;
    if (node->IsFileNode()) {
        auto* file = static_cast<CSearchResultFileNode*>(node);
        if (file->ExpanderRect().PtInRect(listPt))
            Toggle(file);
    }
    update();
    // Comes last, since opening the document may change the tree and leave the node dangling. A
    // click on the expander gets here too.
    ShowHit(node);
}

void CSearchResultTree::ShowHit(CSearchResultHitNode* node)
{
    CSearchResultFileNode* file = FileOf(node);
    IAppServices* app = GetAppServices();
    if (!file || !app)
        return;
    // Opening may run a password prompt; the tree may change meanwhile, so keep copies.
    const QString path = file->path;
    // For a document this is the hit with the lowest page, as children are sorted; one without
    // hits opens nothing.
    CSearchResultHitNode* hit =
        node->IsFileNode() ? (file->children.empty() ? nullptr : file->children.front().get()) : node;
    if (!hit)
        return;
    const int page = hit->page;
    const std::vector<PdfRectF> rects = hit->rects;
    // Guarded, because the window may be destroyed while the document opens.
    const QPointer<QWidget> list = window();
    IDocServices* doc = app->OpenDocument(path);
    if (!doc)
        return;
    CBrxEdtPage* pageObject = doc->GetPage(page);
    IPDFViewSite* site = pageObject ? GetViewSite(pageObject) : nullptr;
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    if (rects.empty())
        view->GoToPage(page, 1); // a comment: its page
    else
        view->ScrollToPageRect(page, CBrxEdt_FindResultView::FirstLineOf(rects));
    // The results stay in front, ready for the next click.
    if (list && list->isVisible())
        list->activateWindow();
}

BOOL CSearchResultTree::OnMouseWheel(UINT, short delta, CPoint)
{
    if (m_nodes.empty())
        return TRUE;
    // The wheel distance is used as pixels: a standard notch of 120 moves the list by five line
    // steps, and turning away from the user raises the offset towards the top.
    if (SetOffset(m_offset + delta)) {
        update();
        UpdateScrollBar();
    }
    return TRUE;
}

#include "moc_SearchResultTree.cpp"
