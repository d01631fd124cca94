/*
 * Builds and runs the bar that floats over the page view: a table of rows becomes a group of
 * buttons, drawn over a cached background. Mouse events go to the button under the pointer, which
 * sends its command to the host view, while the pin, the zoom presets and the two-page switch are
 * dealt with here. OnIdleUpdateCmdUI brings the current tool, zoom, layout and page back into the
 * buttons. SetPage and SetZoom reveal the bar when what they show changes, and a timer hides it
 * again unless it is pinned or in use.
 */
#include "docview/PageBar.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/ToolNames.h"
#include "frame/ToolBoxes.h"
#include "frame/ToolButton.h"
#include "frame/ZoomButtons.h"
#include "platform/DC.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

// The position in this table is the command id less ID_ZOOM_PRESET_FIRST, so ID_ZOOM_PRESET_FIRST
// + 8 means 1.00. Order and length must stay in step with the preset ids, the command range in the
// constructor and the loop in OnLButtonUp.
const double ZoomPresetTable[21] = {0.01, 0.05, 0.10, 0.15, 0.25, 0.33, 0.50,  0.75,  1.00,  1.25, 1.50,
                                    2.00, 3.00, 4.00, 6.00, 8.00, 12.0, 16.00, 24.00, 32.00, 64.00};

namespace {

// A tooltip of 0 means none; a null icon marks a separator or a box that shows text.
struct BarRow {
    int command;
    int tooltip;
    const char* icon;
};
// The separators split the rows into groups, which GetBarSize drops from the end when space is
// short: first the pin, then the tools, then the page buttons. Other methods look buttons up by
// these ids and use several without a null test, so those rows must stay.
const BarRow kRows[] = {
    {ID_TWO_PAGES, ID_TWO_PAGES, "MainToolPane/Zoom/TwoPages.pdf"},
    {ID_ZOOM_MODE, ID_ZOOM_MODE, "MainToolPane/Zoom/Actual.pdf"},
    {ID_ZOOM_TO, ID_ZOOM_TO, nullptr},
    {ID_ZOOM_OUT, ID_ZOOM_OUT, "MainToolPane/Zoom/ZoomOut.pdf"},
    {ID_ZOOM_IN, ID_ZOOM_IN, "MainToolPane/Zoom/ZoomIn.pdf"},
    {ID_TOOL_SEPARATOR, 0, nullptr},
    {ID_PREV_PAGE, ID_PREV_PAGE, "MainToolPane/Basic/prevpage.pdf"},
    {ID_NEXT_PAGE, ID_NEXT_PAGE, "MainToolPane/Basic/nextpage.pdf"},
    {ID_GO_TO_PAGE, ID_GO_TO_PAGE, nullptr},
    {ID_TOOL_SEPARATOR, 0, nullptr},
    {ID_HAND_TOOL, ID_HAND_TOOL, "MainToolPane/Basic/handtool.pdf"},
    {ID_SELECT_TEXT_TOOL, ID_SELECT_TEXT_TOOL, "MainToolPane/Basic/selecttext.pdf"},
    {ID_TOOL_SEPARATOR, 0, nullptr},
    {ID_PIN_PAGE_BAR, ID_PIN_PAGE_BAR, "MainToolPane/Nail.pdf"},
};

// Short texts for buttons whose picture is missing from the skin folder.
QString FallbackText(int command)
{
    switch (command) {
    case ID_TWO_PAGES:
        return QStringLiteral("2");
    case ID_ZOOM_MODE:
        return QStringLiteral("Fit");
    case ID_ZOOM_OUT:
        return QStringLiteral("−");
    case ID_ZOOM_IN:
        return QStringLiteral("+");
    case ID_PREV_PAGE:
        return QStringLiteral("‹");
    case ID_NEXT_PAGE:
        return QStringLiteral("›");
    case ID_HAND_TOOL:
        return QStringLiteral("Hand");
    case ID_SELECT_TEXT_TOOL:
        return QStringLiteral("Text");
    case ID_PIN_PAGE_BAR:
        return QStringLiteral("Pin");
    default:
        return QString();
    }
}

} // namespace

