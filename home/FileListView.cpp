/*
 * Shows file entries in a window and scrolls by moving them: the entries' rectangles are in window
 * coordinates, ScrollBy shifts them together, and m_offset, 0 or negative, holds the sum of those
 * shifts. Added entries go to the group, then through Relayout and RequestThumbnails. The mouse
 * handlers keep bare pointers to entries the group owns, so those pointers and the waiting
 * thumbnail jobs must be dropped when entries are deleted. A press sets m_pressed, and a command
 * from an entry's button acts on it, here or in the window set as command sink.
 */
#include "home/FileListView.h"

#include "app/InterfaceFonts.h"
#include "app/VorelPDFApp.h"
#include "home/FileThumbnail.h"
#include "platform/DC.h"
#include "platform/Rounding.h"
#include "platform/VirtualKeys.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QFileInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace {

double DpiScale(const QWidget* w) { return w ? w->logicalDpiX() / 96.0 : 1.0; }

} // namespace

CFileListView::CFileListView(QWidget* parent) : CWnd(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_nameFont = InterfaceFont(14, QFont::Normal);
    m_smallFont = m_nameFont;
    m_smallFont.setPixelSize(12);
    m_cloudMark = RenderSkinIcon(SkinPath(QStringLiteral("FileItemTools/filecloud.pdf")), 0, 24, 24);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setEnabled(false);
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            Scroll(kLineDown);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            Scroll(kLineUp);
            break;
        case QAbstractSlider::SliderToMinimum:
            Scroll(kTop);
            break;
        case QAbstractSlider::SliderToMaximum:
            Scroll(kBottom);
            break;
        case QAbstractSlider::SliderMove:
            // At this signal sliderPosition is already the new one, but the bar's value is not. A
            // slider dragged to 120 with m_offset at -50 gives -120 + 50 = -70, so the entries go
            // up by 70.
            ScrollBy(-m_scrollBar->sliderPosition() - m_offset);
            break;
        default:
            break;
        }
    });
}

CFileListView::~CFileListView() = default;

void CFileListView::SetButtonTable(const FileItemButtonRow* rows, int count)
{
    // Only the pointer is kept, so the rows must stay alive as long as entries are made from them.
    // A null table counts as 0 rows.
    m_table = rows;
    m_tableCount = rows ? count : 0;
}

void CFileListView::SetShowStatus(bool show)
{
    m_showStatus = show;
    if (show) {
        m_status[1] = RenderSkinIcon(SkinPath(QStringLiteral("FileItemTools/sucesses.pdf")), 0, 24, 24);
        m_status[2] = RenderSkinIcon(SkinPath(QStringLiteral("FileItemTools/fail.pdf")), 0, 24, 24);
    }
}

void CFileListView::SetViewMode(int mode)
{
    // Any value but kGrid means rows. Entries already in the group keep the class they were made
    // with.
    m_viewMode = mode == CFileItemGroup::kGrid ? CFileItemGroup::kGrid : CFileItemGroup::kList;
    if (m_group)
        m_group->SetLayoutMode(m_viewMode, false);
}

CFileItemGroup* CFileListView::EnsureGroup()
{
    if (!m_group) {
        // Made on first use. Row gap and height follow the screen's scale, so at 1.5 a row is 63
        // high with a gap of 3, while the tile size is fixed. The item gap is chosen only here: a
        // caller that switches modes on a living group sets it again, as CFileListWnd::Reload
        // does.
        const double d = DpiScale(this);
        m_group = std::make_unique<CFileItemGroup>(this);
        m_group->SetRowGap(RoundToInt(2 * d));
        m_group->SetRowHeight(RoundToInt(42 * d));
        m_group->SetItemColors(RGB(251, 251, 251), RGB(216, 205, 171), RGB(223, 227, 217));
        m_group->SetLayoutMode(m_viewMode, false);
        m_group->SetTileSize(240, 320);
        m_group->SetItemGap(m_viewMode == CFileItemGroup::kGrid ? 20 : 1);
    }
    return m_group.get();
}

