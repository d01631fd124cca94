/*
 * Draws the band above the comment list and turns its clicks into searches. The text box is a
 * child widget, while the clear cross and the search button are only painted and are hit-tested by
 * rectangle. OnSize places the search row and the toolbar, OnPaint draws from those positions, and
 * OnLButtonUp leads to OnSearch or OnClear, which reach the list through Pane().
 */
#include "navpanes/comments/NavAnnotListView.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"

#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kSearchTop = 48, kSearchBottom = 72, kToolBarTop = 88, kToolBarGap = 12;
const QColor kBack(245, 247, 250), kHot(220, 222, 235);

// Painting and hit testing both derive the button from the current width, so they cannot drift
// apart. A width of 300 gives x 272 to 296, leaving 4 pixels at the right.
QRect SearchButtonRect(int right) { return QRect(right - 28, kSearchTop, 24, kSearchBottom - kSearchTop); }

} // namespace

CNavAnnotListCaption::CNavAnnotListCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {
        {ID_NAV_OPTIONS, IDS_NAV_OPTIONS, "Navagation\\Options.pdf", int(IDR_NAV_ANNOT_OPTIONS)},
        {ID_ANNOT_LIST_SORT, IDS_ANNOT_LIST_SORT, "Navagation\\Annot\\SortItem.pdf", 0},
        {ID_ANNOT_LIST_EXPAND_ALL, IDS_ANNOT_LIST_EXPAND_ALL, "Navagation\\Annot\\ExpandAll.pdf", 0},
        {ID_ANNOT_LIST_COLLAPSE_ALL, IDS_ANNOT_LIST_COLLAPSE_ALL, "Navagation\\Annot\\CollapseAll.pdf", 0},
        {ID_ANNOT_LIST_FILTER, IDS_ANNOT_LIST_FILTER, "Navagation\\Annot\\Filter.pdf", 0},
    };
    BuildToolBar(kRows, int(std::size(kRows)));
    // Sorting, expanding or collapsing all, filtering and the import and export of the options
    // menu have no action here: their buttons and entries show disabled.
    for (UINT id : {ID_ANNOT_LIST_SORT, ID_ANNOT_LIST_EXPAND_ALL, ID_ANNOT_LIST_COLLAPSE_ALL, ID_ANNOT_LIST_FILTER,
                    ID_ANNOT_IMPORT, ID_ANNOT_EXPORT})
        OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("CommentSearchBox"));
    m_box->setPlaceholderText(LoadLangString(IDS_ANNOT_LIST_SEARCH_PROMPT));
    m_box->setFrame(false);
    m_box->setProperty("controlId", int(ID_ANNOT_LIST_SEARCH_BOX));
    // The command runs the same OnSearch as a click on the painted button.
    OnCommand(ID_ANNOT_LIST_SEARCH, [this] { OnSearch(); });
    m_searchIcon = RenderIconToBitmap(QStringLiteral("Navagation/Annot/Search.pdf"), 20, 20);
}

CBrxEdt_NavAnnotListView* CNavAnnotListCaption::Pane() const
{
    // The cast gives null when the attached view is missing or of another class, so callers test
    // the result.
    return qobject_cast<CBrxEdt_NavAnnotListView*>(GetView());
}

void CNavAnnotListCaption::OnSearch()
{
    if (CBrxEdt_NavAnnotListView* pane = Pane(); pane && !m_box->text().isEmpty())
        pane->Search(m_box->text());
}

void CNavAnnotListCaption::OnClear()
{
    // An empty box ends here, so the list is not asked to clear its results.
    if (m_box->text().isEmpty())
        return;
    m_box->clear();
    if (CBrxEdt_NavAnnotListView* pane = Pane())
        pane->ClearSearch();
}

