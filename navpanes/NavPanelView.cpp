/*
 * Runs the navigation panel beside the page view: a vertical strip of buttons and, when expanded,
 * a pane with its caption. Pane commands reach OnPaneCommand, which makes a pane through ShowPane
 * at its first use and lets SelectPane hide the others. Captions and views share the row index of
 * NavPanelButtonTable. Expanding, folding and dragging the edge all go through
 * MovePanelAndPageView, which sizes the panel and the page view together, and then lay out the
 * strip and the panes. The width, the expanded state and the checked button are kept in the
 * settings.
 */
#include "navpanes/NavPanelView.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/RegProfile.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "engine/PdfDocument.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanelButtonTable.h"
#include "navpanes/NavViewCaption.h"
#include "navpanes/attachments/NavAttachmentView.h"
#include "navpanes/bookmarks/NavCatalogView.h"
#include "navpanes/comments/NavAnnotListView.h"
#include "navpanes/layers/NavLayerView.h"
#include "navpanes/search/NavSearchingView.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kStripOriginX = 6, kStripOriginY = 3, kStripItem = 60, kStripSpacing = 8;
// The page view keeps at least this much of the window when the panel is wide.
constexpr int kMinPageViewWidth = 120;

int ReadSetting(const char* name, int def)
{
    CRegProfile profile;
    return profile.GetInt(QString::fromLatin1(navsettings::kSection), QString::fromLatin1(name), def);
}

void WriteSetting(const char* name, int value)
{
    CRegProfile profile;
    profile.SetInt(QString::fromLatin1(navsettings::kSection), QString::fromLatin1(name), value);
}

} // namespace

// Paints a rounded box behind each visible button that is checked or hovered, then lets the base
// class draw the buttons over it. The checked colour wins when a button is both. The painter is
// saved and restored so that the base class does not inherit the pen, brush and antialiasing set
// here.
void CNavStripButtonGroup::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < GetCount(); ++i) {
            CDrawButton* b = GetAt(i);
            if (!b->IsVisible() || !(b->IsChecked() || b->IsHovered()))
                continue;
            const COLORREF c = b->IsChecked() ? m_checkedColor : m_hoverColor;
            const QColor colour(GetRValue(c), GetGValue(c), GetBValue(c));
            p->setPen(colour);
            p->setBrush(colour);
            p->drawRoundedRect(b->GetRect().ToQtF(), 4, 4);
        }
        p->restore();
    }
    CDrawButtonGroup::Draw(dc);
}

// The button asks for its icon plus m_paddingX on either side and 8 pixels of height in all, so an
// icon 32 high gives 40.
void CNavStripButton::CalcSize(int* width, int* height, BOOL)
{
    int w = 0, h = 0;
    GetIconSize(&w, &h);
    *width = w + 2 * m_paddingX;
    *height = h + 8;
}

