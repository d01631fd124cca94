/*
 * Runs the colour popup as a dialog. Mouse and arrow keys move one shared hot item, m_nHot, and a
 * click or the space key passes it to ChooseItem, which stores the result in m_crColor and
 * m_bTransparent and ends the dialog. Geometry, colours and key moves come from ColorPalette, with
 * a Layout built afresh from the window's current size, so painting and hit testing agree.
 */
#include "ui/controls/ColorPickerPopup.h"

#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlText.h"
#include "ui/controls/SkinFonts.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

using namespace ColorPalette;

CColorPickerPopup::CColorPickerPopup(CWnd* parent, const CRect& anchor, int showTransparent)
    : CDialogEx(IDD_COLOR_PICKER, parent), m_rcAnchor(anchor), m_bShowTransparent(showTransparent)
{
}

ColorPalette::Layout CColorPickerPopup::GetLayout() const
{
    return Layout{m_nItemHeight, m_bShowTransparent != 0, width(), height()};
}

BOOL CColorPickerPopup::OnInitDialog()
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Without tracking, Qt reports moves only while a button is held, and the hot item would not
    // follow the pointer.
    setMouseTracking(true);
    m_font = SkinFont(QStringLiteral("Tahoma"), 15, 400);
    // The item height must be known before the size is computed, and GetLayout relies on the
    // window having that size.
    m_nItemHeight = std::max(18, QFontMetrics(m_font).height());
    m_nHot = InitialHotItem(m_crColor, m_bTransparent != 0);

    const CSize size = PopupSize(m_nItemHeight, m_bShowTransparent != 0);
    // No screen may contain the anchor's lower left corner; the primary screen then serves, and
    // failing that a 16384 pixel square.
    QScreen* screen = QGuiApplication::screenAt(QPoint(m_rcAnchor.left, m_rcAnchor.bottom));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const CRect desktop = screen ? CRect(screen->geometry()) : CRect(0, 0, 1 << 14, 1 << 14);
    const CRect placed = PlacePopup(size, m_rcAnchor, desktop);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(size.cx, size.cy);
    move(placed.left, placed.top);
    return TRUE;
}

void CColorPickerPopup::SetHot(int item)
{
    if (item == m_nHot)
        return;
    const Layout layout = GetLayout();
    CRect dirty;
    // Covers the old and the new item in one rectangle, so it has to be built before m_nHot
    // changes.
    dirty.UnionRect(layout.HitRect(m_nHot), layout.HitRect(item));
    m_nHot = item;
    InvalidateRect(&dirty);
}

void CColorPickerPopup::OnMouseMove(UINT, CPoint pt)
{
    setCursor(Qt::ArrowCursor);
    if (!rect().contains(pt.ToQt()))
        return;
    const int item = GetLayout().ItemAt(pt);
    // Between items or outside the popup the last hot item stays, so the keyboard always has a
    // starting point.
    if (item >= 0 && item != m_nHot)
        SetHot(item);
}

