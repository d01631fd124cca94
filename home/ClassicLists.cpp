/*
 * Shows the user's classifications as a grid of folder tiles and, laid over that grid, the files
 * of the one that is opened. Both lists fill themselves from CFileRecordStore in Reload, and edits
 * go to the store before the entries on screen change. Painting feeds input: DrawExtra works out
 * where the add button and the back link lie, and the mouse handlers and FindShownButton use the
 * rectangles it left. OpenGroup creates the file list as a child of the group list; its back link
 * calls CloseGroup there, which hides it and deletes it later.
 */
#include "home/ClassicLists.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "home/FileRecordStore.h"
#include "home/HomeDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Rounding.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// Scale against 96 dpi: a screen at 144 dpi gives 1.5, so a gap of 12 becomes 18 pixels.
double Dpi(const QWidget* w) { return w->logicalDpiX() / 96.0; }

// "+" and the label, as the header band's button (from x in the band) or as the link centred
// under the empty-state texts. Returns the right edge it used.
int DrawAddButton(QPainter& p, CClassicHeaderButton& button, const QString& label, const QFont& bold,
                  const QFont& linkFont, double s, int x, const CRect& band, CPoint anchor, bool hasEntries)
{
    const QString plus = QStringLiteral("+");
    // Remembered for the group list's mouse handler, which shows the hand cursor only over the
    // link form.
    button.asLink = !hasEntries;
    if (hasEntries) {
        const QFontMetrics fm(bold);
        // At scale 1, a label 60 wide and a plus 8 wide give 60 + 8 + 12 + 4 + 12 = 96. The text
        // starts 12 in and keeps 8 between plus and label, which leaves 8 at the right.
        const int w = fm.horizontalAdvance(label) + fm.horizontalAdvance(plus) + RoundToInt(12 * s) +
                      RoundToInt(4 * s) + RoundToInt(12 * s);
        const int h = fm.height() + RoundToInt(4 * s);
        // Centred in the band: a button 20 high in a band 60 high starts 20 below the band's top.
        // This rectangle is also the area that later mouse events are tested against.
        button.rect = CRect(x, band.top + (band.Height() - h) / 2, x + w, band.top + (band.Height() - h) / 2 + h);
        const QImage picture =
            RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/ClassificationBtn.pdf")), button.hover ? 1 : 0, w, h);
        // Without the skin picture the button is still drawn, as a plain fill that also shows the
        // hover state.
        if (!picture.isNull())
            p.drawImage(button.rect.ToQt(), picture);
        else
            p.fillRect(button.rect.ToQt(), button.hover ? QColor(203, 64, 178) : QColor(235, 146, 219));
        p.setFont(bold);
        p.setPen(Qt::white);
        const int px = button.rect.left + RoundToInt(12 * s);
        p.drawText(QRect(px, button.rect.top, fm.horizontalAdvance(plus) + 1, h), Qt::AlignVCenter, plus);
        p.drawText(QRect(px + fm.horizontalAdvance(plus) + RoundToInt(8 * s), button.rect.top,
                         fm.horizontalAdvance(label) + 1, h),
                   Qt::AlignVCenter, label);
        return button.rect.right;
    }
    const QFontMetrics fm(linkFont);
    const int w = fm.horizontalAdvance(label) + fm.horizontalAdvance(plus) + RoundToInt(12 * s) + RoundToInt(2 * s) +
                  RoundToInt(12 * s);
    const int h = fm.height() + 2 * RoundToInt(2 * s);
    // The anchor gives the centre in x, so half the width is taken off; the link starts 12 scaled
    // pixels below it.
    const int left = anchor.x - w / 2, top = anchor.y + RoundToInt(12 * s);
    button.rect = CRect(left, top, left + w, top + h);
    const QColor colour = button.hover ? QColor(203, 64, 178) : QColor(235, 146, 219);
    p.setFont(linkFont);
    p.setPen(colour);
    const int px = left + RoundToInt(12 * s);
    p.drawText(QRect(px, top, fm.horizontalAdvance(plus) + 1, h), Qt::AlignVCenter, plus);
    const int lx = px + fm.horizontalAdvance(plus) + RoundToInt(8 * s);
    p.drawText(QRect(lx, top, fm.horizontalAdvance(label) + 1, h), Qt::AlignVCenter, label);
    // The underline starts under the plus and runs 4 scaled pixels past the label. With the widths
    // 8 and 60 at scale 1 it goes from left + 12 to left + 92.
    p.fillRect(QRect(left + RoundToInt(12 * s), button.rect.bottom - RoundToInt(2 * s),
                     lx + fm.horizontalAdvance(label) + RoundToInt(4 * s) - left - RoundToInt(12 * s), 1),
               colour);
    return button.rect.right;
}