CBrxEdt_NavPanelView::CBrxEdt_NavPanelView(CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView, CWnd* rightPanel,
                                           QWidget* parent)
    : CWnd(parent), m_doc(doc), m_pageView(pageView), m_rightPanel(rightPanel)
{
    // Without tracking, moves would arrive only with a mouse button held, and neither the hover
    // colours nor the grip's sizing cursor would follow the mouse.
    setMouseTracking(true);
    // Qt does not clear the background of an opaque widget, so OnPaint has to fill the whole
    // client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBrxEdt_NavPanelView::~CBrxEdt_NavPanelView() { SaveSettings(); }

// Builds the strip, registers the commands and makes the first pane. It sets neither m_expanded
// nor the panel's width; SetExpanded does both.
void CBrxEdt_NavPanelView::Create()
{
    m_strip = std::make_unique<CNavStripButtonGroup>(this, TRUE);
    m_strip->SetSpacing(kStripSpacing);
    m_strip->SetItemSize(kStripItem, kStripItem);
    m_strip->SetShowText(FALSE);
    for (const NavPanelButtonRow& row : NavPanelButtonTable) {
        auto* b = new CNavStripButton();
        b->SetIconSize(32, 32);
        b->SetShowText(FALSE);
        b->SetBkColor(RGB(245, 247, 250));
        const QString tip = LoadLangString(row.tooltipId);
        const QString text;
        b->Create(&text, &tip, CRect(), this, this, SkinPath(QString::fromLatin1(row.icon)), int(row.command));
        m_strip->Add(b);
    }
    m_strip->SetStateColors(RGB(196, 198, 200), RGB(220, 222, 225));
    // A button starts checked only if the panel was stored as expanded and the stored id is found
    // on the strip. Otherwise the thumbnails pane is made below with no button checked.
    if (ReadSetting("IsExpand", 0)) {
        if (CDrawButton* b = m_strip->FindById(ReadSetting("CurSelBtnID", int(ID_NAV_THUMBNAILS)))) {
            b->SetCheck(TRUE);
            m_checked = b;
        }
    }
    m_titleFont = InterfaceFont(18, QFont::Bold);

    for (const NavPanelButtonRow& row : NavPanelButtonTable)
        OnCommand(row.command, [this, id = row.command] { OnPaneCommand(id); });
    OnCommand(ID_NAV_NOTHING, [] {});
    OnCommand(ID_NAV_EXPAND, [this] { OnToggleExpand(); });

    const UINT first = m_checked ? UINT(m_checked->GetId()) : ID_NAV_THUMBNAILS;
    ShowPane(first);
    SelectPaneByCommand(first);
}

int CBrxEdt_NavPanelView::StripGroupWidth() const { return kStripItem; }

int CBrxEdt_NavPanelView::GetCheckedCommand() const { return m_checked ? m_checked->GetId() : 0; }

CRect CBrxEdt_NavPanelView::PaneArea() const
{
    const CRect client(rect());
    // The pixel column at kStripWidth stays free for the dividing line that OnPaint draws there.
    // In a window narrower than strip and grip the area shrinks to zero width and never turns
    // negative.
    return CRect(kStripWidth + 1, client.top, std::max(client.right - kGripWidth, kStripWidth + 1), client.bottom);
}

// ---- panes ----

void CBrxEdt_NavPanelView::ShowPane(UINT command)
{
    // Makes the caption and view of a row that has none yet and leaves both visible; hiding the
    // other panes is left to SelectPane. An unknown command or a row already made changes nothing.
    const int row = NavPanelRowOf(command);
    if (row < 0 || m_views[row])
        return;
    const CRect area = PaneArea();
    CNavViewCaption* caption = nullptr;
    if (row == 0)
        caption = new CNavPageThumbnCaption(this);
    else if (command == ID_NAV_SEARCH)
        caption = new CNavSearchCaption(this);
    else if (command == ID_NAV_ATTACHMENTS)
        caption = new CNavAttachmentCaption(this);
    else if (command == ID_NAV_BOOKMARKS)
        caption = new CNavCatalogCaption(this);
    else if (command == ID_NAV_COMMENTS)
        caption = new CNavAnnotListCaption(this);
    else
        caption = new CNavLayerCaption(this);
    caption->SetTitleFont(m_titleFont);
    caption->SetTitle(LoadLangString(NavPanelButtonTable[row].titleId));
    int height = 0;
    // The caption is measured at the pane's width before the view is placed, because the view
    // starts one pixel below it.
    caption->GetHeaderHeight(area.Width(), &height);
    caption->MoveWindow(CRect(area.left, area.top, area.right, area.top + height));
    caption->show();
    const CRect viewRect(area.left, area.top + height + 1, area.right, area.bottom);
    CWnd* view = nullptr;
    if (row == 0) {
        auto* thumbs = new CBrxEdt_NavPageThumbnView(this);
        // OnInitialUpdate builds the items and the viewer only once, so the document and the page
        // view have to be set before it.
        thumbs->SetDocument(m_doc);
        thumbs->MoveWindow(viewRect);
        thumbs->SetPageView(m_pageView, m_rightPanel);
        thumbs->show();
        thumbs->OnInitialUpdate();
        thumbs->SetCaption(caption);
        view = thumbs;
    } else if (command == ID_NAV_BOOKMARKS) {
        view = new CBrxEdt_NavCatalogView(this, m_doc, m_pageView);
        view->MoveWindow(viewRect);
        view->show();
    } else if (command == ID_NAV_COMMENTS) {
        auto* comments = new CBrxEdt_NavAnnotListView(this, m_doc, m_pageView);
        comments->SetCaption(caption);
        view = comments;
        view->MoveWindow(viewRect);
        view->show();
    } else if (command == ID_NAV_ATTACHMENTS) {
        view = new CBrxEdt_NavAttachmentView(this, m_doc, m_pageView);
        view->MoveWindow(viewRect);
        view->show();
    } else if (command == ID_NAV_SEARCH) {
        view = new CBrxEdt_NavSearchingView(this, m_doc, m_pageView);
        view->MoveWindow(viewRect);
        view->show();
    } else {
        view = new CBrxEdt_LayerView(this);
        view->MoveWindow(viewRect);
        view->show();
    }
    caption->SetView(view);
    m_captions[row] = caption;
    m_views[row] = view;
}

// Shows the given pane with its caption and hides those in the other slots. A null view changes
// nothing, so the pane on show stays.
void CBrxEdt_NavPanelView::SelectPane(CWnd* view)
{
    if (!view)
        return;
    for (int i = 0; i < kSlotCount; ++i) {
        const bool on = m_views[i] == view;
        if (m_captions[i])
            m_captions[i]->setVisible(on);
        if (m_views[i])
            m_views[i]->setVisible(on);
    }
}

void CBrxEdt_NavPanelView::SelectPaneByCommand(UINT command)
{
    const int row = NavPanelRowOf(command);
    if (row >= 0)
        SelectPane(m_views[row]);
}

void CBrxEdt_NavPanelView::OnPaneCommand(UINT command)
{
    const int row = NavPanelRowOf(command);
    if (row < 0)
        return;
    // The user's click on the strip: a pane made now reads the document (its outline, its
    // attachments) with the recordings called off.
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    if (!m_views[row])
        ShowPane(command);
    SelectPane(m_views[row]);
}

void CBrxEdt_NavPanelView::ReloadPanes()
{
    // Slots of panes not made yet are null, and qobject_cast returns null for them, so only
    // existing panes are reloaded.
    if (auto* thumbs = qobject_cast<CBrxEdt_NavPageThumbnView*>(m_views[0].data()))
        thumbs->Reload();
    for (auto& view : m_views)
        if (auto* bookmarks = qobject_cast<CBrxEdt_NavCatalogView*>(view.data()))
            bookmarks->Reload();
        else if (auto* attachments = qobject_cast<CBrxEdt_NavAttachmentView*>(view.data()))
            attachments->Reload();
        else if (auto* comments = qobject_cast<CBrxEdt_NavAnnotListView*>(view.data()))
            comments->Reload();
}

// Null until the comments pane has been made, so the three Notify methods do nothing before then.
// The row needs no check for -1 because the table holds ID_NAV_COMMENTS.
CBrxEdt_NavAnnotListView* CBrxEdt_NavPanelView::CommentsPane() const
{
    return qobject_cast<CBrxEdt_NavAnnotListView*>(m_views[NavPanelRowOf(ID_NAV_COMMENTS)].data());
}

void CBrxEdt_NavPanelView::NotifyAnnotAdded(int page, IPdfEngineAnnot* annot)
{
    if (CBrxEdt_NavAnnotListView* comments = CommentsPane())
        comments->InsertAnnot(page, annot);
}

void CBrxEdt_NavPanelView::NotifyAnnotRemoved(int page, IPdfEngineAnnot* annot)
{
    if (CBrxEdt_NavAnnotListView* comments = CommentsPane())
        comments->RemoveAnnot(page, annot);
}

void CBrxEdt_NavPanelView::NotifyAnnotChanged(int page, IPdfEngineAnnot* annot)
{
    if (CBrxEdt_NavAnnotListView* comments = CommentsPane())
        comments->Relayout(page, annot);
}

int CBrxEdt_NavPanelView::AddBookmark(int page, const QString& title, float left, float top, float zoom)
{
    // The pane is made (not shown) when the first bookmark comes from the page view.
    const int row = NavPanelRowOf(ID_NAV_BOOKMARKS);
    if (!m_views[row]) {
        // ShowPane leaves the new pane visible beside the one in use, so the pane on show is noted
        // first and selected again afterwards. If none was visible, which includes the case of a
        // hidden panel, the bookmarks pane becomes the selected one.
        CWnd* shown = nullptr;
        for (const auto& v : m_views)
            if (v && v->isVisible())
                shown = v;
        ShowPane(ID_NAV_BOOKMARKS);
        SelectPane(shown ? shown : m_views[row].data());
    }
    auto* bookmarks = qobject_cast<CBrxEdt_NavCatalogView*>(m_views[row].data());
    return bookmarks ? bookmarks->AddBookmark(page, title, left, top, zoom) : 0;
}

// ---- expanding, collapsing, resizing ----

void CBrxEdt_NavPanelView::MovePanelAndPageView(int right)
{
    // Puts the panel at the parent's left edge and gives the page view the rest of the width.
    // m_width keeps the width asked for, while the widget gets the limited one.
    QWidget* parent = parentWidget();
    const int parentWidth = parent ? parent->width() : 0;
    const int parentHeight = parent ? parent->height() : height();
    // However wide the stored width, the page view keeps part of the window.
    m_width = right;
    // In a parent 1000 wide, a request for 950 becomes min(950, 880) = 880 and leaves the page
    // view 120. If the parent is too narrow for both, the strip's width wins.
    if (parentWidth > 0)
        right = std::max(std::min(right, parentWidth - kMinPageViewWidth), kStripWidth);
    setGeometry(0, 0, right, std::max(parentHeight, 1));
    if (m_pageView && parent) {
        const QRect pv = m_pageView->geometry();
        m_pageView->setGeometry(right, pv.top(), std::max(parentWidth - right, 0),
                                pv.height() > 0 ? pv.height() : parentHeight);
    }
}

void CBrxEdt_NavPanelView::SetExpanded(BOOL expand)
{
    // An empty strip rectangle means LayoutStrip has not run yet.
    if (m_stripRect.IsRectEmpty())
        LayoutStrip();
    int right = 0;
    if (expand) {
        // The width comes from the setting and not from m_width, because m_width takes the folded
        // width when the panel collapses. A stored value below 60 is replaced by the default and
        // written back.
        int w = ReadSetting("Width", navsettings::kDefaultWidth);
        if (w < StripGroupWidth())
            w = navsettings::kDefaultWidth;
        WriteSetting("Width", w);
        right = kStripOriginX + w - kStripOriginX;
    } else {
        // This asks for 6 + 60 + 6 = 72, the buttons with equal margins. The Width setting is left
        // alone, so the next opening finds the old width.
        right = kStripOriginX + StripGroupWidth() + kStripOriginX;
    }
    // The flag changes before the geometry, because the resize can run OnSize, whose LayoutStrip
    // places or drops the grip by it.
    m_expanded = expand ? TRUE : FALSE;
    MovePanelAndPageView(right);
    WriteSetting("IsExpand", m_expanded);
    LayoutStrip();
    LayoutPanes();
    update();
}

void CBrxEdt_NavPanelView::OnResizeBy(int dx)
{
    if (!m_pageView)
        return;
    // The change starts from the width on screen, which can be less than m_width. With 600 asked
    // for but 380 shown, a dx of -30 gives 350; counted from 600 it would give 570, which the
    // limit would cut back to 380.
    int w = std::min(width(), m_width) + dx;
    // A result of 60 + 24 = 84 or less folds the panel. From 300, a dx of -220 gives 80 and folds
    // it, while -200 gives 100 and leaves it open.
    if (w <= StripGroupWidth() + 24) {
        w = StripGroupWidth() + 20;
        m_expanded = FALSE;
        m_gripRect.SetRectEmpty();
    }
    MovePanelAndPageView(w);
    // After a fold m_width holds the folded width, which must not replace the stored open width.
    if (m_expanded)
        WriteSetting("Width", m_width);
    WriteSetting("IsExpand", m_expanded);
    LayoutStrip();
    LayoutPanes();
    update();
}

void CBrxEdt_NavPanelView::OnToggleExpand()
{
    // The dx brings the new width to 60 at most, which is under the folding limit in OnResizeBy.
    // For a panel 300 wide it is -240. The checked button stays checked.
    if (m_expanded)
        OnResizeBy(StripGroupWidth() - width());
    else
        SetExpanded(TRUE);
}

// ---- layout and painting ----

void CBrxEdt_NavPanelView::LayoutStrip()
{
    const CRect client(rect());
    m_stripRect = CRect(client.left, client.top, client.left + kStripWidth, client.bottom);
    // A window without height would give an empty rectangle, so one pixel of height is used. That
    // keeps SetExpanded from taking the strip as not yet laid out.
    if (m_stripRect.IsRectEmpty())
        m_stripRect = CRect(0, 0, kStripWidth, 1);
    // An empty grip rectangle stands for no grip: the mouse code and OnPaint test for it, so a
    // folded panel cannot be dragged wider.
    m_gripRect = m_expanded ? CRect(client.right - kGripWidth, client.top, client.right, client.bottom) : CRect();
    if (m_strip)
        m_strip->SetOrigin(CPoint(m_stripRect.left + kStripOriginX, m_stripRect.top + kStripOriginY), TRUE);
}

// Hidden panes are placed too, so SelectPane only has to switch visibility. The view's bottom is
// never above its top, so a low window gives it zero height.
void CBrxEdt_NavPanelView::LayoutPanes()
{
    const CRect area = PaneArea();
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_captions[i] || !m_views[i])
            continue;
        int height = 0;
        m_captions[i]->GetHeaderHeight(area.Width(), &height);
        m_captions[i]->MoveWindow(CRect(area.left, area.top, area.right, area.top + height));
        m_views[i]->MoveWindow(
            CRect(area.left, area.top + height + 1, area.right, std::max(area.bottom, area.top + height + 1)));
    }
}

