/*
 * Builds and runs a tabbed tool bar and the band that holds it. Buttons are created once from
 * tables, and Relayout then gives them positions whenever the size or the category overflow
 * changes. Mouse input, tooltips and simulated presses go through HitTest, so what a click reaches
 * depends on the rectangles and visibility the last layout left. One tab is active at a time, and
 * its page is the one shown. Relayout reports the height it needs to the rebar, which passes a
 * change on to the top-level window; a resize coming back from there runs Relayout again.
 */
#include "frame/ToolPane.h"

#include "app/AppServices.h"
#include "frame/FrameFonts.h"
#include "frame/FrameMessages.h"
#include "frame/ToolPaneAccessible.h"
#include "frame/ToolPaneTable.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/UiText.h"
#include "ui/controls/SkinIcons.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

const COLORREF kPaneColor = RGB(217, 237, 253);
const COLORREF kHoverColor = RGB(195, 213, 227);

// A null icon and the separator's "Sep" both give an empty path, so table rows without a picture
// need no special case in the callers.
QString IconPath(const char* icon)
{
    if (!icon || QString::fromLatin1(icon) == "Sep")
        return {};
    return SkinPath(QString::fromLatin1(icon));
}

// Ids of zero or below mean no text and give an empty string without a lookup.
QString Text(int id) { return id > 0 ? LoadUiText(UINT(id)) : QString(); }

} // namespace

CBrxEdt_ToolPane::CBrxEdt_ToolPane(QWidget* parent) : CWnd(parent), m_tracker([this](CPoint pt) { return HitTest(pt); })
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    // This size lasts until the first Relayout with a positive width, which puts kTabFontPixels on
    // the same font. Both fonts must exist before BuildButtons, which hands them to the buttons.
    m_tabFont = MakeFrameFont(24, 700);
    m_buttonFont = MakeFrameFont(18, 400);
    setFont(m_buttonFont);
    BuildButtons();
    InstallToolPaneAccessibility();
    PassOnFocusOfHiddenWindows();
}

CBrxEdt_ToolPane::~CBrxEdt_ToolPane() = default;

// Visits hidden buttons as well as shown ones: left group, tabs, search group, then the pages in
// tab order. FindButton relies on this order. The three groups are used without a null check, so
// BuildButtons must have run.
template <class Fn> void CBrxEdt_ToolPane::ForEachButton(Fn fn) const
{
    for (CDrawButtonGroup* g :
         {static_cast<CDrawButtonGroup*>(m_left.get()), static_cast<CDrawButtonGroup*>(m_tabs.get()),
          static_cast<CDrawButtonGroup*>(m_search.get())}) {
        for (int i = 0; i < g->GetCount(); ++i)
            fn(g->GetAt(i));
    }
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        if (CDrawButtonGroup* page = m_tabs->GetAt(i)->GetPage())
            for (int k = 0; k < page->GetCount(); ++k)
                fn(page->GetAt(k));
}

// Makes one category's page and returns it hidden; BuildButtons attaches it to its tab, and
// SelectCategory or a click on the tab shows it. The buttons start with empty rectangles because
// Relayout places them.
CToolButtonGroup* CBrxEdt_ToolPane::BuildPage(const ToolPaneCategory& category)
{
    auto* page = new CToolButtonGroup(this, FALSE);
    page->SetItemSize(48, 48);
    for (const ToolPaneButtonRecord& rec : category.page) {
        CToolButton* b = nullptr;
        // The range box needs its own class: GetPageRangeText and SetPageRangeText find it by this
        // id and cast to that class.
        if (rec.commandId == ID_PAGES_RANGE_BOX)
            b = new CPageRangeBox();
        else
            b = new CToolButton();
        b->SetFont(m_buttonFont);
        b->SetTextColor(RGB(51, 51, 51));
        b->SetHoverTextColor(RGB(51, 51, 51));
        b->SetCheckedTextColor(RGB(51, 51, 51));
        // A separator takes none of the highlight, menu or arrow settings, but is still created
        // and added, so it keeps its place in the row.
        if (rec.commandId == ID_TOOL_SEPARATOR) {
            b->SetSeparator(TRUE);
        } else {
            b->SetHighlightModes(TRUE, TRUE);
            if (category.tabId == IDS_CATEGORY_EDIT || category.tabId == IDS_CATEGORY_COMMENT)
                b->SetHoverBkColor(kHoverColor);
            if (rec.menuId > 0)
                b->SetMenuId(rec.menuId);
            if (rec.arrow)
                b->SetDropDownArrow(TRUE);
            if (rec.popupFlags)
                b->SetPopupFlags(rec.popupFlags);
        }
        const QString text = Text(rec.labelId), tip = Text(rec.tooltipId);
        // Commands go to the main window at first; SetNotifyWindow can redirect them later.
        b->Create(&text, &tip, CRect(), this, AfxGetMainWnd(), IconPath(rec.icon), rec.commandId);
        page->Add(b);
    }
    page->SetVisible(FALSE);
    return page;
}