void CFileListView::AddFile(const QString& path)
{
    CFileItemGroup* group = EnsureGroup();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Only a CFileItemEx is asked a thumbnail for, so the mode at this moment decides whether the
    // entry can get one.
    CFileItem* item = m_viewMode == CFileItemGroup::kGrid ? new CFileItemEx : new CFileItem;
    item->SetMenuId(m_menuId);
    item->SetPlain(false);
    item->SetFont(m_nameFont);
    item->SetSmallFont(m_smallFont);
    item->SetButtonTable(m_table, m_tableCount);
    item->SetShowDate(m_showDate);
    if (m_showStatus)
        item->SetStatusIcons(m_status[0], m_status[1], m_status[2]);
    item->Create(&path, &path, CRect(), this, this, SkinPath(QStringLiteral("FileItemTools/fileIcon.pdf")), 0);
    group->Add(item);
    Relayout();
    RequestThumbnails();
}

bool CFileListView::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    if (!m_group || !isVisible())
        return false;
    for (int i = 0; i < m_group->GetCount(); ++i) {
        auto* entry = static_cast<CFileItem*>(m_group->GetAt(i));
        CDrawButtonGroup* buttons = entry->GetButtons();
        CDrawButton* b = buttons ? buttons->FindById(int(command)) : nullptr;
        // The rectangles already include the scroll offset. A button whose centre lies outside
        // m_view is passed over, since OnLButtonDown takes no press there.
        if (b && b->IsVisible() && m_view.PtInRect(b->GetRect().CenterPoint())) {
            *host = const_cast<CFileListView*>(this);
            *rect = b->GetRect();
            return true;
        }
    }
    return false;
}

void CFileListView::AddEntry(CFileItem* entry)
{
    EnsureGroup()->Add(entry);
    Relayout();
    RequestThumbnails();
}

void CFileListView::Relayout()
{
    if (!m_group)
        return;
    // Entries are placed from the top again; the scroll offset is put back on them, clamped.
    const int offset = m_offset;
    // ScrollBy adds what it moves to m_offset, so the count starts at 0 again; otherwise the old
    // offset would count twice. If the list was at -300 and now has only 100 to scroll, it ends at
    // -100.
    m_offset = 0;
    CRect area(rect());
    area.right -= m_scrollBar->isVisible() ? m_scrollBar->width() : 0;
    m_group->SetRect(area, FALSE);
    m_group->Layout();
    ScrollBy(offset);
    // ScrollBy returns early when nothing moves, so the bar is brought up to date here as well.
    UpdateScrollBar();
    update();
}

int CFileListView::GetItemCount() const { return m_group ? m_group->GetCount() : 0; }

CFileItem* CFileListView::GetItem(int index) const
{
    return m_group && index >= 0 && index < m_group->GetCount() ? static_cast<CFileItem*>(m_group->GetAt(index))
                                                                : nullptr;
}

QString CFileListView::GetItemPath(int index) const
{
    const CFileItem* item = GetItem(index);
    return item ? item->GetFilePath() : QString();
}

void CFileListView::SetItemStatus(int index, int status)
{
    if (CFileItem* item = GetItem(index))
        item->SetStatus(status);
}

void CFileListView::SetItemTooltip(int index, const QString& text)
{
    if (CFileItem* item = GetItem(index))
        item->SetTooltip(text);
}

bool CFileListView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const CFileItem* item = HitTestItem(CPoint(help->pos().x(), help->pos().y()));
        if (item && !item->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), item->GetTooltip(), this);
        else
            QToolTip::hideText();
        // Returning true ends the event here, so the base class does not handle it too. An entry
        // without text also hides the tip left from the one before.
        return true;
    }
    return CWnd::event(e);
}

