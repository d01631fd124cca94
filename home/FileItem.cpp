/*
 * Lays out and draws the entries of a file list, as rows or as tiles. Create takes the file's
 * texts and builds the entry's buttons, so the plain flag, button table and menu id have to be set
 * before it. SetRect then computes the rectangle of each part, and Draw paints into those
 * rectangles. The tile reuses the row's texts, buttons and star state but replaces its layout and
 * drawing. A change of text or picture size needs a new SetRect before the parts fit again.
 */
#include "home/FileItem.h"

#include "home/FileItemText.h"
#include "platform/DC.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The star has to stay first: DrawButtons takes the first button of the group as the star when the
// mouse is not over the entry.
const FileItemButtonRow kFileItemButtonTable[2] = {{ID_HOME_ITEM_STAR, "FileItemTools/starred.pdf"},
                                                   {ID_HOME_ITEM_MORE, "FileItemTools/fileitem_more.pdf"}};

namespace {

QColor Rgb(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

CSize SizeOf(const QImage& image)
{
    const QSize s = PictureSize(image);
    return CSize(s.width(), s.height());
}

} // namespace

// ---- the more button

void CFileItemButton::OnLButtonDown(CPoint)
{
    m_pressed = TRUE;
    Repaint(2);
}

void CFileItemButton::OnLButtonUp(CPoint pt)
{
    if (!m_visible || m_disabled)
        return;
    m_pressed = FALSE;
    Repaint(2);
    // Star for an unstarred entry, Unstar for a starred one.
    m_hiddenMenuIds.clear();
    // The list is emptied above because the star may have changed since the last opening; an id
    // left from then would hide the other command as well.
    HideMenuItem(m_offerStar ? ID_HOME_UNSTAR : ID_HOME_STAR);
    ShowDropDownMenu(pt);
}

// ---- the row

CFileItem::CFileItem() { SetTextColor(RGB(47, 47, 47)); }

CFileItem::~CFileItem() = default;

BOOL CFileItem::Create(const QString* text, const QString*, const CRect&, CWnd* host, CWnd* notify,
                       const QString& iconPath, int)
{
    if (text)
        SetFile(*text);
    m_host = host;
    m_notify = notify;
    m_id = -1;
    if (!iconPath.isEmpty())
        LoadStateImages(iconPath, 24, 24);
    if (!m_plain && m_table && m_tableCount > 0) {
        m_buttons = std::make_unique<CDrawButtonGroup>(host, FALSE);
        const int side = ButtonIconSize();
        for (int i = 0; i < m_tableCount; ++i) {
            const FileItemButtonRow& row = m_table[i];
            CDrawButton* button = row.command == ID_HOME_ITEM_MORE ? new CFileItemButton : new CDrawButton;
            button->SetIconSize(side, side);
            button->SetShowText(FALSE);
            button->SetMenuFromMainWindow(FALSE);
            button->Create(nullptr, nullptr, CRect(), host, host, SkinPath(QString::fromLatin1(row.icon)), row.command);
            if (row.command == ID_HOME_ITEM_MORE)
                button->SetMenuId(GetMenuId());
            button->SetHoverBkColor(RGB(224, 224, 224));
            m_buttons->Add(button);
        }
        m_buttons->SetSpacing(1);
    }
    // Repeated here because SetStarred may have run before the more button existed.
    SetStarred(m_starred);
    return TRUE;
}

void CFileItem::SetFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // Path and name are set before the file is looked up, so an entry whose file is gone still
    // shows its name.
    m_path = path;
    m_text = fileitem::DisplayName(path);
    const QFileInfo info(path);
    if (!info.exists())
        return;
    m_sizeText = fileitem::SizeText(info.size());
    m_dateText = fileitem::DateText(info.lastModified());
}

void CFileItem::SetButtonTable(const FileItemButtonRow* rows, int count)
{
    // Only the pointer is kept, so the rows must live until Create has read them. A null table
    // counts as empty and a negative count as 0.
    m_table = rows;
    m_tableCount = rows ? std::max(0, count) : 0;
}