void DrawSeparator(QPainter& p, int x, const CRect& band, int height, double s)
{
    // The line is centred in the band, and the lower limit of 1 keeps it visible where a small
    // scale would round its width to 0.
    p.fillRect(QRect(x, band.top + (band.Height() - height) / 2, std::max(1, RoundToInt(1 * s)), height),
               QColor(221, 221, 221));
}

// Runs menu IDR_CLASSIC_FILE_MENU at the point; the chosen command, 0 for none.
UINT TrackClassicMenu(CWnd* owner, CPoint pt)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_CLASSIC_FILE_MENU))
        return 0;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    // The popup is placed in screen coordinates, while pt is in the owner's.
    CPoint screen = pt;
    owner->ClientToScreen(&screen);
    return popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RETURNCMD, screen.x, screen.y, owner);
}

// The classification menu of an entry, at a point of the list view; its choice runs on the entry.
void ShowClassicMenu(CFileListWnd* list, CFileItem* entry, CPoint pt)
{
    if (!entry)
        return;
    // From the view's coordinates to the list's, which TrackClassicMenu expects: with the view at
    // (60, 113), a point (10, 10) becomes (70, 123).
    pt.x += list->View()->x();
    pt.y += list->View()->y();
    if (const UINT command = TrackClassicMenu(list, pt))
        list->RunEntryCommand(entry, command);
}

} // namespace

// Repaints only when the pointer crosses the edge, not on each move, and takes in 2 pixels around
// the button. The new hover value picks the colours in DrawAddButton.
bool CClassicHeaderButton::Track(QWidget* host, CPoint pt)
{
    const bool over = rect.PtInRect(pt);
    if (over != hover) {
        hover = over;
        host->update(rect.ToQt().adjusted(-2, -2, 2, 2));
    }
    return over;
}

// ---- group tile

void CClassicGroupItem::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (!p)
        return;
    // The checked colour wins over the hover colour.
    const QColor fill = m_checked ? QColor(234, 234, 234) : m_hover ? QColor(244, 244, 244) : Qt::white;
    p->fillRect(m_rect.ToQt(), fill);
    const QImage& icon = StateImage(0);
    // Without a picture the intended icon size is still used, so the name keeps its place.
    const QSize size = icon.isNull() ? QSize(m_iconW, m_iconH) : PictureSize(icon);
    const int x = m_rect.left + (m_rect.Width() - size.width()) / 2;
    // The icon sits 24 above the middle, plus the padding: in a tile 148 high with an icon 70 high
    // and no padding it starts at 39 - 24 = 15.
    const int y = m_rect.top + m_paddingY + (m_rect.Height() - size.height()) / 2 - 24;
    if (!icon.isNull())
        p->drawImage(QPoint(x, y), icon);
    p->setFont(NameFont());
    p->setPen(QColor(47, 47, 47));
    const QRect text(
        m_rect.left + 4, y + size.height() + m_paddingY, m_rect.Width() - 8,
        std::max(QFontMetrics(NameFont()).height() * 3, m_rect.bottom - 24 - (y + size.height() + m_paddingY)));
    p->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, m_text);
}

// ---- group list

CClassicGroupList::CClassicGroupList(QWidget* parent) : CFileListWnd(parent)
{
    m_titleId = IDS_CLASSIFICATION_FILES;
    m_emptyTitle = LoadLangString(IDS_HOME_NO_CLASSIFICATIONS);
    m_emptyHint = LoadLangString(IDS_HOME_NO_CLASSIFICATIONS_HINT);
    m_table = nullptr;
    m_tableCount = 0;
    m_clearAllTool = false;
    m_viewMode = CFileItemGroup::kGrid;
    m_headerLine = false;
    m_openWhenEmpty = false;
    m_toolButtons = false;
    View()->SetContextHandler([this](CFileItem* entry, CPoint pt) { ShowClassicMenu(this, entry, pt); });
}

// Hides an open file list and forgets it while this object is still whole. The list was made with
// this widget as parent, so Qt deletes it with the widget even if the later deletion never gets to
// run.
CClassicGroupList::~CClassicGroupList() { CloseGroup(); }