void CBrxEdt_NavPanelView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    LayoutStrip();
    LayoutPanes();
}

void CBrxEdt_NavPanelView::OnPaint()
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, QColor(245, 247, 250));
    if (m_strip) {
        CDC dc(&painter);
        m_strip->Draw(&dc);
    }
    painter.setPen(QPen(QColor(185, 185, 185), 1));
    painter.drawLine(m_stripRect.right, client.top(), m_stripRect.right, client.bottom());
    if (!m_gripRect.IsRectEmpty()) {
        painter.setPen(QPen(QColor(223, 223, 223), 2));
        painter.drawLine(client.right() - 1, m_gripRect.top, client.right() - 1, m_gripRect.bottom);
    }
}

// ---- mouse ----

void CBrxEdt_NavPanelView::OnLButtonDown(UINT, CPoint pt)
{
    CDrawButton* b = m_strip ? m_strip->HitTest(pt) : nullptr;
    if (b) {
        // The press is only noted here; OnLButtonUp decides, and only if the release hits the same
        // button. The checked button is not passed the press.
        m_pressed = b;
        if (b != m_checked)
            b->OnLButtonDown(pt);
        return;
    }
    if (!m_gripRect.IsRectEmpty() && m_gripRect.PtInRect(pt)) {
        // During the drag only a bar moves; the panel is resized once, on release. The capture
        // keeps the moves coming when the mouse leaves the panel.
        m_dragging = true;
        m_pressPoint = pt;
        SetCapture();
        // The bar is a child of the panel's parent so that it can be drawn beyond the panel's
        // edge, which is why its position is mapped to the parent's coordinates.
        if (!m_dragBar)
            m_dragBar = new QRubberBand(QRubberBand::Line, parentWidget() ? parentWidget() : this);
        const QPoint origin = parentWidget() ? mapTo(parentWidget(), QPoint(0, 0)) : QPoint();
        m_dragBar->setGeometry(origin.x() + width() - 10, origin.y(), 10, height());
        m_dragBar->show();
    }
}

