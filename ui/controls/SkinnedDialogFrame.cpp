/*
 * Runs a frameless dialog that paints its own caption, close cross and rounded outline, and holds
 * the overlay that dims the main window. The overlay is made in OnInitDialog and released by
 * whichever comes first of the end of DoModal, OnDestroy and the destructor. Mouse presses go to
 * the close box first and only then may start a caption drag. The caption height drives the
 * painting, the drag area and the shift of the body controls, so it has to be set before
 * MoveBodyBelowCaption runs.
 */
#include "ui/controls/SkinnedDialogFrame.h"

#include "app/InterfaceFonts.h"
#include "platform/WinApp.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/OverlayWnd.h"

#include <QPainter>
#include <QPainterPath>

CSkinnedDialogFrame::CSkinnedDialogFrame(UINT templateId, CWnd* parent)
    : CDialogEx(templateId, parent), m_groupFrames(new CGroupFrames(this))
{
    setWindowFlag(Qt::FramelessWindowHint);
    // Moves must arrive with no button held, or the close cross could not follow the pointer.
    setMouseTracking(true);
    m_captionFont = InterfaceFont(18, QFont::Bold);
    m_labelFont = m_captionFont;
    m_labelFont.setPixelSize(13);
}

CSkinnedDialogFrame::~CSkinnedDialogFrame() { DestroyOverlay(); }

INT_PTR CSkinnedDialogFrame::DoModal()
{
    const INT_PTR result = CDialogEx::DoModal();
    DestroyOverlay();
    return result;
}

void CSkinnedDialogFrame::SetCaption(const QString& caption)
{
    m_caption = caption;
    // A caption has no mnemonic: the window title keeps its '&' as the bar draws it.
    setWindowTitle(caption);
    update();
}

void CSkinnedDialogFrame::SetCloseBox(bool shown, int size, int rightGap, int top)
{
    m_closeShown = shown;
    m_closeSize = size;
    m_closeRightGap = rightGap;
    m_closeTop = top;
    update();
}

BOOL CSkinnedDialogFrame::OnInitDialog()
{
    // m_bDimOwner is read only here, so it must be set before the dialog initialises.
    if (m_bDimOwner && !m_overlay)
        m_overlay = DimMainWindow();
    return TRUE;
}

// Each call shifts again by the full caption height, so call it once, when the controls exist.
// Only direct children are moved, as deeper ones travel with their parents.
void CSkinnedDialogFrame::MoveBodyBelowCaption()
{
    const int shift = CaptionBarHeight();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(0, shift));
    // A fixed-size dialog needs both limits moved, since a plain resize would be held at the old
    // maximum. A body 300 high with a 40-pixel caption becomes 340.
    if (minimumSize() == maximumSize()) {
        setFixedSize(width(), height() + shift);
    } else {
        setMinimumHeight(minimumHeight() + shift);
        resize(width(), height() + shift);
    }
}

// Does nothing if either control is missing. The geometry is copied as it stands, so control must
// have the same parent as the placeholder. The placeholder is found before the id changes, so
// newId may equal placeholderId.
void PlaceOverPlaceholder(CDialog* dialog, CWnd* control, int newId, int placeholderId)
{
    CWnd* placeholder = dialog->GetDlgItem(placeholderId);
    if (!control || !placeholder)
        return;
    control->SetDlgCtrlID(newId);
    control->setGeometry(placeholder->geometry());
    control->show();
    placeholder->hide();
}

CWnd* CSkinnedDialogFrame::CreateControl(const DialogControlTemplate& item)
{
    if (item.id != IDOK && item.id != IDCANCEL)
        return CDialogEx::CreateControl(item);
    return MakeOkCancelHoverButton(this, item.id == IDOK, CancelBacks());
}

CRect CSkinnedDialogFrame::CloseRect() const
{
    // QRect::right() is the last pixel inside, hence the + 1. In a dialog 400 wide the default
    // cross spans 360 to 388.
    const int right = rect().right() + 1 - m_closeRightGap;
    return CRect(right - m_closeSize, m_closeTop, right, m_closeTop + m_closeSize);
}

void CSkinnedDialogFrame::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (m_captionBar) {
        painter.fillRect(QRect(0, 0, width(), m_captionHeight), m_captionBack);
        painter.setPen(QColor(51, 71, 91));
        painter.setFont(m_captionFont);
        // A caption has no mnemonic: its '&' is the word ("Header&Footer"), drawn as it stands.
        painter.drawText(QRect(16, 0, width() - 80, m_captionHeight), Qt::AlignVCenter, m_caption);
        // The rule lies on the first pixel row below the bar.
        if (m_captionBack != m_background) {
            painter.setPen(QColor(216, 216, 216));
            painter.drawLine(0, m_captionHeight, width(), m_captionHeight);
        }
    }
    m_groupFrames->Paint(painter, m_background);
    PaintBody(painter);
    // Drawn last so that nothing from PaintBody covers the cross.
    if (m_closeShown)
        m_closeBox.Paint(painter, CloseRect());
}

// The mask cuts the window itself to the rounded shape. It is rebuilt only here, so a radius set
// later shows after the next size change.
void CSkinnedDialogFrame::OnSize(UINT, int cx, int cy)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, cx, cy), m_cornerRadius, m_cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CSkinnedDialogFrame::OnLButtonDown(UINT, CPoint pt)
{
    if (m_closeShown)
        m_closeBox.ButtonDown(CloseRect(), pt);
    m_dragging = m_captionBar && !m_closeBox.IsPressed() && pt.y < m_captionHeight;
    // The distance from window corner to pointer stays constant during a drag: pointer at 500,
    // window at 400, offset 100; when the pointer reaches 510 the window goes to 410.
    if (m_dragging)
        m_dragOffset = QCursor::pos() - pos();
}

void CSkinnedDialogFrame::OnLButtonUp(UINT, CPoint pt)
{
    m_dragging = false;
    if (m_closeShown && m_closeBox.ButtonUp(CloseRect(), pt))
        OnCancel();
}

void CSkinnedDialogFrame::OnMouseMove(UINT, CPoint pt)
{
    if (m_dragging) {
        // Uses the screen position because pt is relative to the window, which is itself moving.
        move(QCursor::pos() - m_dragOffset);
        return;
    }
    const CRect close = CloseRect();
    if (m_closeShown && m_closeBox.MouseMove(close, pt))
        InvalidateRect(&close);
}

void CSkinnedDialogFrame::OnDestroy() { DestroyOverlay(); }

// Resetting an empty pointer does nothing, so the several callers need no order among them.
void CSkinnedDialogFrame::DestroyOverlay() { m_overlay.reset(); }

#include "moc_SkinnedDialogFrame.cpp"