void CFileItem::SetCloudIcons(const QImage& first, const QImage& second)
{
    m_cloudIcons[0] = first;
    m_cloudIcons[1] = second;
}

void CFileItem::SetStatusIcons(const QImage& status1, const QImage& status0, const QImage& status2)
{
    m_statusIcons[0] = status1;
    m_statusIcons[1] = status0;
    m_statusIcons[2] = status2;
}

// Maps a status to its slot: the array is ordered 1, 0, 2, so status 0 is slot 1 and status 1 is
// slot 0. Other values, such as -1 for none, give a null image, which is static because a
// reference is returned.
const QImage& CFileItem::StatusImage(int status) const
{
    static const QImage none;
    switch (status) {
    case 0:
        return m_statusIcons[1];
    case 1:
        return m_statusIcons[0];
    case 2:
        return m_statusIcons[2];
    default:
        return none;
    }
}

// Makes the more button offer the opposite of the current state. The star button's check is set
// only when drawing, and nothing is repainted here, so the caller has to invalidate the entry.
void CFileItem::SetStarred(bool starred)
{
    m_starred = starred;
    if (m_buttons)
        if (auto* more = dynamic_cast<CFileItemButton*>(m_buttons->FindById(ID_HOME_ITEM_MORE)))
            more->SetOfferStar(!starred);
}

void CFileItem::SetCloudMark(int state)
{
    m_cloudMark = state;
    if (!m_cloudIcons[state == 0 ? 0 : 1].isNull() && m_host)
        m_host->InvalidateRect(&m_markRect, FALSE);
}

void CFileItem::SetStatus(int state)
{
    m_status = state;
    if (!StatusImage(state).isNull() && m_host)
        m_host->InvalidateRect(&m_statusRect, FALSE);
}

CDrawButton* CFileItem::HitTestButton(CPoint pt) const
{
    if (!m_buttons || !m_toolsVisible)
        return nullptr;
    return m_buttons->HitTest(pt);
}

void CFileItem::InvalidateEntry() const
{
    if (!m_host)
        return;
    CRect rc = m_rect;
    // The tile's clip reaches one pixel past its right and bottom edges, so the repaint must cover
    // more than the entry's rectangle.
    rc.InflateRect(1, 1);
    m_host->InvalidateRect(&rc, FALSE);
}

QFont CFileItem::NameFont() const { return m_font ? *m_font : (m_host ? m_host->font() : QFont()); }

int CFileItem::TextWidth(const QString& text, const QFont& font) const
{
    // The text is drawn clipped to this width: its fractional advance rounded up, and the last
    // glyph's ink that may stand past its advance ("B" cut would read "E").
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(font);
    // For example, an advance of 41.3 with ink up to 42.6 is rounded up to 43, and the extra pixel
    // makes it 44.
    return int(std::ceil(std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right()))) + 1;
}

int CFileItem::TextHeight(const QFont& font) const { return QFontMetrics(font).height(); }

void CFileItem::SetRect(const CRect& rc)
{
    m_rect = rc;
    Layout();
}