void CNavAnnotListCaption::LayoutSearchRow(int width)
{
    // The row is laid out from right to left. At width 300 the button starts at 272, the clear box
    // takes 240 to 264, and the text box gets 240 - 2 - 8 = 230 pixels from x 8. The floor of 10
    // keeps its width positive in a very narrow pane.
    const QRect button = SearchButtonRect(width);
    m_clearRect = CRect(button.left() - 32, kSearchTop, button.left() - 8, kSearchBottom);
    m_box->setGeometry(8, kSearchTop, std::max(m_clearRect.left - 2 - 8, 10), kSearchBottom - kSearchTop);
}

void CNavAnnotListCaption::GetHeaderHeight(int width, int* height)
{
    if (GetToolBar()) {
        // The wrap width and origin are set before the height is read, because wrapping decides
        // how tall the toolbar is. One of 24 pixels gives 88 + 24 + 12 = 124.
        GetToolBar()->SetWrapWidth(std::max(width - 16, 24));
        GetToolBar()->SetOrigin(CPoint(8, kToolBarTop), TRUE);
        *height = kToolBarTop + GetToolBar()->GetRect().Height() + kToolBarGap;
    } else {
        *height = kToolBarTop;
    }
}

void CNavAnnotListCaption::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    LayoutSearchRow(cx);
    int h = 0;
    // The height is dropped; the call is made because it also wraps and positions the toolbar.
    GetHeaderHeight(cx, &h);
}

void CNavAnnotListCaption::OnPaint()
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, kBack);
    if (!m_title.isEmpty()) {
        p.setFont(m_font);
        p.setPen(Qt::black);
        p.drawText(QRect(8, 0, r.width() - 8, 40), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // The clear box's cross, also while the box is empty.
    const QRectF cross = m_clearRect.ToQt().adjusted(8, 8, -8, -8);
    p.setPen(QPen(m_clearHovered ? QColor(120, 120, 120) : QColor(202, 202, 202), 2.0));
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.bottomLeft(), cross.topRight());
    p.setRenderHint(QPainter::Antialiasing, false);
    // One frame around the search box and the clear box.
    const bool hot = m_box->hasFocus() || m_box->underMouse();
    p.setPen(hot ? QColor(64, 144, 255) : QColor(204, 204, 204));
    p.setBrush(Qt::NoBrush);
    const QRect box = m_box->geometry().adjusted(-2, -2, 2, 2);
    // The right edge comes from the clear box, not the text box, so the frame closes around both.
    p.drawRect(QRect(box.topLeft(), QPoint(m_clearRect.right - 1, box.bottom())));
    // The search button.
    const QRect button = SearchButtonRect(r.width());
    p.setPen(kHot);
    p.setBrush(kBack);
    // A one-pixel outline reaches one pixel past its rectangle's width and height, hence the -1.
    p.drawRect(button.adjusted(0, 0, -1, -1));
    if (!m_searchIcon.isNull())
        p.drawImage(QRect(button.left() + 2, button.top() + 2, 20, 20), m_searchIcon);
    if (GetToolBar()) {
        CDC dc(&p);
        GetToolBar()->Draw(&dc);
    }
    p.setPen(QColor(223, 223, 223));
    p.drawLine(12, r.bottom(), r.right(), r.bottom());
}

void CNavAnnotListCaption::OnMouseMove(UINT flags, CPoint pt)
{
    const bool in = m_clearRect.PtInRect(pt);
    // Repaints only when the pointer crosses the edge of the clear box; that one move is not
    // passed to the base class.
    if (in != m_clearHovered) {
        m_clearHovered = in;
        update();
        return;
    }
    CNavViewCaption::OnMouseMove(flags, pt);
}

void CNavAnnotListCaption::OnLButtonUp(UINT flags, CPoint pt)
{
    if (m_clearRect.PtInRect(pt)) {
        OnClear();
        return;
    }
    if (SearchButtonRect(width()).contains(pt.x, pt.y)) {
        OnSearch();
        return;
    }
    CNavViewCaption::OnLButtonUp(flags, pt);
}