void CBrxEdt_ToolPane::BuildButtons()
{
    m_left = std::make_unique<CToolButtonGroup>(this, FALSE);
    m_left->SetItemSize(48, 48);
    for (const ToolPaneButtonRecord& rec : ToolPaneLeftGroup()) {
        auto* b = new CToolButton();
        b->SetFont(m_buttonFont);
        b->SetTextColor(RGB(51, 51, 51));
        b->SetHoverTextColor(RGB(51, 51, 51));
        b->SetIconSize(24, 24);
        b->SetHoverBkColor(kHoverColor);
        if (rec.commandId == ID_TOOL_SEPARATOR)
            b->SetSeparator(TRUE);
        else
            b->SetHighlightModes(TRUE, TRUE);
        if (rec.menuId > 0)
            b->SetMenuId(rec.menuId);
        const QString text = Text(rec.labelId), tip = Text(rec.tooltipId);
        b->Create(&text, &tip, CRect(), this, AfxGetMainWnd(), IconPath(rec.icon), rec.commandId);
        m_left->Add(b);
    }

    m_tabs = std::make_unique<CToolButtonGroup>(this, FALSE);
    m_tabs->SetItemSize(60, 48);
    m_tabs->SetSpacing(32);
    for (const ToolPaneCategory& cat : ToolPaneCategories()) {
        auto* tab = new CToolCategoryButton();
        tab->SetFont(m_tabFont);
        tab->SetTextColor(RGB(51, 51, 51));
        tab->SetHoverTextColor(RGB(0, 0, 0));
        tab->SetCheckedTextColor(RGB(51, 51, 51));
        const QString text = Text(cat.tabId);
        // Tabs carry no tooltip; event() tests for an empty one and hides the tip over them.
        const QString noTip;
        // A tab's command id is the string id of its caption, which is what FindTab and the
        // lookups by IDS_CATEGORY_ORGANIZE search for.
        tab->Create(&text, &noTip, CRect(), this, AfxGetMainWnd(), QString(), cat.tabId);
        tab->SetPage(BuildPage(cat));
        m_tabs->Add(tab);
    }

    // The search group is built in two passes. The first makes the buttons and remembers the box
    // and its clear button; the second calls Create, once the box already knows its clear button.
    m_search = std::make_unique<CSearchButtonGroup>(this, FALSE);
    CToolEditBox* box = nullptr;
    CDrawButton* clear = nullptr;
    for (const ToolPaneButtonRecord& rec : ToolPaneSearchGroup()) {
        CToolButton* b = rec.commandId == ID_SEARCH_BOX ? new CToolEditBox() : new CToolButton();
        b->SetFont(m_buttonFont);
        b->SetIconSize(24, 24);
        b->SetVisible(rec.commandId != ID_SEARCH_CLEAR);
        if (rec.commandId == ID_SEARCH_BOX)
            box = static_cast<CToolEditBox*>(b);
        if (rec.commandId == ID_SEARCH_CLEAR)
            clear = b;
        m_search->Add(b);
    }
    if (box)
        box->SetClearButton(clear);
    for (int i = 0; i < m_search->GetCount(); ++i) {
        CDrawButton* b = m_search->GetAt(i);
        // The index is valid for both lists because the first pass added exactly one button per
        // record, in table order. Skipping a record there would give later buttons the wrong icon
        // and id.
        const ToolPaneButtonRecord& rec = ToolPaneSearchGroup()[size_t(i)];
        b->Create(nullptr, nullptr, CRect(), this, AfxGetMainWnd(), IconPath(rec.icon), rec.commandId);
    }
    // No tab is active yet, so this checks the first one and shows its page without hiding
    // another.
    SelectCategory(m_tabs->GetAt(0));
}

// Switches the checked tab and the visible page; null or the tab already active changes nothing.
// It does no layout: Relayout has placed the hidden pages too, so a repaint is enough unless the
// tab itself is in the overflow.
void CBrxEdt_ToolPane::SelectCategory(CDrawButton* tab)
{
    if (!tab || tab == m_activeTab)
        return;
    tab->SetCheck(TRUE);
    if (CDrawButtonGroup* page = tab->GetPage())
        page->SetVisible(TRUE);
    if (m_activeTab) {
        m_activeTab->SetCheck(FALSE);
        if (CDrawButtonGroup* page = m_activeTab->GetPage())
            page->SetVisible(FALSE);
    }
    m_activeTab = tab;
    Invalidate(FALSE);
}

