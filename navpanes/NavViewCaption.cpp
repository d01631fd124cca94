/*
 * Paints a pane's title and tool bar and turns mouse input into button actions. The buttons are
 * drawn objects found by hit test, so pressing, hovering and tooltips all pass through the
 * caption's own handlers. A derived caption hands its rows to BuildToolBar in its constructor;
 * without a tool bar the caption still paints its title and reports a height. Commands are offered
 * to the base window first, then to the pane's view.
 */
#include "navpanes/NavViewCaption.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kTitleBand = 40, kToolBarTop = 48, kToolBarBottomGap = 12, kToolBarLeft = 8;

} // namespace

CNavViewCaption::CNavViewCaption(QWidget* parent) : CWnd(parent)
{
    // Hover highlighting needs move events while no mouse button is held, and Qt sends those only
    // with tracking on.
    setMouseTracking(true);
    // Qt no longer clears the background, so OnPaint has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CNavViewCaption::~CNavViewCaption() = default;

void CNavViewCaption::BuildToolBar(const ToolRow* rows, int count)
{
    m_toolBar = std::make_unique<CToolButtonGroup>(this, FALSE);
    m_toolBar->SetSpacing(4);
    m_toolBar->SetShowText(FALSE);
    for (int i = 0; i < count; ++i) {
        const ToolRow& row = rows[i];
        auto* b = new CToolButton();
        b->SetIconSize(24, 24);
        b->SetShowText(FALSE);
        b->SetBkColor(RGB(245, 247, 250));
        b->SetHoverBkColor(RGB(220, 222, 235));
        b->SetPressedBkColor(RGB(196, 198, 200));
        b->SetHighlightModes(TRUE, TRUE);
        if (row.menuId > 0) {
            b->SetMenuId(row.menuId);
            b->SetMenuFromMainWindow(FALSE);
        }
        const QString tip = LoadLangString(row.tooltip);
        const QString text;
        b->Create(&text, &tip, CRect(), this, this, SkinPath(QString::fromLatin1(row.icon)), int(row.command));
        m_toolBar->Add(b);
    }
}

void CNavViewCaption::LayoutToolBar(int width)
{
    if (!m_toolBar)
        return;
    // Takes the margin off both sides, with room for one 24-pixel icon as the floor: width 200
    // wraps at 184, width 30 at 24 instead of 14.
    m_toolBar->SetWrapWidth(std::max(width - 2 * kToolBarLeft, 24));
    m_toolBar->SetOrigin(CPoint(kToolBarLeft, kToolBarTop), TRUE);
}

void CNavViewCaption::GetHeaderHeight(int width, int* height)
{
    if (m_toolBar) {
        // Wrapping decides the height, so the bar is laid out at this width before its rectangle
        // is read, and the buttons stay there until the next layout. A bar 24 high gives 48 + 24 +
        // 12 = 84.
        LayoutToolBar(width);
        *height = kToolBarTop + m_toolBar->GetRect().Height() + kToolBarBottomGap;
        return;
    }
    *height = kToolBarTop;
}

CDrawButton* CNavViewCaption::FindShownButton(int id) const
{
    CDrawButton* b = m_toolBar ? m_toolBar->FindById(id) : nullptr;
    // The caption's own isVisible counts too, so a button in a hidden pane is not reported as
    // shown.
    return b && b->IsVisible() && !b->GetRect().IsRectEmpty() && isVisible() ? b : nullptr;
}

BOOL CNavViewCaption::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (CWnd::OnCmdMsg(id, ui))
        return TRUE;
    // The QPointer turns null when the view is destroyed; the command then counts as not handled.
    return m_view && m_view->OnCmdMsg(id, ui);
}

void CNavViewCaption::OnIdleUpdateCmdUI()
{
    if (m_toolBar && isVisible())
        m_toolBar->UpdateCmdUI();
}

void CNavViewCaption::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        LayoutToolBar(cx);
}

void CNavViewCaption::OnPaint()
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, QColor(245, 247, 250));
    if (!m_title.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(r.left() + 8, r.top(), r.width() - 8, kTitleBand),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    }
    if (m_toolBar) {
        CDC dc(&painter);
        m_toolBar->Draw(&dc);
    }
    painter.setPen(QColor(223, 223, 223));
    painter.drawLine(r.left() + 12, r.bottom(), r.right(), r.bottom());
}

void CNavViewCaption::OnLButtonDown(UINT, CPoint pt)
{
    CDrawButton* b = m_toolBar ? m_toolBar->HitTest(pt) : nullptr;
    // Remembered for the release. A checked button is remembered too, though it gets no press
    // call, so its release can still reach it.
    m_pressed = b && b->IsVisible() && b->IsEnabled() ? b : nullptr;
    if (m_pressed && !m_pressed->IsChecked())
        m_pressed->OnLButtonDown(pt); // the Options button opens its menu here
}

void CNavViewCaption::OnLButtonUp(UINT, CPoint pt)
{
    CDrawButton* b = m_toolBar ? m_toolBar->HitTest(pt) : nullptr;
    CDrawButton* pressed = m_pressed;
    // Cleared before the button acts, so no old press is pending while its handler runs. A release
    // over a different button only repaints.
    m_pressed = nullptr;
    if (b && b == pressed && b->IsVisible())
        b->OnLButtonUp(pt);
    update();
}

void CNavViewCaption::OnMouseMove(UINT, CPoint pt)
{
    if (m_tracker.OnMouseMove(pt))
        update();
}

void CNavViewCaption::OnMouseLeave()
{
    m_tracker.OnMouseLeave();
    update();
}

bool CNavViewCaption::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        CDrawButton* b = m_toolBar ? m_toolBar->HitTest(CPoint(help->pos())) : nullptr;
        // The button's rectangle goes with the text so that Qt hides the tip once the cursor
        // leaves that button.
        if (b && !b->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), b->GetTooltip(), this, b->GetRect().ToQt());
        else
            QToolTip::hideText();
        return true;
    }
    return CWnd::event(e);
}

CNavPageThumbnCaption::CNavPageThumbnCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {
        {ID_NAV_OPTIONS, IDS_NAV_OPTIONS, "Navagation\\Options.pdf", int(IDR_THUMBNAILS)},
        {ID_THUMB_ZOOM_IN, IDS_THUMB_ENLARGE, "Navagation\\Thumb\\Zoomin.pdf", 0},
        {ID_THUMB_ZOOM_OUT, IDS_THUMB_REDUCE, "Navagation\\Thumb\\Zoomout.pdf", 0},
        {ID_THUMB_ROTATE_LEFT, IDS_THUMB_ROTATE_LEFT, "Navagation\\Thumb\\RotateLeft.pdf", 0},
        {ID_THUMB_ROTATE_RIGHT, IDS_THUMB_ROTATE_RIGHT, "Navagation\\Thumb\\RotateRight.pdf", 0},
        {ID_THUMB_DELETE, IDS_THUMB_DELETE, "Navagation\\Del.pdf", 0},
    };
    BuildToolBar(kRows, int(std::size(kRows)));
}

#include "moc_NavViewCaption.cpp"