void CFileListView::SetToolsVisible(bool visible)
{
    for (int i = 0; i < GetItemCount(); ++i)
        GetItem(i)->SetToolsVisible(visible);
    update();
}

CFileItem* CFileListView::HitTestItem(CPoint pt) const
{
    return m_group ? static_cast<CFileItem*>(m_group->HitTest(pt)) : nullptr;
}

void CFileListView::ForgetEntry(const CFileItem* entry)
{
    if (m_hovered == entry) {
        m_hovered = nullptr;
        m_hoveredButton = nullptr;
    }
    if (m_selected == entry)
        m_selected = nullptr;
    if (m_pressed == entry) {
        m_pressed = nullptr;
        m_pressedButton = nullptr;
    }
}

void CFileListView::Clear()
{
    m_hovered = m_selected = m_pressed = nullptr;
    m_hoveredButton = m_pressedButton = nullptr;
    // The jobs' callbacks hold tile pointers, so they are called off before the group deletes the
    // tiles.
    ForgetThumbnailRequests();
    m_group.reset();
    m_offset = 0;
    UpdateScrollBar();
    update();
}

// ---- painting and size

void CFileListView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(cx - barWidth, 0, barWidth, cy);
    // m_view is the part where entries are painted and can be pressed: the window less a margin of
    // 4 and the bar's width. Relayout comes after it because ScrollBy clamps against
    // m_view.bottom.
    m_view = CRect(rect());
    m_view.DeflateRect(4, 4);
    m_view.right -= barWidth;
    Relayout();
}

void CFileListView::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(GetRValue(m_background), GetGValue(m_background), GetBValue(m_background)));
    if (!m_group)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(m_view.ToQt());
    CDC dc(&painter);
    m_group->Draw(&dc);
}

// ---- scrolling

int CFileListView::Step(int extra) const
{
    // One step is the first entry's height plus a scaled extra: for a row 42 high at scale 1,
    // Step(12) is 54 and Step(8) is 50. An empty list uses 48.
    const double d = DpiScale(this);
    if (!m_group || m_group->GetCount() == 0)
        return RoundToInt(48 * d);
    return m_group->GetAt(0)->GetRect().Height() + RoundToInt(extra * d);
}

// A positive delta moves the entries down, towards the start of the list.
bool CFileListView::ScrollBy(int delta)
{
    if (!m_group || delta == 0)
        return false;
    const CRect g = m_group->GetRect();
    const int viewTop = m_view.top, viewBottom = m_view.bottom;
    // Never past the end (the bottom meets the view's bottom) nor the start (offset 0).
    if (g.bottom + delta < viewBottom)
        delta = viewBottom - g.bottom;
    // This test comes second so that the start wins when the list is shorter than the view. With
    // the bottom at 200, the view's bottom at 596, offset 0 and delta -54, the first test makes
    // delta 396, this one makes it 0, and nothing moves.
    if (m_offset + delta > 0)
        delta = -m_offset;
    (void)viewTop;
    if (delta == 0)
        return false;
    m_group->Offset(0, delta);
    m_offset += delta;
    UpdateScrollBar();
    update();
    return true;
}

void CFileListView::Scroll(ScrollAction action)
{
    if (!m_group)
        return;
    switch (action) {
    case kLineUp:
        ScrollBy(Step(12));
        break;
    case kLineDown:
        ScrollBy(-Step(12));
        break;
    case kTop:
        ScrollBy(-m_offset);
        break;
    case kBottom:
        // Asks for more than there is, the list's bottom at the view's top; ScrollBy stops it at
        // the view's bottom.
        ScrollBy(-(m_group->GetRect().bottom - m_view.top));
        break;
    }
}