// Expects a fresh CalcLayout with every tab visible. It hides the tabs that end past the limit,
// then makes sure the active one can be seen. With right at 796 the limit is 796 - 28 - 4 = 764: a
// tab ending at 764 stays, one ending at 765 goes.
void CBrxEdt_ToolPane::MoveCategoriesToOverflow(int right)
{
    // The categories that do not fit before the overflow button wait in its menu; the first
    // one stays unless the chosen one needs its room.
    const int limit = right - kCategoryMoreWidth - 4;
    int lastRight = m_tabs->GetRect().left;
    for (int i = 0; i < m_tabs->GetCount(); ++i) {
        CDrawButton* tab = m_tabs->GetAt(i);
        if (i > 0 && tab->GetRect().right > limit)
            tab->SetVisible(FALSE);
        else
            lastRight = tab->GetRect().right;
    }
    if (m_activeTab && !m_activeTab->IsVisible() && m_tabs->GetCount() > 1) {
        // The chosen category stays in sight, in place of the last ones shown.
        const int spacing = m_tabs->GetAt(1)->GetRect().left - m_tabs->GetAt(0)->GetRect().right;
        const int w = m_activeTab->GetRect().Width();
        std::vector<CDrawButton*> shown;
        for (int i = 0; i < m_tabs->GetCount(); ++i)
            if (m_tabs->GetAt(i)->IsVisible())
                shown.push_back(m_tabs->GetAt(i));
        // Drops shown tabs from the end until the active one fits behind the last. With limit 764,
        // spacing 16 and width 100, the last one kept must end at 648 or before. If none is left,
        // the active tab takes the first tab's place.
        while (!shown.empty() && shown.back()->GetRect().right + spacing + w > limit) {
            shown.back()->SetVisible(FALSE);
            shown.pop_back();
        }
        const int x = shown.empty() ? m_tabs->GetAt(0)->GetRect().left : shown.back()->GetRect().right + spacing;
        const CRect ar = m_activeTab->GetRect();
        m_activeTab->SetRect(CRect(x, ar.top, x + w, ar.bottom));
        m_activeTab->SetVisible(TRUE);
        lastRight = m_activeTab->GetRect().right;
    }
    const CRect tr = m_tabs->GetRect();
    // With lastRight at 700 the overflow button spans 704 to 732, the tab group is cut to end at
    // 732 and the search group starts at 736.
    m_categoryMore = CRect(lastRight + 4, tr.top, lastRight + 4 + kCategoryMoreWidth, tr.bottom);
    m_tabs->SetRect(CRect(tr.left, tr.top, m_categoryMore.right, tr.bottom), FALSE);
    m_search->Offset(m_categoryMore.right + 4 - m_search->GetRect().left, 0);
}

// Lists the hidden tabs in a menu below the overflow button and switches to the chosen one. The
// menu carries tab ids, which FindTab turns back into a tab; a dismissed menu returns null and
// changes nothing.
void CBrxEdt_ToolPane::ShowCategoryOverflow()
{
    QMenu menu;
    for (int i = 0; i < m_tabs->GetCount(); ++i) {
        CDrawButton* tab = m_tabs->GetAt(i);
        if (tab->IsVisible())
            continue;
        QAction* a = menu.addAction(tab->GetText());
        a->setCheckable(true);
        a->setChecked(tab == m_activeTab);
        a->setData(tab->GetId());
    }
    CRect rc = m_categoryMore;
    ClientToScreen(&rc);
    if (QAction* chosen = menu.exec(QPoint(rc.left, rc.bottom))) {
        m_tracker.Forget(nullptr);
        SelectCategory(FindTab(chosen->data().toInt()));
        // The chosen tab is still hidden here; only a new layout brings it forward, and it can do
        // so because SelectCategory has already made it the active one.
        Relayout();
    }
}

// Places the three groups from left to right, each starting gap past the end of the one before. It
// reads the tab font's current pixel size, so SetTabFontSize has to come first. It also shows the
// search group again, which Relayout hides when it ends.
void CBrxEdt_ToolPane::CalcLayout(int margin, int gap, int spacing)
{
    int x = margin;
    for (CDrawButtonGroup* g :
         {static_cast<CDrawButtonGroup*>(m_left.get()), static_cast<CDrawButtonGroup*>(m_tabs.get()),
          static_cast<CDrawButtonGroup*>(m_search.get())}) {
        g->SetVisible(TRUE);
        if (g == m_search.get())
            if (CDrawButton* clear = g->FindById(ID_SEARCH_CLEAR))
                clear->SetVisible(FALSE);
        g->SetShowText(TRUE);
        // The checked category's outline reaches past its text: the compact layout still keeps
        // the categories apart, by less as their type gets smaller.
        const int tabSpacing = std::max(16, (spacing == 4 ? 32 : 24) * m_tabFont.pixelSize() / kTabFontPixels);
        g->SetSpacing(g == m_tabs.get() ? tabSpacing : spacing);
        g->SetOrigin(CPoint(x, 4));
        g->Layout();
        // A search group lower than the tabs is centred on them: 30 against 48 moves it down by 9.
        // The tabs come earlier in the loop, so their height is already current.
        if (g == m_search.get() && m_search->GetRect().Height() < m_tabs->GetRect().Height())
            m_search->Offset(0, (m_tabs->GetRect().Height() - m_search->GetRect().Height()) / 2);
        x = g->GetRect().right + gap;
    }
}