CViewNavBar::CViewNavBar(CBrxEdt_PDFView* view) : CWnd(view), m_view(view)
{
    setMouseTracking(true);
    m_group = std::make_unique<CToolButtonGroup>(this, FALSE);
    m_group->SetSpacing(4);
    QFont font = this->font();
    // Qt gives a pixel size of -1 for a font set in points, which becomes 13 here; larger sizes
    // are capped, so 24 becomes 20.
    font.setPixelSize(std::min(font.pixelSize() > 0 ? font.pixelSize() : 13, 20));
    for (const BarRow& row : kRows) {
        CToolButton* button = nullptr;
        if (row.command == ID_GO_TO_PAGE) {
            button = new CPageNumberBox();
            button->SetFont(font);
        } else if (row.command == ID_ZOOM_TO) {
            button = new CZoomPercentBox();
        } else {
            button = new CToolButton();
        }
        const QString tooltip = row.tooltip ? LoadLangString("VorelPDF", UINT(row.tooltip)) : QString();
        // The pin and the zoom presets stay here: the presets share their ids with annotation tools.
        CWnd* target =
            row.command == ID_PIN_PAGE_BAR || row.command == ID_ZOOM_TO ? static_cast<CWnd*>(this) : CommandTarget();
        const bool separator = row.command == ID_TOOL_SEPARATOR;
        button->SetSeparator(separator);
        button->SetIconSize(20, 20);
        button->SetFont(font);
        QString text;
        if (row.command == ID_ZOOM_TO)
            text = QStringLiteral("100%");
        const QString icon = row.icon ? SkinPath(QString::fromLatin1(row.icon)) : QString();
        button->Create(&text, &tooltip, CRect(), this, target, separator ? QString() : icon, row.command);
        // Has to follow Create, which is given the picture's path: only then does an empty state
        // image show that the picture is missing.
        if (!separator && row.icon && button->GetStateImage(0).isNull())
            button->SetText(FallbackText(row.command));
        button->SetHighlightModes(TRUE, TRUE);
        if (row.command == ID_ZOOM_MODE) {
            button->SetMenuId(IDR_ZOOM_MODE);
            button->SetDropDownArrow(TRUE);
            button->SetMenuFromMainWindow(FALSE);
        } else if (row.command == ID_ZOOM_TO) {
            button->SetMenuId(IDR_ZOOM_PRESETS);
            button->SetDropDownArrow(TRUE);
            button->SetMenuFromMainWindow(FALSE);
        }
        m_group->Add(button);
    }
    m_tracker = std::make_unique<CDrawButtonTracker>([this](CPoint pt) { return m_group->HitTest(pt); });
    Relayout();
    // Both ends of the range count, giving 21 ids for the 21 presets. The box then shows the zoom
    // the view reports, not the preset asked for.
    OnCommandRange(ID_ZOOM_PRESET_FIRST, ID_ZOOM_PRESET_FIRST + 20, [this](UINT id) {
        m_view->SetZoomMode(1, float(ZoomPresetTable[id - ID_ZOOM_PRESET_FIRST]));
        SetZoom(m_view->GetZoom());
    });
    CCmdTarget::OnCommand(ID_PIN_PAGE_BAR, [] {
        if (auto* app = GetVorelApp())
            app->SetAlwaysShowFloatBar(app->GetAlwaysShowFloatBar() ? 0 : 1);
    });
}

CViewNavBar::~CViewNavBar() = default;

// The constructor asks for this while making the buttons, so the page view must already sit under
// its parents then for the commands to reach the host view.
CWnd* CViewNavBar::CommandTarget() const
{
    // The host view: the parent of the page view's parent; the page view itself when alone.
    CWnd* show = m_view ? m_view->GetParent() : nullptr;
    CWnd* host = show ? show->GetParent() : nullptr;
    return host ? host : m_view;
}

void CViewNavBar::Relayout()
{
    // The margin of 10 on each side is the 20 that GetBarSize adds to the group's width and
    // height.
    m_group->SetOrigin(CPoint(10, 10), FALSE);
    m_group->Layout();
}