void CFileListView::UpdateScrollBar()
{
    // Taking the offset away gives the unscrolled height: a bottom at 700 with offset -300 is
    // 1000. With a view 592 high, page is 593 and maximum is 1000 - 593 + 1 = 408.
    const int content = m_group ? m_group->GetRect().bottom - m_offset - rect().top() : 0;
    const int page = m_view.Height() + 1;
    const int maximum = std::max(0, content - page + 1);
    QSignalBlocker block(m_scrollBar);
    m_scrollBar->setEnabled(maximum > 0);
    m_scrollBar->setRange(0, maximum);
    m_scrollBar->setPageStep(std::max(1, page));
    m_scrollBar->setSingleStep(std::max(1, Step(12)));
    m_scrollBar->setValue(-m_offset);
}

BOOL CFileListView::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_group)
        return FALSE;
    const CRect g = m_group->GetRect();
    // The whole list shows: nothing to scroll.
    if (g.top - m_offset >= m_view.top && g.bottom <= m_view.bottom && m_offset == 0)
        return FALSE;
    const int step = Step(8);
    // Only the sign of delta counts: an event moves one step, however large it is. TRUE is
    // returned even at an end of the list, where ScrollBy moves nothing.
    ScrollBy(delta < 0 ? -step : step);
    return TRUE;
}

void CFileListView::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    switch (vk) {
    case VK_UP:
        Scroll(kLineUp);
        break;
    case VK_DOWN:
        Scroll(kLineDown);
        break;
    case VK_HOME:
        Scroll(kTop);
        break;
    case VK_END:
        Scroll(kBottom);
        break;
    default:
        CWnd::OnKeyDown(vk, repeat, flags);
        break;
    }
}

// ---- mouse

void CFileListView::OnMouseMove(UINT, CPoint pt)
{
    CFileItem* entry = m_view.PtInRect(pt) ? HitTestItem(pt) : nullptr;
    if (entry != m_hovered) {
        // The button is left before its entry and its pointer cleared, so the second half does not
        // tell it again.
        if (m_hoveredButton)
            m_hoveredButton->OnMouseLeave();
        m_hoveredButton = nullptr;
        if (m_hovered)
            m_hovered->OnMouseLeave();
        m_hovered = entry;
        if (entry)
            entry->OnMouseEnter();
        update();
    }
    CDrawButton* button = entry ? entry->HitTestButton(pt) : nullptr;
    if (button != m_hoveredButton) {
        if (m_hoveredButton)
            m_hoveredButton->OnMouseLeave();
        m_hoveredButton = button;
        if (button)
            button->OnMouseEnter();
        update();
    }
}

void CFileListView::OnMouseLeave()
{
    if (m_hoveredButton)
        m_hoveredButton->OnMouseLeave();
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = nullptr;
    m_hoveredButton = nullptr;
    update();
}

void CFileListView::OnLButtonDown(UINT, CPoint pt)
{
    setFocus();
    // One entry looks selected at a time: the last pressed one, and the selected one even when a
    // command has since forgotten which entry was pressed.
    for (CFileItem* previous : {m_pressed, m_selected})
        if (previous) {
            previous->SetCheck(FALSE);
            previous->InvalidateEntry();
        }
    m_pressed = m_view.PtInRect(pt) ? HitTestItem(pt) : nullptr;
    m_pressedButton = m_pressed ? m_pressed->HitTestButton(pt) : nullptr;
    if (m_pressedButton)
        m_pressedButton->OnLButtonDown(pt);
}

void CFileListView::OnLButtonUp(UINT, CPoint pt)
{
    CFileItem* entry = m_view.PtInRect(pt) ? HitTestItem(pt) : nullptr;
    // A click counts only when press and release hit the same entry. After a good click m_pressed
    // stays set, since the button's command finds its target through it.
    if (!entry || entry != m_pressed) {
        m_pressed = nullptr;
        m_pressedButton = nullptr;
        return;
    }
    entry->SetCheck(TRUE);
    m_selected = entry;
    entry->InvalidateEntry();
    CDrawButton* button = entry->HitTestButton(pt);
    if (button && button == m_pressedButton) {
        // OnDeleteEntry deletes this entry, so neither entry nor button may be used after it.
        if (button->GetId() == ID_HOME_LIST_DELETE)
            OnDeleteEntry();
        else
            button->OnLButtonUp(pt); // its command comes back to OnCommand
    }
}