// Changes the fonts only. The rectangles stay as they were until CalcLayout runs again.
void CBrxEdt_ToolPane::SetTabFontSize(int pixels)
{
    m_tabFont.setPixelSize(pixels);
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        m_tabs->GetAt(i)->SetFont(m_tabFont);
}

namespace {

// How the labels of the pages sit: beside their icons, or under them on at most two lines at
// most so wide. Tried in this order; all pages share the first one every page fits in.
struct PageLabelStyle {
    int belowWidth; // 0: beside the icon
    int spacing;
};
// The entries with labels beside the icon must stay in front: Relayout looks up the first one with
// a positive belowWidth and treats everything from there to the end as labels below.
constexpr PageLabelStyle kPageLabelStyles[] = {{0, 12}, {0, 6}, {240, 8}, {96, 8}, {72, 6}};
constexpr int kMaxLabelLines = 2;

} // namespace

// Although const, this changes the page, and leaves it in the style tried whether or not it fits.
// After trying several styles, the one wanted must be laid out last.
bool CBrxEdt_ToolPane::LayOutPage(CDrawButtonGroup* page, int belowWidth, int spacing, int room) const
{
    page->SetShowText(TRUE);
    page->SetSpacing(spacing);
    page->SetItemSize(48, 48);
    int tallest = 0;
    bool lines = true;
    // Wrapped lines sit further apart than single ones: measure the most a label may take.
    const QString most = QStringList(kMaxLabelLines, QStringLiteral("Xg")).join(QLatin1Char('\n'));
    // Measured in the font BuildPage gives the buttons, in a box wide enough that only the
    // explicit line break counts.
    const int linesHeight =
        QFontMetrics(m_buttonFont).boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, most).height();
    for (int b = 0; b < page->GetCount(); ++b) {
        CDrawButton* button = page->GetAt(b);
        button->SetTextBelow(belowWidth);
        int w = 0, h = 0;
        button->CalcSize(&w, &h, TRUE);
        tallest = std::max(tallest, h);
        int tw = 0, th = 0;
        // The text is measured after SetTextBelow, since the width set there decides how the label
        // wraps. One label above the two-line height makes the whole page fail.
        button->CalcTextSize(&tw, &th);
        lines = lines && th <= linesHeight;
    }
    // Under their icons, labels of one and two lines keep the icons in one row.
    if (belowWidth > 0)
        page->SetItemSize(48, std::max(48, tallest));
    page->Layout();
    return lines && page->GetRect().Width() <= room;
}