// Measuring also sets which buttons are visible, so a call changes the bar as well as reporting
// its size. A m_maxWidth of 0 means no limit.
void CViewNavBar::GetBarSize(int* width, int* height)
{
    Relayout();
    const CRect rc = m_group->GetRect();
    // Cut after the last group (up to a separator) that fits; the first group always stays.
    int shown = m_group->GetCount();
    if (m_maxWidth > 0 && rc.Width() + 20 > m_maxWidth) {
        shown = 0;
        for (int i = 0; i < m_group->GetCount(); ++i) {
            CDrawButton* item = m_group->GetAt(i);
            if (!item->IsSeparator())
                continue;
            const int end = i > 0 ? m_group->GetAt(i - 1)->GetRect().right : rc.left;
            // The separators are items 5, 9 and 12. If the groups before them end 200, 330 and 400
            // from the left and the limit is 380, item 5 is accepted untested, item 9 fits with
            // 350 and item 12 fails with 420. That leaves shown at 9: buttons 0 to 8 stay, and the
            // separator goes with what follows it.
            if (shown > 0 && end - rc.left + 20 > m_maxWidth)
                break;
            shown = i;
        }
    }
    int right = rc.left;
    for (int i = 0; i < m_group->GetCount(); ++i) {
        CDrawButton* item = m_group->GetAt(i);
        item->SetVisible(i < shown);
        if (i < shown)
            right = std::max(right, item->GetRect().right);
    }
    *width = right - rc.left + 20;
    *height = rc.Height() + 20;
}

CDrawButton* CViewNavBar::FindButton(int commandId) const { return m_group->FindById(commandId); }

void CViewNavBar::SetPage(int number, int count)
{
    auto* box = dynamic_cast<CPageNumberBox*>(FindButton(ID_GO_TO_PAGE));
    if (!box)
        return;
    const bool resize = box->NeedsResize(count);
    box->SetPage(number, count);
    // A new page number is news to the reader: the bar comes back to show it.
    if (number != m_shownPage) {
        // 0 means no page has been shown yet, so the first number is filled in quietly; a later
        // change, say from 3 to 4, reveals the bar.
        if (m_shownPage != 0)
            Reveal();
        m_shownPage = number;
    }
    if (resize)
        Refit();
    update();
}

void CViewNavBar::Refit()
{
    // The view's panes place the bar (centred, its last groups left out where the view is too
    // narrow) and keep its place for the view: they lay it out again at its new size.
    if (CPageViewInput* input = CPageViewInput::Of(m_view)) {
        input->LayoutPageBar();
        return;
    }
    int w = 0, h = 0;
    const int before = width();
    GetBarSize(&w, &h);
    // Moves the left edge by half the change in width so the centre stays put: growing from 400 to
    // 420 shifts the bar 10 to the left.
    if (w != before || h != height())
        setGeometry(x() - (w - before) / 2, y(), w, h);
}

void CViewNavBar::ShowViewPage()
{
    if (!m_group)
        return;
    // The view counts pages from 0 and the box from 1. On the last of 5 pages, page is 4, so Next
    // is disabled (4 < 4 fails) and the box gets 5.
    const int page = m_view->GetCurrentPage();
    FindButton(ID_PREV_PAGE)->Enable(page >= 1);
    FindButton(ID_NEXT_PAGE)->Enable(page < m_view->GetPageCount() - 1);
    SetPage(page + 1, m_view->GetPageCount());
}

// The zoom box's text: the factor in percent, truncated, after a margin for the factors that
// binary fractions hold a hair below their value (0.29 x 100 is 28.999...).
static QString ZoomBoxText(double factor) { return QStringLiteral("%1%").arg(int(factor * 100 + 1e-4)); }

void CViewNavBar::SetZoom(double factor)
{
    CDrawButton* box = FindButton(ID_ZOOM_TO);
    if (!box)
        return;
    const QString text = ZoomBoxText(factor);
    // Compared as text, so a change below one whole percent does not bring the bar back: 1.001 and
    // 1.004 both read 100%.
    if (!box->GetText().isEmpty() && box->GetText() != text)
        Reveal();
    box->SetText(text);
    Refit();
    update();
}

void CViewNavBar::ClickButton(int commandId)
{
    CDrawButton* b = FindButton(commandId);
    if (!b)
        return;
    // Goes through the real press and release, so a click made this way obeys the same rules as
    // the mouse, including that the current tool's button ignores it.
    const CPoint c = b->GetRect().CenterPoint();
    OnLButtonDown(MK_LBUTTON, c);
    OnLButtonUp(0, c);
}