void CFileListView::OnLButtonDblClk(UINT, CPoint pt)
{
    CFileItem* entry = HitTestItem(pt);
    if (!entry || entry != m_hovered)
        return;
    if (m_dblClick) {
        m_dblClick(entry);
        return;
    }
    if (auto* app = GetVorelApp())
        app->OpenFiles({entry->GetFilePath()});
}

BOOL CFileListView::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (CWnd::OnCmdMsg(id, ui))
        return TRUE;
    return m_sink ? m_sink->OnCmdMsg(id, ui) : FALSE;
}

void CFileListView::OnRButtonUp(UINT, CPoint pt)
{
    if (m_context)
        m_context(m_view.PtInRect(pt) ? HitTestItem(pt) : nullptr, pt);
}

BOOL CFileListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_HOME_MOVE_UP:
        OnMoveUp();
        return TRUE;
    case ID_HOME_MOVE_DOWN:
        OnMoveDown();
        return TRUE;
    case ID_HOME_LIST_DELETE:
        OnDeleteEntry();
        return TRUE;
    default:
        // Moves and deletes never reach the sink. Other commands go to the base class first; once
        // sent to the sink they count as handled, whatever it did with them.
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        if (m_sink) {
            m_sink->SendMessage(WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    }
}

void CFileListView::OnMoveUp()
{
    if (m_group && m_pressed)
        m_group->MoveItemUp(m_pressed);
    // The target is used up: another move needs a new press. The group exchanges the rectangles
    // too, so no Relayout is needed.
    m_pressed = nullptr;
    m_pressedButton = nullptr;
    update();
}

void CFileListView::OnMoveDown()
{
    if (m_group && m_pressed)
        m_group->MoveItemDown(m_pressed);
    m_pressed = nullptr;
    m_pressedButton = nullptr;
    update();
}

void CFileListView::OnDeleteEntry() { RemoveEntry(m_pressed); }

void CFileListView::RemoveEntry(CFileItem* doomed)
{
    if (!m_group || !doomed || m_group->IndexOf(doomed) < 0)
        return;
    // Must come before RemoveItem, which deletes the entry. Hover is dropped whichever entry had
    // it, because the entries below move up under the pointer.
    ForgetEntry(doomed);
    m_hovered = nullptr;
    m_hoveredButton = nullptr;
    m_group->RemoveItem(doomed);
    // A new tile could take the deleted one's address: results asked for before are dropped and
    // the tiles still waiting are asked for again.
    ForgetThumbnailRequests();
    Relayout();
    RequestThumbnails();
}

void CFileListView::ForgetThumbnailRequests()
{
    m_thumbnails.CallOff();
    // Both go together: a tile whose job was called off but which stayed in the set would not be
    // asked for again.
    m_thumbnailAsked.clear();
}

// ---- thumbnails

void CFileListView::RequestThumbnails()
{
    if (!m_group)
        return;
    for (int i = 0; i < m_group->GetCount(); ++i) {
        auto* tile = dynamic_cast<CFileItemEx*>(m_group->GetAt(i));
        // Rows fail the cast. The set keeps a tile from being asked for twice, so this may run
        // after every added entry.
        if (!tile || tile->HasThumbnail() || m_thumbnailAsked.count(tile))
            continue;
        m_thumbnailAsked.insert(tile);
        m_thumbnails.Request(tile->GetFilePath(), [this, tile](const QImage& picture) {
            if (m_group && m_group->IndexOf(tile) >= 0 && !picture.isNull())
                tile->SetThumbnail(picture);
            update();
        });
    }
}

#include "moc_FileListView.cpp"