// Starts from the roomiest arrangement each time and tightens it in steps, so a widened window
// gets back what a narrow one lost. The groups come first, since the pages are placed under the
// left group and centred on the tabs.
void CBrxEdt_ToolPane::Relayout()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    if (width <= 0)
        return;
    int margin = 8, gap = 4;
    // Undoes an earlier overflow before measuring; tabs hidden last time must count again.
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        m_tabs->GetAt(i)->SetVisible(TRUE);
    // An empty rectangle means there is no overflow button. OnPaint and OnLButtonUp test for
    // exactly that.
    m_categoryMore.SetRectEmpty();
    SetTabFontSize(kTabFontPixels);
    CalcLayout(margin, gap, 4);
    // The left group sets the least height; the page loop below raises it where a page reaches
    // further down.
    m_requiredHeight = m_left->GetRect().bottom + 4;
    // The search group is hidden after every layout: the categories may use its room.
    const auto tabsOverflow = [&] { return m_tabs->GetRect().right > width - 4; };
    if (tabsOverflow()) {
        margin = gap = 2;
        CalcLayout(margin, gap, 2);
        // Every category keeps its name in sight: a smaller type before any goes behind "»".
        for (int px = kTabFontPixels - 1; tabsOverflow() && px >= kSmallestTabFontPixels; --px) {
            // Tries 17 down to 12 pixels and stops at the first size that fits. CalcLayout has to
            // run after each step, as the overflow test reads the rectangles it writes.
            SetTabFontSize(px);
            CalcLayout(margin, gap, 2);
        }
        if (tabsOverflow())
            MoveCategoriesToOverflow(width - 4);
    }
    // A File button wider than its cell with text gets the room it needs.
    if (CDrawButton* first = m_left->GetAt(0)) {
        int w = 0, h = 0;
        first->CalcSize(&w, &h, TRUE);
        const CRect fr = first->GetRect();
        if (fr.Width() < w) {
            // A button in a 48 wide cell that needs 70 grows by 70 - 48 + 4 = 26. The buttons
            // after it and the group's right edge move by the same 26.
            const int grow = w - fr.Width() + 4;
            first->SetRect(CRect(fr.left, fr.top, fr.right + grow, fr.bottom));
            for (int i = 1; i < m_left->GetCount(); ++i) {
                CRect r = m_left->GetAt(i)->GetRect();
                r.OffsetRect(grow, 0);
                m_left->GetAt(i)->SetRect(r);
            }
            CRect lr = m_left->GetRect();
            lr.right += grow;
            m_left->SetRect(lr, TRUE);
        }
    }
    // Pushes the tabs to the right edge, then pulls them back towards the middle, but never over
    // the left group. With width 1000, the left group ending at 296 and tabs at 300 to 700, they
    // go to 596 to 996. Their centre 796 is 296 too far right and 300 is free, so they return to
    // 300 to 700.
    const int freeSpace = width - 4 - std::max(m_tabs->GetRect().right, m_categoryMore.right);
    if (freeSpace > 0) {
        m_tabs->Offset(freeSpace, 0);
        const CRect tr = m_tabs->GetRect();
        const int centre = tr.left + tr.Width() / 2;
        if (centre > width / 2) {
            int move = centre - width / 2;
            move = std::min(move, tr.left - m_left->GetRect().right);
            if (move > 0)
                m_tabs->Offset(-move, 0);
        }
    }
    // Normally 8 + 96 + 2 * 4 = 112, in the compact layout 2 + 96 + 2 * 2 = 102.
    m_x0 = margin + 96 + 2 * gap;
    const int pageTop = m_left->GetRect().bottom + 12;
    // Read after the tabs have stopped moving, because the pages are centred on this rectangle.
    const CRect tabsRect = m_tabs->GetRect();
    const int room = width - m_x0 - 4;
    std::vector<CDrawButtonGroup*> pages;
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        if (CDrawButtonGroup* page = m_tabs->GetAt(i)->GetPage()) {
            page->SetOrigin(CPoint(m_x0, pageTop));
            pages.push_back(page);
        }
    // Labels are shown whole or not at all: every page takes the first style all of them fit in;
    // a page that fits in none shows its icons alone (each button keeps its tooltip and name).
    const PageLabelStyle* chosen = nullptr;
    for (const PageLabelStyle& style : kPageLabelStyles) {
        // The test stops at the first page that does not fit, so pages after it may still have an
        // earlier style. Each page is therefore laid out once more below.
        const bool all = std::all_of(pages.begin(), pages.end(), [&](CDrawButtonGroup* page) {
            return LayOutPage(page, style.belowWidth, style.spacing, room);
        });
        if (all) {
            chosen = &style;
            break;
        }
    }
    const PageLabelStyle* firstBelow = std::find_if(std::begin(kPageLabelStyles), std::end(kPageLabelStyles),
                                                    [](const PageLabelStyle& style) { return style.belowWidth > 0; });
    for (CDrawButtonGroup* page : pages) {
        // Where the pages share no style, each takes the roomiest one with labels under the icons
        // that it fits in; a page that needs it may start under the left group.
        int left = m_x0;
        bool fits = chosen && LayOutPage(page, chosen->belowWidth, chosen->spacing, room);
        // The first round offers the room right of m_x0, the second the room from the margin on.
        // At width 500 in the compact layout that is 500 - 102 - 4 = 394, then 500 - 2 - 4 = 494.
        // With a shared style, fits is already true and both rounds pass without effect.
        for (const int pageRoom : {room, width - margin - 4}) {
            for (const PageLabelStyle* style = firstBelow; !fits && style != std::end(kPageLabelStyles); ++style)
                fits = LayOutPage(page, style->belowWidth, style->spacing, pageRoom);
            if (!fits)
                left = margin;
        }
        // Icons only. The item size is set back because the failed attempts may have left taller
        // cells, and the page returns to m_x0.
        if (!fits) {
            left = m_x0;
            page->SetItemSize(48, 48);
            page->SetSpacing(12);
            page->SetShowText(FALSE, TRUE);
        }
        // Hidden pages count too, so switching category does not change the height.
        m_requiredHeight = std::max(m_requiredHeight, page->GetRect().bottom + 4);
        const CRect pr = page->GetRect();
        // Centres the page under the tabs, then holds it inside the right and left edges. A page
        // at 112 to 512 under tabs centred on 500 moves by 188 to 300 to 700. The left limit is
        // applied last and wins if both cannot be met.
        int dx = (tabsRect.left + tabsRect.Width() / 2) - (pr.left + pr.Width() / 2);
        if (pr.right + dx > width - 4)
            dx = width - 4 - pr.right;
        if (pr.left + dx < left)
            dx = left - pr.left;
        page->Offset(dx, 0);
    }
    if (m_rebar)
        m_rebar->SetHeight(m_requiredHeight);
    // The pane only grows itself here; a smaller need is reported through SetHeight above. If the
    // resize leads back here through OnSize, the height is then sufficient and the recursion ends.
    if (client.Height() < m_requiredHeight)
        resize(width, m_requiredHeight);
    m_search->SetVisible(FALSE);
    Invalidate(FALSE);
}

// With null the buttons send to the main window, while GetNotifyWindow keeps returning null.
void CBrxEdt_ToolPane::SetNotifyWindow(CWnd* wnd)
{
    m_notify = wnd;
    CWnd* target = wnd ? wnd : AfxGetMainWnd();
    ForEachButton([target](CDrawButton* b) { b->SetNotifyWindow(target); });
}