void CBrxEdt_NavPanelView::OnMouseMove(UINT, CPoint pt)
{
    if (m_dragging) {
        if (m_dragBar) {
            const QPoint origin = parentWidget() ? mapTo(parentWidget(), QPoint(0, 0)) : QPoint();
            // The bar disappears while the mouse is over the strip or within 6 pixels of it, where
            // a release would be too narrow for an open panel.
            m_dragBar->setVisible(pt.x > m_strip->GetRect().right + 6);
            m_dragBar->setGeometry(origin.x() + pt.x - 5, origin.y(), 10, height());
        }
        return;
    }
    if (!m_gripRect.IsRectEmpty() && m_gripRect.PtInRect(pt))
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    if (m_tracker.OnMouseMove(pt))
        update();
}

void CBrxEdt_NavPanelView::OnMouseLeave()
{
    m_tracker.OnMouseLeave();
    // A drag may leave the panel, and the sizing cursor has to last until it ends.
    if (!m_dragging)
        unsetCursor();
    update();
}

void CBrxEdt_NavPanelView::OnLButtonUp(UINT, CPoint pt)
{
    if (m_dragging) {
        m_dragging = false;
        ReleaseCapture();
        if (m_dragBar)
            m_dragBar->hide();
        // Only the distance from the press counts, so a press at 296 released at 396 adds 100,
        // wherever in the grip it began.
        OnResizeBy(pt.x - m_pressPoint.x);
        return;
    }
    CDrawButton* pressed = m_pressed;
    // Cleared before the checks, so a press serves one release even when that release misses the
    // button.
    m_pressed = nullptr;
    CDrawButton* b = m_strip ? m_strip->HitTest(pt) : nullptr;
    if (!b || b != pressed)
        return;
    if (b == m_checked) {
        // The checked button folds the panel away or opens it again, and is no longer checked.
        b->SetCheck(FALSE);
        m_checked = nullptr;
        WriteSetting("CurSelBtnID", 0);
        // This opens the panel only if it was folded with its button still checked, as after a
        // drag or OnToggleExpand. A further click on the same button then takes the other branch,
        // which checks it again and expands.
        SetExpanded(!m_expanded);
    } else {
        // The chosen button is checked (and stored) before its pane is shown.
        CDrawButton* previous = m_checked;
        b->SetCheck(TRUE);
        if (previous)
            previous->SetCheck(FALSE);
        m_checked = b;
        WriteSetting("CurSelBtnID", b->GetId());
        b->OnLButtonUp(pt);
        SetExpanded(TRUE);
    }
    update();
}