void CViewNavBar::OnIdleUpdateCmdUI()
{
    if (!m_group)
        return;
    IAppServices* host = GetAppServices();
    IPDFTool* tool = host ? host->GetCurrentTool() : nullptr;
    CDrawButton* hand = FindButton(ID_HAND_TOOL);
    CDrawButton* select = FindButton(ID_SELECT_TEXT_TOOL);
    const bool isHand = IsToolNamed(tool, "Hand"), isSelect = IsToolNamed(tool, "SelectText");
    hand->SetCheck(isHand);
    select->SetCheck(isSelect);
    // Null while some third tool is current, which leaves both the Hand and the text button
    // clickable.
    m_checkedTool = isHand ? hand : isSelect ? select : nullptr;
    auto* app = GetVorelApp();
    FindButton(ID_PIN_PAGE_BAR)->SetCheck(app && app->GetAlwaysShowFloatBar());
    const double zoom = m_view->GetZoom();
    // The zoom steps end at 64 and 0.0833; the presets reach down to 0.01.
    FindButton(ID_ZOOM_IN)->Enable(zoom < kPageBarMaxZoom - 1e-4);
    FindButton(ID_ZOOM_OUT)->Enable(zoom > ZoomStepTable[0] + 1e-4);
    int option = 0;
    // 3 is the layout that OnLButtonUp sets for two pages.
    FindButton(ID_TWO_PAGES)->SetCheck(m_view->GetPageLayout(&option) == 3);
    ShowViewPage();
    // SetZoom lays the bar out again, so it is called only when the text would really change, not
    // on every idle pass.
    if (CDrawButton* box = FindButton(ID_ZOOM_TO); box && box->GetText() != ZoomBoxText(zoom))
        SetZoom(zoom);
    update();
}

void CViewNavBar::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    p->setRenderHint(QPainter::Antialiasing);
    // The bar floats over the page view and is painted again with every repaint of the view under
    // it (each page turn): its antialiased body is drawn once per size and copied after that.
    const qreal dpr = devicePixelRatioF();
    // The image is kept in device pixels: a 400 by 50 bar at ratio 2 needs 800 by 100. Moving to a
    // screen with another ratio therefore redraws it too.
    if (m_body.size() != size() * dpr || m_body.devicePixelRatio() != dpr) {
        m_body = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_body.setDevicePixelRatio(dpr);
        // A new QImage has undefined pixels, and the area round the rounded body must stay
        // see-through.
        m_body.fill(Qt::transparent);
        // This painter ends with the block, before the image it paints on is copied to the bar.
        QPainter bp(&m_body);
        DrawBody(&bp, QRectF(rect()));
    }
    p->drawImage(QPointF(0, 0), m_body);
    m_group->Draw(&dc);
}

void CViewNavBar::DrawBody(QPainter* p, const QRectF& area)
{
    p->setRenderHint(QPainter::Antialiasing);
    // The inset of 6 leaves room for the shadow rings.
    const QRectF body = area.adjusted(6, 6, -6, -6);
    // Radii follow the body's size until they differ by more than 10, then both take the smaller.
    // A body of 430 by 86 gives 50 and 10, so the corners become 10 by 10.
    double rx = body.width() / 4.3 / 2, ry = body.height() / 4.3 / 2;
    if (std::abs(rx - ry) > 10)
        rx = ry = std::min(rx, ry);
    // A soft shadow round the body.
    for (int i = 6; i > 0; --i) {
        // Six faint rings, each moved down by one, are laid over each other from the widest in;
        // near the body they overlap, so the shadow is darkest there and fades outwards.
        QPainterPath ring;
        ring.addRoundedRect(body.adjusted(-i, -i + 1, i, i + 1), rx + i, ry + i);
        p->fillPath(ring, QColor(0, 0, 0, 6));
    }
    QPainterPath path;
    path.addRoundedRect(body, rx, ry);
    p->fillPath(path, QColor(254, 254, 254));
    p->setPen(QPen(QColor(228, 228, 228), 2));
    p->drawPath(path);
}