CDrawButton* CBrxEdt_ToolPane::FindPageButton(int commandId) const
{
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        if (CDrawButtonGroup* page = m_tabs->GetAt(i)->GetPage())
            if (CDrawButton* b = page->FindById(commandId))
                return b;
    return nullptr;
}

CDrawButton* CBrxEdt_ToolPane::FindTab(int commandId) const { return m_tabs->FindById(commandId); }

CDrawButton* CBrxEdt_ToolPane::FindButton(int commandId) const
{
    CDrawButton* found = nullptr;
    ForEachButton([&](CDrawButton* b) {
        // ForEachButton cannot stop early, so the check on found keeps the first match. A group
        // button therefore wins over a page button with the same id.
        if (!found && b->GetId() == commandId)
            found = b;
    });
    return found;
}

void CBrxEdt_ToolPane::SetButtonPopup(int commandId, CWnd* popup)
{
    CDrawButton* b = FindPageButton(commandId);
    if (!b)
        return;
    // Must be worked out before SetPopup replaces the old value. Null, which detaches, and the
    // popup already attached both give false.
    const bool firstAttach = popup && b->GetPopup() != popup;
    b->SetPopup(popup);
    // A pane attached by the click that made its tool current shows as the next clicks' do.
    if (firstAttach && b->IsHovered() && b->IsVisible()) {
        QPointer<CWnd> attached = popup;
        QPointer<CBrxEdt_ToolPane> pane = this;
        // Runs once control is back in the event loop, after the click being handled. By then the
        // popup or the pane may be gone, hence the guarded pointers, and the button is looked up
        // again by id. A popup replaced or shown in the meantime is left alone.
        QTimer::singleShot(0, this, [pane, attached, commandId] {
            CDrawButton* button = pane ? pane->FindPageButton(commandId) : nullptr;
            if (!button || !attached || button->GetPopup() != attached || attached->isVisible())
                return;
            // Centred below the button, as the button shows it.
            CRect rc = button->GetRect();
            pane->ClientToScreen(&rc);
            // On screen, a button at 100 to 148 with a popup 200 wide puts the popup's left at 100
            // + 24 - 100 = 24, one pixel below the button.
            attached->move(rc.left + rc.Width() / 2 - attached->width() / 2, rc.bottom + 1);
            attached->ShowWindow(SW_SHOW);
        });
    }
}

// Looks on the pages only, not in the groups. When no button has the id, *rc is left as it was, so
// the caller has to initialise it.
void CBrxEdt_ToolPane::GetButtonScreenRect(int commandId, CRect* rc) const
{
    CDrawButton* b = FindPageButton(commandId);
    if (!b)
        return;
    *rc = b->GetRect();
    ClientToScreen(rc);
}

// Groups are tested before the active page, and invisible group buttons are passed over. The pages
// of other tabs are not asked, although their rectangles overlap the active one's. Null means no
// button at that point.
CDrawButton* CBrxEdt_ToolPane::HitTest(CPoint pt) const
{
    for (CDrawButtonGroup* g :
         {static_cast<CDrawButtonGroup*>(m_left.get()), static_cast<CDrawButtonGroup*>(m_tabs.get()),
          static_cast<CDrawButtonGroup*>(m_search.get())}) {
        for (int i = 0; i < g->GetCount(); ++i) {
            CDrawButton* b = g->GetAt(i);
            if (b->IsVisible() && b->GetRect().PtInRect(pt))
                return b;
        }
    }
    if (m_activeTab && m_activeTab->GetPage())
        return m_activeTab->GetPage()->HitTest(pt);
    return nullptr;
}

// The current tool goes back to "Hand" even when no page has a button with this id.
void CBrxEdt_ToolPane::ReleaseToolButton(int commandId)
{
    if (CDrawButton* b = FindPageButton(commandId))
        b->SetCheck(FALSE);
    if (auto* services = GetAppServices())
        services->SetCurrentTool("Hand", 1);
}

void CBrxEdt_ToolPane::GetSearchText(QString* text) const
{
    text->clear();
    if (auto* box = dynamic_cast<CToolEditBox*>(m_search->FindById(ID_SEARCH_BOX)))
        box->GetText(text);
}

void CBrxEdt_ToolPane::SetSearchText(const QString& text)
{
    if (auto* box = dynamic_cast<CToolEditBox*>(m_search->FindById(ID_SEARCH_BOX)))
        box->SetText(text, TRUE);
}

QWidget* CBrxEdt_ToolPane::GetSearchEdit() const
{
    auto* box = dynamic_cast<CToolEditBox*>(m_search->FindById(ID_SEARCH_BOX));
    return box ? box->GetEdit() : nullptr;
}