// Places the parts of a row from both ends: icon, name and mark from the left, size and status
// from the right, buttons and date around the middle. Later steps correct earlier ones, so their
// order matters.
void CFileItem::Layout()
{
    const CRect& r = m_rect;
    const int padX = m_paddingX;
    const int cx = r.left + r.Width() / 2;
    const CSize icon = SizeOf(StateImage(0));
    const int nameWidth = TextWidth(m_text, NameFont());
    const int sizeWidth = TextWidth(m_sizeText, m_smallFont);
    const int gap = nameWidth ? m_gap : 0;
    m_nameRect = r;
    m_nameRect.right = r.left + icon.cx + padX + nameWidth + gap;
    int end = m_nameRect.right;
    const QImage& mark = m_cloudIcons[0];
    m_markRect.SetRectEmpty();
    if (!mark.isNull()) {
        m_markRect = r;
        m_markRect.left = m_nameRect.right + 12;
        m_markRect.right = m_markRect.left + SizeOf(mark).cx;
        end = m_markRect.right;
    }
    if (m_buttons) {
        // The group is put at the origin first to read its width, on which its real position
        // depends.
        m_buttons->SetOrigin(CPoint(0, 0), TRUE);
        const int groupWidth = m_buttons->GetRect().Width();
        // With the date shown, the buttons end 12 pixels left of the middle: in a row from 0 to
        // 600 a group 50 wide stands at 238 to 288. Without it this place is provisional, and the
        // group is moved beside the size below.
        m_buttons->SetOrigin(CPoint(m_showDate ? cx - groupWidth - 12 : end + 8, r.top), TRUE);
        const int groupHeight = m_buttons->GetRect().Height();
        if (groupHeight < r.Height())
            m_buttons->Offset(0, (r.Height() - groupHeight) / 2);
        const CRect& g = m_buttons->GetRect();
        if (!mark.isNull()) {
            if (g.left < m_markRect.right) {
                m_markRect.OffsetRect(-(m_markRect.right - g.left), 0);
                m_nameRect.right = m_markRect.left - 1;
            }
        } else if (g.left < m_nameRect.right) {
            m_nameRect.right = g.left - 1;
        }
    }
    m_dateRect.SetRectEmpty();
    if (!m_plain) {
        m_dateRect = r;
        m_dateRect.left = cx + padX + 12;
        m_dateRect.right = m_dateRect.left + TextWidth(m_dateText, m_smallFont);
    }
    const QImage& status0 = m_statusIcons[1];
    const bool anyStatus = !m_statusIcons[0].isNull() || !status0.isNull() || !m_statusIcons[2].isNull();
    // Example with a right edge of 600, padding 8, a size text 40 wide and a status picture 16
    // wide: x is 600 - 24 - 40 - 16 = 520, the size takes 520 to 560 and the status 574 to 590.
    int x = r.right - 3 * padX - sizeWidth;
    // The width of the status 0 picture is reserved whichever status is set, so the size text does
    // not move when the status changes.
    if (anyStatus)
        x -= SizeOf(status0).cx;
    m_sizeRect = r;
    m_sizeRect.left = x;
    m_sizeRect.right = x + sizeWidth;
    m_statusRect.SetRectEmpty();
    if (anyStatus) {
        m_statusRect = r;
        m_statusRect.left = m_sizeRect.right + 2 * padX - 2;
        m_statusRect.right = m_statusRect.left + SizeOf(status0).cx;
    }
    // Without the date the group ends 12 pixels before the size, at 508 in the example above.
    if (!m_showDate && m_buttons)
        m_buttons->Offset(m_sizeRect.left - m_buttons->GetRect().right - 12, 0);
    // This comes last because the group may just have moved. It replaces the right edge computed
    // above, so in a row with buttons the name's rectangle reaches up to them.
    if (m_buttons)
        m_nameRect.right = m_buttons->GetRect().left - 1;
}

void CFileItem::DrawButtons(CDC* dc, bool all)
{
    if (!m_buttons || !m_toolsVisible)
        return;
    if (all) {
        if (CDrawButton* star = m_buttons->FindById(ID_HOME_ITEM_STAR))
            star->SetCheck(m_starred);
        m_buttons->Draw(dc);
    } else if (m_starred && m_buttons->GetCount() > 0) {
        CDrawButton* star = m_buttons->GetAt(0);
        star->SetCheck(TRUE);
        star->Draw(dc);
    }
}