void CViewNavBar::OnLButtonDown(UINT flags, CPoint pt)
{
    CDrawButton* b = m_group->HitTest(pt);
    // The current tool's button takes no clicks, here or on release. Otherwise a click on the
    // checked text button would send ID_SELECT_TEXT_TOOL again, which the host view answers by
    // going back to the Hand tool.
    if (b && b != m_checkedTool) {
        b->OnLButtonDown(pt);
    }
}

void CViewNavBar::OnLButtonUp(UINT flags, CPoint pt)
{
    CDrawButton* b = m_group->HitTest(pt);
    if (!b || b == m_checkedTool)
        return;
    if (b->GetId() == ID_PIN_PAGE_BAR) {
        b->OnLButtonUp(pt);
        // Shows the new state at once; the idle update later sets it from the application's
        // setting.
        b->SetCheck(!b->IsChecked());
        return;
    }
    // Changes the view's layout directly and returns, so this button's release is not passed on.
    if (b->GetId() == ID_TWO_PAGES) {
        const bool on = b->IsChecked();
        b->SetCheck(!on);
        if (on)
            m_view->SetPageLayout(1, 1);
        else
            m_view->SetPageLayout(3, 2);
        return;
    }
    if (b->GetId() == ID_ZOOM_TO) {
        // The menu marks the preset that equals the zoom exactly, and none otherwise.
        int current = 0;
        const double zoom = m_view->GetZoom();
        for (int i = 0; i < 21; ++i)
            if (std::abs(ZoomPresetTable[i] - zoom) < 1e-6)
                current = int(ID_ZOOM_PRESET_FIRST) + i;
        // Set before the release is passed on below, so the mark is in place for the menu. At a
        // zoom of 1.5 it is ID_ZOOM_PRESET_FIRST + 10; at 0.333 it stays 0. The cast relies on the
        // constructor making a CZoomPercentBox for this id.
        static_cast<CZoomPercentBox*>(b)->SetCurrentId(current);
    }
    b->OnLButtonUp(pt);
    if (b->GetId() == ID_HAND_TOOL || b->GetId() == ID_SELECT_TEXT_TOOL) {
        // Moves the check mark straight away, without waiting for the idle update, so the two tool
        // buttons are not both checked in between.
        if (m_checkedTool)
            m_checkedTool->SetCheck(FALSE);
        b->SetCheck(TRUE);
        m_checkedTool = b;
    }
    update();
}

void CViewNavBar::OnMouseMove(UINT flags, CPoint pt)
{
    // A Qt child widget without a cursor of its own shows its parent's, which here would be the
    // page view's.
    setCursor(Qt::ArrowCursor);
    m_tracker->OnMouseMove(pt);
}

void CViewNavBar::OnMouseLeave() { m_tracker->OnMouseLeave(); }

bool CViewNavBar::IsPinned() const
{
    auto* app = GetVorelApp();
    return app && app->GetAlwaysShowFloatBar();
}

void CViewNavBar::SetHideDelayMs(int ms)
{
    if (!m_hideTimer) {
        // Made on first use and owned by the bar as its parent. It fires once per start, so
        // whoever wants another check must start it again.
        m_hideTimer = new QTimer(this);
        m_hideTimer->setSingleShot(true);
        connect(m_hideTimer, &QTimer::timeout, this, [this] { HideUnlessInUse(); });
    }
    m_hideTimer->setInterval(ms);
}

void CViewNavBar::Reveal()
{
    // The 3000 ms apply only when no delay was set before the first reveal.
    if (!m_hideTimer)
        SetHideDelayMs(3000);
    if (!isVisible()) {
        show();
        raise();
    }
    // Starting a running timer begins the wait anew, so during a run of page turns the bar stays
    // until one full delay after the last.
    m_hideTimer->start();
}

void CViewNavBar::HideUnlessInUse()
{
    // The timer is not started again here, so after unpinning, the countdown begins with the next
    // Reveal.
    if (IsPinned() || !isVisible())
        return;
    const QWidget* focus = QApplication::focusWidget();
    // In use means the pointer is over the bar, the keyboard focus is in one of its children, or a
    // pop-up such as a zoom menu is open. The bar then stays for another full delay and is checked
    // again.
    if (underMouse() || (focus && isAncestorOf(focus)) || QApplication::activePopupWidget()) {
        m_hideTimer->start();
        return;
    }
    hide();
}

#include "moc_PageBar.cpp"