// Unlike GetSearchText, this does not clear *text first: without a range box the caller's string
// stays unchanged.
void CBrxEdt_ToolPane::GetPageRangeText(QString* text) const
{
    CDrawButton* tab = m_tabs->FindById(IDS_CATEGORY_ORGANIZE);
    auto* box =
        tab && tab->GetPage() ? dynamic_cast<CPageRangeBox*>(tab->GetPage()->FindById(ID_PAGES_RANGE_BOX)) : nullptr;
    if (box)
        box->GetRangeText(text);
}

void CBrxEdt_ToolPane::SetPageRangeText(const QString& text)
{
    CDrawButton* tab = m_tabs->FindById(IDS_CATEGORY_ORGANIZE);
    auto* box =
        tab && tab->GetPage() ? dynamic_cast<CPageRangeBox*>(tab->GetPage()->FindById(ID_PAGES_RANGE_BOX)) : nullptr;
    if (box)
        box->SetRangeText(text);
}

void CBrxEdt_ToolPane::OnIdleUpdateCmdUI()
{
    // Hidden pages too: their buttons must be right the moment their tab opens.
    ForEachButton([](CDrawButton* b) { b->UpdateCmdUI(); });
}

void CBrxEdt_ToolPane::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    CRect client;
    GetClientRect(&client);
    p->fillRect(client.ToQt(), Qt::black);
    p->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath top;
    top.addRoundedRect(QRectF(client.left - 1, client.top - 1, client.Width() + 1, client.Height() / 2.0), 16, 16);
    p->fillPath(top, ToQColor(kPaneColor));
    // Starts 12 above the middle to overlap the rounded shape and fill over its lower corners, so
    // only the top ones look round. At height 100 the shape ends at 49 and this begins at 38.
    p->fillRect(QRect(client.left, client.bottom - client.Height() / 2 - 12, client.Width(), client.Height() / 2 + 12),
                ToQColor(kPaneColor));
    m_left->Draw(&dc);
    m_tabs->Draw(&dc);
    if (!m_categoryMore.IsRectEmpty()) {
        // The overflow of categories: a chevron, in the colour of the tabs' own text.
        p->setFont(m_tabFont);
        p->setPen(QColor(34, 34, 34));
        p->drawText(m_categoryMore.ToQt(), Qt::AlignCenter, QStringLiteral("\u00BB"));
    }
    m_search->Draw(&dc);
    for (int i = 0; i < m_tabs->GetCount(); ++i)
        if (CDrawButtonGroup* page = m_tabs->GetAt(i)->GetPage(); page && page->IsVisible())
            page->Draw(&dc);
    // Drawn last so that no button paints over the ring.
    DrawFocusRing(p);
}

void CBrxEdt_ToolPane::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        Relayout();
}

void CBrxEdt_ToolPane::OnMouseMove(UINT, CPoint pt)
{
    setCursor(Qt::ArrowCursor);
    m_tracker.OnMouseMove(pt);
}

void CBrxEdt_ToolPane::OnMouseLeave()
{
    m_mouseFlags = 0;
    m_tracker.OnMouseLeave();
}

void CBrxEdt_ToolPane::OnLButtonDown(UINT, CPoint pt)
{
    CDrawButton* b = HitTest(pt);
    // Pressing the active tab does nothing, as it is already open.
    if (!b || b == m_activeTab)
        return;
    b->OnLButtonDown(pt);
}

void CBrxEdt_ToolPane::OnLButtonUp(UINT, CPoint pt)
{
    // The overflow button is a bare rectangle that HitTest does not know, so it is tested first.
    if (!m_categoryMore.IsRectEmpty() && m_categoryMore.PtInRect(pt)) {
        ShowCategoryOverflow();
        return;
    }
    CDrawButton* b = HitTest(pt);
    if (!b)
        return;
    // Comparing the pointer, not just the id, tells a real tab from a page button that happens to
    // share its id.
    if (b != m_activeTab && m_tabs->FindById(b->GetId()) == b) {
        CDrawButton* old = m_activeTab;
        if (old) {
            old->SetCheck(FALSE);
            if (CDrawButtonGroup* page = old->GetPage())
                page->SetVisible(FALSE);
        }
        m_tracker.Forget(nullptr);
        b->OnLButtonUp(pt);
        b->SetCheck(TRUE);
        if (CDrawButtonGroup* page = b->GetPage())
            page->SetVisible(TRUE);
        // Has to be set before Relayout, which keeps m_activeTab in sight when categories
        // overflow.
        m_activeTab = b;
        // A category brought forward from the overflow goes back there.
        if (!m_categoryMore.IsRectEmpty())
            Relayout();
    } else if (b != m_activeTab) {
        b->OnLButtonUp(pt);
    }
    Invalidate(FALSE);
}