// Builds one folder tile at the current scale, with the description the store holds for the name.
// Layout and repaint are left to the callers, so several tiles can be added before one layout.
void CClassicGroupList::AddGroupEntry(const QString& name, int id)
{
    const double s = Dpi(this);
    auto* tile = new CClassicGroupItem;
    tile->SetPlain(true);
    tile->SetFont(View()->GetNameFont());
    tile->SetSmallFont(View()->GetSmallFont());
    tile->SetIconSize(RoundToInt(70 * s), RoundToInt(70 * s));
    const QString desc = CFileRecordStore().GetClassicGroupDesc(name);
    tile->Create(&name, &desc, CRect(), View(), View(), QString(), id);
    tile->LoadStateImages(SkinPath(QStringLiteral("FileItemTools/folder.pdf")), RoundToInt(70 * s), RoundToInt(70 * s));
    View()->AddEntry(tile);
}

// With reset false the groups in the store are appended to the entries already there, so a refresh
// of a filled list has to pass true.
void CClassicGroupList::Reload(bool reset)
{
    if (reset)
        ClearEntries();
    const double s = Dpi(this);
    View()->SetViewMode(CFileItemGroup::kGrid);
    CFileRecordStore store;
    const int n = store.GetClassicGroupCount();
    for (int i = 0; i < n; ++i) {
        // An empty name is skipped but still uses up its index: names A, empty, B give tiles with
        // ids 0 and 2.
        const QString name = store.GetClassicGroupName(i);
        if (!name.isEmpty())
            AddGroupEntry(name, i);
    }
    if (CFileItemGroup* group = View()->GetGroup()) {
        group->SetTileSize(RoundToInt(130 * s), RoundToInt(148 * s));
        group->SetItemGap(1);
    }
    RecalcLayout();
    update();
}

void CClassicGroupList::CalcHeaderLayout()
{
    // Fixed distances: a widget 800 wide gets a band from x 60 to 740 and y 40 to 100, and the
    // caption row starts at 112.
    m_band = CRect(60, 40, width() - 60, 100);
    m_titleRect = m_band;
    const int top = m_band.bottom + 12;
    m_headerRect = CRect(m_band.left, top, m_band.right, top + QFontMetrics(m_captionFont).height() + 4);
}

void CClassicGroupList::RecalcLayout()
{
    // The base layout goes first, so that the view rectangle set below is the one that stands. It
    // runs from just under the caption row to the widget's bottom edge.
    CFileListWnd::RecalcLayout();
    m_viewRect = CRect(m_band.left, m_headerRect.bottom + 1, m_band.right, height());
    View()->setGeometry(m_viewRect.ToQt());
}

void CClassicGroupList::OnSize(UINT type, int cx, int cy)
{
    CFileListWnd::OnSize(type, cx, cy);
    // An open file list covers the whole widget and is in no layout of its own, so it has to be
    // resized by hand.
    if (m_files && cx > 0 && cy > 0)
        m_files->setGeometry(rect());
}

void CClassicGroupList::DrawExtra(QPainter& p)
{
    const double s = Dpi(this);
    p.fillRect(QRect(0, 0, width(), RoundToInt(40 * s)), Qt::white);
    p.fillRect(m_band.ToQt(), QColor(244, 244, 244));
    p.setFont(m_titleFont);
    p.setPen(QColor(153, 153, 153));
    const QFontMetrics tm(m_titleFont);
    // At scale 1 with the band at 60, the title starts at 100; a title 120 wide puts the separator
    // at 228 and the button at 236.
    const int titleX = m_band.left + RoundToInt(40 * s);
    p.drawText(QRect(titleX, m_band.top, tm.horizontalAdvance(GetTitle()) + 1, m_band.Height()), Qt::AlignVCenter,
               GetTitle());
    const int sepX = titleX + tm.horizontalAdvance(GetTitle()) + RoundToInt(8 * s);
    DrawSeparator(p, sepX, m_band, tm.height(), s);
    // With no entries the button leaves the band and is drawn as a link below the empty-state
    // texts. The call also refreshes m_button.rect, so the click area follows the form on screen.
    DrawAddButton(p, m_button, LoadLangString(IDS_HOME_NEW_CLASSIFICATION), m_boldCaptionFont, m_titleFont, s,
                  sepX + RoundToInt(8 * s), m_band, m_emptyAnchor, GetEntryCount() > 0);
}

void CClassicGroupList::OnLButtonDown(UINT flags, CPoint pt)
{
    // Kept for OnLButtonUp, whose click test takes the press point as well as the release point.
    m_pressPoint = pt;
    CFileListWnd::OnLButtonDown(flags, pt);
}