bool CBrxEdt_NavPanelView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        CDrawButton* b = m_strip ? m_strip->HitTest(CPoint(help->pos())) : nullptr;
        if (b && !b->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), b->GetTooltip(), this, b->GetRect().ToQt());
        else
            QToolTip::hideText();
        return true;
    }
    return CWnd::event(e);
}

// Looks on the strip first, then in the visible captions. The rectangle belongs to the widget
// returned in host, and both count only when the result is true: a strip button with an empty
// rectangle fills them and still gives false.
bool CBrxEdt_NavPanelView::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    if (!isVisible())
        return false;
    if (CDrawButton* b = m_strip ? m_strip->FindById(int(command)) : nullptr) {
        *host = const_cast<CBrxEdt_NavPanelView*>(this);
        *rect = b->GetRect();
        return !rect->IsRectEmpty();
    }
    for (const auto& caption : m_captions) {
        if (!caption || !caption->isVisible() || caption->width() <= 0)
            continue;
        if (CDrawButton* b = caption->FindShownButton(int(command))) {
            *host = caption;
            *rect = b->GetRect();
            return true;
        }
    }
    return false;
}

// ---- end ----

void CBrxEdt_NavPanelView::SaveSettings()
{
    // OnDestroy and the destructor both come here, and m_saved lets only the first call write.
    // Without a strip Create has not run, and writing would replace the stored settings with
    // values never loaded.
    if (m_saved || !m_strip)
        return;
    m_saved = true;
    WriteSetting("IsExpand", m_expanded);
    // A collapsed panel keeps the width it had when open, so it opens at that width again.
    if (m_expanded)
        WriteSetting("Width", m_width);
    WriteSetting("CurSelBtnID", GetCheckedCommand());
}

void CBrxEdt_NavPanelView::OnDestroy() { SaveSettings(); }

#include "moc_NavPanelView.cpp"