QString CBrxEdt_ToolPane::TooltipOf(const CDrawButton* button) const
{
    QString tip = button->GetTooltip();
    const int at = tip.indexOf(QLatin1String("%s"));
    if (at < 0)
        return tip;
    // The callback is optional, and calling an empty std::function would throw. Without one the
    // argument counts as empty.
    const QString argument = m_tooltipArgument ? m_tooltipArgument(UINT(button->GetId())) : QString();
    if (!argument.isEmpty())
        return tip.replace(at, 2, argument);
    // Nothing to name: drop the placeholder with the word that leads into it ("Undo to %s" -> "Undo");
    // where words are not spaced apart (CJK), the placeholder alone.
    static const QRegularExpression lead(QStringLiteral("\\s*\\S*\\s*%s"));
    // Works on a copy because the full tip is needed again if nothing remains. "Undo: %s" is such
    // a case: the pattern takes all of it, and the second one then removes only ": %s" and leaves
    // "Undo".
    const QString shorter = QString(tip).remove(lead).trimmed();
    if (!shorter.isEmpty())
        return shorter;
    static const QRegularExpression placeholder(QStringLiteral("[:\\s]*%s"));
    return tip.remove(placeholder).trimmed();
}

QString CBrxEdt_ToolPane::AccessibleNameOf(const CDrawButton* button) const
{
    return button->GetText().isEmpty() ? TooltipOf(button) : button->GetText();
}

// Takes a fresh list on each call, in the order left group, tabs, search group, active page.
// Separators and buttons with a window of their own are left out, and a hidden group adds nothing.
std::vector<CDrawButton*> CBrxEdt_ToolPane::ShownButtons() const
{
    std::vector<CDrawButton*> shown;
    const auto add = [&](const CDrawButtonGroup* group) {
        if (!group || !group->IsVisible())
            return;
        for (int i = 0; i < group->GetCount(); ++i)
            if (CDrawButton* b = group->GetAt(i); b->IsVisible() && !b->IsSeparator() && !b->HasOwnWindow())
                shown.push_back(b);
    };
    add(m_left.get());
    add(m_tabs.get());
    add(m_search.get());
    if (m_activeTab)
        add(m_activeTab->GetPage());
    return shown;
}

CDrawButton* CBrxEdt_ToolPane::FindShownButton(int commandId) const
{
    for (CDrawButton* b : ShownButtons())
        if (b->GetId() == commandId)
            return b;
    return nullptr;
}

// Sends a press and a release at the button's centre, so HitTest decides what is pressed. The
// button must be visible and laid out, or the click reaches nothing or whatever lies there.
void CBrxEdt_ToolPane::PressButton(CDrawButton* button)
{
    const CPoint centre = button->GetRect().CenterPoint();
    OnLButtonDown(0, centre);
    OnLButtonUp(0, centre);
}

bool CBrxEdt_ToolPane::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        CDrawButton* b = HitTest(CPoint(help->pos()));
        // Passing the button's rectangle lets Qt close the tip once the pointer leaves that
        // button.
        if (b && b->IsVisible() && !b->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), TooltipOf(b), this, b->GetRect().ToQt());
        else
            QToolTip::hideText();
        return true;
    }
    return CWnd::event(e);
}

// ---------------------------------------------------------------------------------------------

CBrxEdt_Rebar::CBrxEdt_Rebar(QWidget* parent) : CWnd(parent) {}

void CBrxEdt_Rebar::SetHeight(int h)
{
    // Ends the cycle in which Relayout sets the height, the frame resizes and Relayout runs again:
    // the second call brings the same height and stops here.
    if (h == m_height)
        return;
    // Stored before the message goes out, so a handler that calls GetHeight gets the new value.
    m_height = h;
    // The frame places the rebar by its height; tell it the pane wants more or less room.
    if (auto* top = dynamic_cast<CWnd*>(window()); top && top != this)
        top->SendMessage(WM_SIZE_REBAR_CHANGED, 0, 0);
}

void CBrxEdt_Rebar::SetActiveTabSpan(int left, int right)
{
    m_tabLeft = left;
    m_tabRight = right;
    // The span is painted in the top 4 pixels only. Repainting them over the full width clears the
    // old span along with drawing the new one.
    CRect band(0, 0, width(), 4);
    InvalidateRect(&band, FALSE);
}

void CBrxEdt_Rebar::OnSize(UINT, int cx, int cy)
{
    // The top 4 pixels stay free for the tab band; a rebar lower than that gives the pane height 0
    // rather than a negative one.
    if (m_pane)
        m_pane->MoveWindow(0, 4, cx, std::max(0, cy - 4), TRUE);
}

void CBrxEdt_Rebar::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    p->fillRect(rect(), Qt::black);
    p->fillRect(QRect(2, height() - 24, width() - 2, 24), ToQColor(kPaneColor));
    // A right edge not beyond the left means there is no active tab, as with the initial zeros. A
    // span of 100 to 200 is painted from 92 with width 193 - 92 = 101.
    if (m_tabRight > m_tabLeft)
        p->fillRect(QRect(m_tabLeft - 8, 0, m_tabRight - 7 - (m_tabLeft - 8), 4), ToQColor(kPaneColor));
}

#include "moc_ToolPane.cpp"