void CClassicGroupList::OnLButtonUp(UINT flags, CPoint pt)
{
    // A click on the button ends here; the base class does not see that release.
    if (m_button.Clicked(m_pressPoint, pt)) {
        OnNewClassification();
        return;
    }
    CFileListWnd::OnLButtonUp(flags, pt);
}

void CClassicGroupList::OnMouseMove(UINT flags, CPoint pt)
{
    const bool over = m_button.Track(this, pt);
    setCursor(over && m_button.asLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CFileListWnd::OnMouseMove(flags, pt);
}

bool CClassicGroupList::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    // While a file list is open it covers this button, and an empty rectangle means that the
    // button has not been painted yet; both cases go to the base class. The rectangle handed out
    // is in this widget's coordinates.
    if (command != ID_HOME_CLASSIC_NEW || !isVisible() || m_files || m_button.rect.IsRectEmpty())
        return CFileListWnd::FindShownButton(command, host, rect);
    *host = const_cast<CClassicGroupList*>(this);
    *rect = m_button.rect;
    return true;
}

void CClassicGroupList::OnNewClassification()
{
    CNewClassicDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    CFileRecordStore store;
    // A name already in use is refused before anything is stored, so no second tile of that name
    // is added here.
    if (store.ClassicGroupExists(dlg.m_strName)) {
        ShowMessage(LoadLangString(IDS_HOME_NAME_EXISTS));
        return;
    }
    store.AddClassicGroup(dlg.m_strName);
    const double s = Dpi(this);
    // The new tile is appended without reading the store again; the layout below then gives it its
    // place.
    AddGroupEntry(dlg.m_strName, GetEntryCount());
    if (CFileItemGroup* group = View()->GetGroup())
        group->SetTileSize(RoundToInt(130 * s), RoundToInt(148 * s));
    RecalcLayout();
    update();
}

void CClassicGroupList::OpenEntry(CFileItem* entry)
{
    if (entry)
        OpenGroup(entry->GetName());
}

void CClassicGroupList::OpenGroup(const QString& name)
{
    // One file list at a time: a second open is ignored until CloseGroup has cleared m_files.
    if (m_files || name.isEmpty())
        return;
    // This list is passed twice, once as the one to call back when the user leaves and once as the
    // Qt parent.
    m_files = new CClassicFileList(this, name, this);
    m_files->setGeometry(rect());
    m_files->show();
    m_files->ShowWindow(SW_SHOW);
}

void CClassicGroupList::CloseGroup()
{
    if (!m_files)
        return;
    CClassicFileList* files = m_files;
    // Cleared first, so a call that comes in while the list is being hidden finds nothing to
    // close. Deletion has to wait, because CloseGroup can be called from the file list's own mouse
    // handler, which is still running.
    m_files = nullptr;
    files->hide();
    files->deleteLater();
}