void CFileItem::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    // Without the file icon a row draws nothing at all; tiles, which load none, have their own
    // Draw.
    if (!p || StateImage(0).isNull())
        return;
    p->save();
    p->setClipRect(m_rect.ToQt(), Qt::IntersectClip);
    const COLORREF bk = m_checked ? m_pressedBkColor : (m_hover ? m_hoverBkColor : m_bkColor);
    const COLORREF text = m_checked ? m_checkedTextColor : (m_hover ? m_hoverTextColor : m_textColor);
    if (bk != kNoColor)
        p->fillRect(m_rect.ToQt(), Rgb(bk));
    const CSize icon = SizeOf(StateImage(0));
    dc->DrawImage(m_rect.left + m_paddingX, m_rect.top + (m_rect.Height() - icon.cy) / 2, StateImage(0));

    // The name: without its extension when it does not fit, then shortened with "...".
    const QFont nameFont = NameFont();
    const QFontMetrics metrics(nameFont);
    const int x = m_rect.left + m_paddingX + icon.cx + m_paddingX;
    QString name = m_text;
    // With x at 40, a right edge of 237 and a name 300 wide, 340 is past 237: the extension goes
    // first, and what is still too wide is shortened to 197 pixels.
    if (x + metrics.horizontalAdvance(name) > m_nameRect.right) {
        // A name whose only dot comes first keeps it, or nothing would be left to show.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            name = name.left(dot);
        // What is left right of the icon (the room the name really has, so the dots show).
        const int room = m_nameRect.right - x;
        if (metrics.horizontalAdvance(name) >= room)
            TruncateWithEllipsis(name, room, metrics);
    }
    p->setFont(nameFont);
    p->setPen(text == 0xFF000000u ? QColor(47, 47, 47) : Rgb(text));
    const int nameRight = std::min(x + metrics.horizontalAdvance(name), int(m_nameRect.right)) + 4;
    p->drawText(QRect(x, m_rect.top, std::max(0, nameRight - x), m_rect.Height()),
                Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!m_cloudIcons[0].isNull() && !m_markRect.IsRectEmpty())
        dc->DrawImage(m_markRect.left, m_rect.top + (m_rect.Height() - SizeOf(m_cloudIcons[0]).cy) / 2,
                      m_cloudIcons[0]);
    p->setFont(m_smallFont);
    p->setPen(QColor(47, 47, 47));
    if (m_showDate && !m_dateRect.IsRectEmpty())
        p->drawText(m_dateRect.ToQt(), Qt::AlignVCenter | Qt::TextSingleLine, m_dateText);
    p->drawText(m_sizeRect.ToQt(), Qt::AlignVCenter | Qt::TextSingleLine, m_sizeText);
    DrawButtons(dc, m_hover);
    const QImage& status = StatusImage(m_status);
    if (!status.isNull())
        dc->DrawImage(m_statusRect.left, m_rect.top + (m_rect.Height() - SizeOf(status).cy) / 2, status);
    p->restore();
}

// ---- the tile

BOOL CFileItemEx::Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                         const QString&, int commandId)
{
    return CFileItem::Create(text, tooltip, rect, host, notify, QString(), commandId);
}

void CFileItemEx::SetThumbnail(const QImage& thumbnail)
{
    m_thumbnail = thumbnail;
    // The name starts below the picture, so a tile that already has its place is laid out again
    // for the new height.
    if (!m_rect.IsRectEmpty())
        SetRect(m_rect);
    InvalidateEntry();
}