void CColorPickerPopup::ChooseItem(int item)
{
    if (item >= 0 && item <= kLastSwatch) {
        // The transparent item stores white as its colour as well as setting the flag; a swatch
        // clears the flag.
        m_crColor = SwatchColor(item, m_crColor);
        m_bTransparent = item == kTransparentItem ? 1 : 0;
        EndDialog(IDOK);
        return;
    }
    if (item != kOtherItem)
        return;
    const QColor chosen =
        QColorDialog::getColor(ToQColor(m_crColor), this, ControlText(IDS_OTHER_COLOR).remove(QStringLiteral("...")));
    // An invalid colour means the colour dialog was cancelled. That closes the popup too, with the
    // earlier colour unchanged.
    if (!chosen.isValid()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_crColor = FromQColor(chosen);
    m_bTransparent = 0;
    EndDialog(IDOK);
}

void CColorPickerPopup::OnLButtonDown(UINT, CPoint pt)
{
    if (!rect().contains(pt.ToQt())) {
        // The point is converted and the receiver copied before the dialog ends, so neither is
        // read from the popup afterwards. The QPointer turns null if the receiver is destroyed
        // meanwhile.
        CPoint screen = pt;
        ClientToScreen(&screen);
        QPointer<CWnd> notify = m_pNotifyWnd;
        EndDialog(IDCANCEL);
        if (notify)
            notify->SendMessage(WM_COLORPICKER_CLOSED_OUTSIDE, WPARAM(screen.x), LPARAM(screen.y));
        return;
    }
    const int item = GetLayout().ItemAt(pt);
    // The choice is made on the press, and only for the item already shown as hot.
    if (item >= 0 && item == m_nHot)
        ChooseItem(item);
}

void CColorPickerPopup::OnRButtonDown(UINT, CPoint pt)
{
    // Cancels like a left press outside, but sends no message to the notify window.
    if (!rect().contains(pt.ToQt()))
        EndDialog(IDCANCEL);
}

void CColorPickerPopup::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        SetHot(MoveHot(m_nHot, vk, m_bShowTransparent != 0));
        return;
    case VK_SPACE:
        ChooseItem(m_nHot);
        return;
    default:
        // Other keys, Enter among them, choose nothing here and go to the base dialog.
        CDialogEx::OnKeyDown(vk, repeat, flags);
    }
}

void CColorPickerPopup::OnPaint()
{
    QPainter g(this);
    const Layout layout = GetLayout();
    g.fillRect(rect(), Qt::white);
    g.setFont(m_font);
    const QColor hot = ToQColor(RGB(159, 170, 242));
    const QPen outline(ToQColor(RGB(196, 171, 121)), 1);
    auto box = [&](const CRect& rc, const QColor& fill) {
        g.setPen(outline);
        g.setBrush(fill);
        // The half-pixel shift centres the one-pixel pen on pixels: a 12 x 12 box is drawn from
        // 0.5 to 11.5 and fills exactly its 12 pixels.
        g.drawRect(QRectF(rc.left + 0.5, rc.top + 0.5, rc.Width() - 1, rc.Height() - 1));
    };
    auto textItem = [&](int item, UINT textId) {
        const CRect hit = layout.HitRect(item);
        if (m_nHot == item)
            g.fillRect(hit.ToQt(), hot);
        g.setPen(Qt::black);
        g.drawText(hit.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, ControlText(textId));
    };
    if (m_bShowTransparent) {
        textItem(kTransparentItem, IDS_TRANSPARENCY);
        const CRect b = layout.BoxRect(kTransparentItem);
        box(b, Qt::white);
        g.save();
        g.setRenderHint(QPainter::Antialiasing, true);
        // The clip keeps the ends of the thick red line inside the box.
        g.setClipRect(b.ToQt());
        g.setPen(QPen(Qt::red, 3));
        g.drawLine(QPointF(b.left + 1, b.bottom - 2), QPointF(b.right - 3, b.top + 2));
        g.restore();
        g.setBrush(Qt::NoBrush);
        g.setPen(outline);
        // The red line runs over the border, so the outline is drawn again without a fill.
        g.drawRect(QRectF(b.left + 0.5, b.top + 0.5, b.Width() - 1, b.Height() - 1));
    }
    textItem(kOtherItem, IDS_OTHER_COLOR);
    for (int item = kFirstSwatch; item <= kLastSwatch; ++item) {
        // The highlight goes first; the smaller box then covers its middle and leaves a coloured
        // margin.
        if (m_nHot == item)
            g.fillRect(layout.HitRect(item).ToQt(), hot);
        box(layout.BoxRect(item), ToQColor(SwatchColor(item, m_crColor)));
    }
    // This box shows the current colour, whether or not a swatch has it.
    box(layout.BoxRect(kOtherItem), ToQColor(m_crColor));
    g.setPen(ToQColor(RGB(160, 160, 160)));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

#include "moc_ColorPickerPopup.cpp"