// True means the command was dealt with, which includes a removal the user declined. The target
// must not be null for the two commands handled here.
bool CClassicGroupList::OnEntryCommand(UINT command, CFileItem* target)
{
    if (command == ID_HOME_CLASSIC_OPEN) {
        OpenGroup(target->GetName());
        return true;
    }
    if (command == ID_HOME_CLASSIC_REMOVE) {
        const QString name = target->GetName();
        // No is the default button, so pressing Enter at once keeps the group.
        if (MessageBox(this, LoadLangString(IDS_CONFIRM_REMOVE_GROUP).arg(name),
                       AfxGetApp() ? AfxGetApp()->GetAppName() : QString(), MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return true;
        CFileRecordStore().DeleteClassicGroup(name);
        RemoveEntry(target);
        return true;
    }
    return false;
}

// ---- file list

CClassicFileList::CClassicFileList(CClassicGroupList* groups, const QString& group, QWidget* parent)
    : CFileListWnd(parent), m_groups(groups), m_group(group)
{
    m_titleId = IDS_CLASSIFICATION_FILES;
    m_emptyTitle = LoadLangString(IDS_HOME_NO_CLASSIFICATIONS);
    m_emptyHint = LoadLangString(IDS_HOME_CLASSIFICATION_EMPTY_HINT);
    m_table = nullptr;
    m_tableCount = 0;
    m_clearAllTool = false;
    m_viewMode = CFileItemGroup::kGrid;
    m_openWhenEmpty = false;
    View()->SetContextHandler([this](CFileItem* entry, CPoint pt) { ShowClassicMenu(this, entry, pt); });
}

void CClassicFileList::Reload(bool reset)
{
    if (m_group.isEmpty())
        return;
    if (reset)
        ClearEntries();
    const double s = Dpi(this);
    // Uses the view mode now set, where the group list always goes back to the grid, so a reload
    // keeps the user's view.
    View()->SetViewMode(m_viewMode);
    CFileRecordStore store;
    const int n = store.GetClassicFileCount(m_group);
    for (int i = 0; i < n; ++i) {
        const QString path = store.GetClassicFile(m_group, i);
        if (path.isEmpty())
            continue;
        CFileItem* entry = NewEntry();
        entry->SetPlain(true);
        // The id is the file's index in the store, counted with the empty paths that are skipped.
        AddEntry(entry, path, i);
    }
    if (CFileItemGroup* group = View()->GetGroup()) {
        group->SetTileSize(RoundToInt(180 * s), RoundToInt(240 * s));
        // The grid has wide gaps and the other view mode narrow ones: at scale 1.25 they are 25
        // and 1.
        group->SetItemGap(m_viewMode == CFileItemGroup::kGrid ? RoundToInt(20 * s) : RoundToInt(1 * s));
    }
    RecalcLayout();
    update();
}

void CClassicFileList::CalcHeaderLayout()
{
    // Unlike the group list's, these distances grow with the scale: at 1.5 the band runs from y 60
    // to 150 and the caption row starts at 168.
    const double s = Dpi(this);
    m_titleRect = CRect(RoundToInt(60 * s), RoundToInt(40 * s), width() - RoundToInt(60 * s),
                        RoundToInt(40 * s) + RoundToInt(60 * s));
    const int top = RoundToInt(m_titleRect.bottom + 12 * s);
    m_headerRect =
        CRect(m_titleRect.left, top, m_titleRect.right, RoundToInt(top + QFontMetrics(m_captionFont).height() + 4 * s));
}

void CClassicFileList::RecalcLayout()
{
    CFileListWnd::RecalcLayout();
    const double s = Dpi(this);
    m_viewRect = CRect(m_titleRect.left, RoundToInt(m_titleRect.bottom + 40 * s), m_titleRect.right, height());
    View()->setGeometry(m_viewRect.ToQt());
    // The view tools at the band's right end.
    if (CDrawButtonGroup* tools = ToolGroup()) {
        // Back to the origin before measuring: the vertical shift below does not subtract the
        // group's own top, so an old offset would be added again. With the band's right edge at
        // 740 and tools 90 wide, the shift in x is 740 - 12 - 90 = 638.
        tools->SetOrigin(CPoint(0, 0));
        tools->Layout();
        const CRect r = tools->GetRect();
        tools->Offset(m_titleRect.right - 12 - r.right, m_titleRect.top + (m_titleRect.Height() - r.Height()) / 2);
    }
}

void CClassicFileList::DrawExtra(QPainter& p)
{
    const double s = Dpi(this);
    const CRect band = m_titleRect;
    p.fillRect(QRect(0, 0, width(), RoundToInt(40 * s)), Qt::white);
    p.fillRect(band.ToQt(), QColor(244, 244, 244));
    // Filled before the icon and the label so that it lies beneath them, with the rectangle left
    // by the previous paint.
    if (m_backHover)
        p.fillRect(m_back.ToQt(), QColor(221, 221, 221));
    const QFontMetrics tm(m_titleFont);
    const QString back = LoadLangString(IDS_HOME_BACK);
    const int side = tm.height();
    if (m_backIcon.isNull())
        m_backIcon = RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/ClassificationBack_normal.pdf")), 0, side, side);
    const int iconX = band.left + RoundToInt(48 * s);
    const int iconY = band.top + (band.Height() - side) / 2;
    if (!m_backIcon.isNull())
        p.drawImage(QPoint(iconX, iconY), m_backIcon);
    p.setFont(m_titleFont);
    p.setPen(QColor(53, 53, 53));
    const int labelX = iconX + side + RoundToInt(8 * s);
    p.drawText(QRect(labelX, band.top, tm.horizontalAdvance(back) + 1, band.Height()), Qt::AlignVCenter, back);
    // Sets the area for hover and click. At scale 1 with the band at 60, an icon 20 wide and a
    // label 40 wide, it runs from 108 to 184; the separator follows at 192 and the add button at
    // 200.
    m_back = CRect(iconX, band.top - 4, labelX + tm.horizontalAdvance(back) + RoundToInt(8 * s), band.bottom + 4);
    int x = m_back.right + RoundToInt(8 * s);
    DrawSeparator(p, x, band, side, s);
    x += RoundToInt(8 * s);
    const bool entries = GetEntryCount() > 0;
    const int right = DrawAddButton(p, m_button, LoadLangString(IDS_HOME_ADD_FILE), m_boldCaptionFont, m_titleFont, s,
                                    x, band, m_emptyAnchor, entries);
    // Only the button form stands in the band. In link form its right edge lies elsewhere, so x
    // stays where it was and the folder icon moves up to the first separator.
    if (entries) {
        x = right + RoundToInt(8 * s);
        DrawSeparator(p, x, band, side, s);
    }
    x += RoundToInt(8 * s);
    // The folder is as high as the button beside it, or as the title text without one; the cached
    // picture is rendered again when that height changes.
    const int folderSide = entries ? m_button.rect.Height() : side;
    if (m_folderIcon.isNull() || m_folderIcon.height() != folderSide)
        m_folderIcon =
            RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/CategoryFolder_normal.pdf")), 0, folderSide, folderSide);
    if (!m_folderIcon.isNull())
        p.drawImage(QPoint(x, band.top + (band.Height() - folderSide) / 2), m_folderIcon);
    x += folderSide + RoundToInt(8 * s);
    p.setPen(QColor(153, 153, 153));
    p.drawText(QRect(x, band.top, std::max(1, band.right - x), band.Height()), Qt::AlignVCenter | Qt::TextSingleLine,
               m_group);
    if (CDrawButtonGroup* tools = ToolGroup()) {
        CDC dc(&p);
        tools->Draw(&dc);
    }
}

bool CClassicFileList::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    // The rectangle is picked by command; any other command, or a rectangle still empty before the
    // first paint, goes to the base class.
    const CRect* r = command == ID_HOME_CLASSIC_BACK  ? &m_back
                     : command == ID_HOME_CLASSIC_NEW ? &m_button.rect
                                                      : nullptr;
    if (!r || !isVisible() || r->IsRectEmpty())
        return CFileListWnd::FindShownButton(command, host, rect);
    *host = const_cast<CClassicFileList*>(this);
    *rect = *r;
    return true;
}

void CClassicFileList::OnLButtonDown(UINT flags, CPoint pt)
{
    m_pressPoint = pt;
    CFileListWnd::OnLButtonDown(flags, pt);
}

void CClassicFileList::OnLButtonUp(UINT flags, CPoint pt)
{
    // Both press and release must lie on the back link. CloseGroup schedules this list for
    // deletion, so the handler returns at once and does not call the base class.
    if (m_back.PtInRect(pt) && m_back.PtInRect(m_pressPoint)) {
        if (m_groups)
            m_groups->CloseGroup();
        return;
    }
    if (m_button.Clicked(m_pressPoint, pt)) {
        OnAddFiles();
        return;
    }
    CFileListWnd::OnLButtonUp(flags, pt);
}

void CClassicFileList::OnMouseMove(UINT flags, CPoint pt)
{
    m_button.Track(this, pt);
    const bool back = m_back.PtInRect(pt);
    // Only a change of hover repaints, and only the back link's area.
    if (back != m_backHover) {
        m_backHover = back;
        update(m_back.ToQt());
    }
    setCursor(back ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CFileListWnd::OnMouseMove(flags, pt);
}

void CClassicFileList::AddFiles(const QStringList& paths)
{
    CFileRecordStore store;
    for (const QString& path : paths)
        if (!path.isEmpty())
            store.AddClassicFile(m_group, path);
    // One reload after all paths are stored, with a reset, so that entries already shown are not
    // added twice.
    Reload(true);
}

void CClassicFileList::OnAddFiles()
{
    // Many files at once, in the order the dialog gives them.
    const QStringList paths = AskOpenFileNames(this, QString(), QStringLiteral("PDF Files (*.pdf)"));
    // An empty answer leaves the list as it is, without a reload.
    if (!paths.isEmpty())
        AddFiles(paths);
}

bool CClassicFileList::OnEntryCommand(UINT command, CFileItem* target)
{
    if (command == ID_HOME_CLASSIC_OPEN) {
        OpenEntry(target);
        return true;
    }
    if (command == ID_HOME_CLASSIC_REMOVE) {
        // The path is read from the entry before RemoveEntry takes it out. Unlike the removal of a
        // whole group, this asks no question first.
        CFileRecordStore().RemoveClassicFile(m_group, target->GetFilePath());
        RemoveEntry(target);
        return true;
    }
    return false;
}

#include "moc_ClassicLists.cpp"