void CFileItemEx::SetRect(const CRect& rc)
{
    m_rect = rc;
    const CSize thumb = m_thumbnail.isNull() ? CSize(32, 32) : SizeOf(m_thumbnail);
    // Date, size and buttons stand on this line. For a tile from 0 to 260 in height with a picture
    // 150 high and small text 14 high, base is 250, date and size take 236 to 250 and the name 182
    // to 226. While there is no thumbnail, 32 x 32 is assumed and the name starts at 64.
    const int base = rc.bottom - 10;
    const QImage& mark = m_cloudIcons[0];
    m_markRect.SetRectEmpty();
    if (!mark.isNull()) {
        const CSize m = SizeOf(mark);
        m_markRect = CRect(rc.right - 2 - m.cx, rc.top + 2, rc.right - 2, rc.top + 2 + m.cy);
    }
    if (m_buttons) {
        m_buttons->SetOrigin(CPoint(0, 0), TRUE);
        const CRect g = m_buttons->GetRect();
        m_buttons->SetOrigin(CPoint(rc.right - g.Width() - 8, base - g.Height()), TRUE);
        if (m_buttons->GetRect().right > rc.right)
            m_buttons->Offset(rc.right - m_buttons->GetRect().right, 0);
    }
    const int dateHeight = TextHeight(m_smallFont);
    m_dateRect = CRect(rc.left + 12, base - dateHeight, rc.left + 12 + TextWidth(m_dateText, m_smallFont), base);
    m_sizeRect =
        CRect(m_dateRect.right + 24, m_dateRect.top, m_dateRect.right + 24 + TextWidth(m_sizeText, m_smallFont), base);
    m_nameRect = CRect(rc.left + 20, rc.top + thumb.cy + 20 + 12, rc.right - 20, m_dateRect.top - 10);
}

void CFileItemEx::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (!p)
        return;
    p->save();
    p->setClipRect(m_rect.ToQt().adjusted(0, 0, 1, 1), Qt::IntersectClip);
    p->setRenderHint(QPainter::Antialiasing);
    const QColor bk = m_checked ? QColor(224, 224, 224) : (m_hover ? QColor(234, 234, 234) : QColor(244, 244, 244));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(m_rect.ToQt()), 4, 4);
    p->fillPath(tile, bk);
    p->setRenderHint(QPainter::Antialiasing, false);
    if (!m_thumbnail.isNull()) {
        const CSize t = SizeOf(m_thumbnail);
        int x = m_rect.left + 20;
        // A picture narrower than the tile is centred, 120 in 200 at 40; a wider one starts 20
        // from the left and is cut by the clip.
        if (t.cx < m_rect.Width())
            x = m_rect.left + (m_rect.Width() - t.cx) / 2;
        const QRect picture(x, m_rect.top + 20, t.cx, t.cy);
        p->drawImage(picture, m_thumbnail);
        p->setPen(QColor(47, 47, 47));
        // The right and bottom lines of drawRect fall just outside the given rectangle, so the
        // frame surrounds the picture without covering it: for a picture on columns 40 to 159 the
        // lines are at 39 and 160.
        p->drawRect(picture.adjusted(-1, -1, 0, 0));
    }
    if (m_cloudMark >= 0 && !m_cloudIcons[0].isNull())
        dc->DrawImage(m_markRect.left, m_markRect.top, m_cloudIcons[0]);
    // The name wraps within its rectangle; what does not fit is cut at the rectangle.
    p->setFont(NameFont());
    p->setPen(QColor(27, 27, 27));
    // The inner save and restore confine the name's clip; left in force, it would cut away the
    // date and size drawn below the name.
    p->save();
    p->setClipRect(m_nameRect.ToQt(), Qt::IntersectClip);
    p->drawText(m_nameRect.ToQt(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    p->restore();
    p->setFont(m_smallFont);
    p->setPen(QColor(47, 47, 47));
    p->drawText(m_dateRect.ToQt(), Qt::AlignVCenter | Qt::TextSingleLine, m_dateText);
    p->drawText(m_sizeRect.ToQt(), Qt::AlignVCenter | Qt::TextSingleLine, m_sizeText);
    const int lineX = (m_dateRect.right + m_sizeRect.left) / 2;
    p->drawLine(lineX, m_dateRect.top + 2, lineX, m_dateRect.bottom - 2);
    if (m_buttons && m_toolsVisible) {
        if (CDrawButton* star = m_buttons->FindById(ID_HOME_ITEM_STAR))
            star->SetCheck(m_starred);
        m_buttons->Draw(dc);
    }
    p->restore();
}
