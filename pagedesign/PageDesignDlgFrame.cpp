/*
 * Stands in for the system frame of a borderless dialog: it paints a white caption bar with a
 * close cross, cuts the window to rounded corners and turns mouse presses into closing or
 * dragging. The mouse handlers share m_closeBox and m_dragging, so one press starts either a close
 * or a drag, not both. The dimming overlay is taken in OnInitDialog and let go in OnDestroy or, at
 * the latest, in the destructor. Derived dialogs draw through PaintBody, after the caption and
 * before the cross.
 */
#include "pagedesign/PageDesignDlgFrame.h"

#include "platform/WinApp.h"
#include "ui/controls/OverlayWnd.h"

#include <QPainter>
#include <QPainterPath>

CPageDesignDlgFrame::CPageDesignDlgFrame(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setMouseTracking(true);
    m_captionFont = QFont(QStringLiteral("Segoe UI"));
    m_captionFont.setStyleHint(QFont::SansSerif);
    m_captionFont.setPixelSize(18);
    m_captionFont.setBold(true);
    m_labelFont = m_captionFont;
    m_labelFont.setPixelSize(13);
}

CPageDesignDlgFrame::~CPageDesignDlgFrame() { DestroyOverlay(); }

void CPageDesignDlgFrame::SetCaption(const QString& caption)
{
    m_caption = caption;
    setWindowTitle(QString(caption).remove('&'));
    update();
}

BOOL CPageDesignDlgFrame::OnInitDialog()
{
    if (!m_overlay)
        m_overlay = DimMainWindow();
    return TRUE;
}

void CPageDesignDlgFrame::PlaceOverPlaceholder(CWnd* control, int newId, int placeholderId)
{
    CWnd* placeholder = GetDlgItem(placeholderId);
    if (!control || !placeholder)
        return;
    control->SetDlgCtrlID(newId);
    control->setGeometry(placeholder->geometry());
    control->show();
    placeholder->hide();
}

CRect CPageDesignDlgFrame::CloseRect() const
{
    const QRect c = rect();
    // QRect::right() is the last pixel inside, so the added 1 gives the true width: a dialog 400
    // wide has its cross from x 360 to 388, a 28-pixel square 12 pixels from the edge.
    return CRect(c.right() + 1 - 40, 6, c.right() + 1 - 12, 34);
}

void CPageDesignDlgFrame::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    painter.fillRect(QRect(0, 0, width(), kCaptionHeight), QColor(255, 255, 255));
    painter.setPen(QColor(51, 71, 91));
    painter.setFont(m_captionFont);
    // The caption's '&' marks a mnemonic: the letter after it is underlined.
    painter.drawText(QRect(16, 0, width() - 80, kCaptionHeight), Qt::AlignVCenter | Qt::TextShowMnemonic, m_caption);
    painter.setPen(QColor(216, 216, 216));
    painter.drawLine(0, kCaptionHeight, width(), kCaptionHeight);
    PaintBody(painter);
    m_closeBox.Paint(painter, CloseRect());
}

void CPageDesignDlgFrame::OnSize(UINT, int cx, int cy)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, cx, cy), 6, 6);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CPageDesignDlgFrame::OnLButtonDown(UINT, CPoint pt)
{
    m_closeBox.ButtonDown(CloseRect(), pt);
    // The close box must see the press first: the cross lies inside the caption bar, and without
    // the IsPressed test pressing it would also start a drag.
    m_dragging = !m_closeBox.IsPressed() && pt.y < kCaptionHeight;
    if (m_dragging)
        m_dragOffset = QCursor::pos() - pos();
}

void CPageDesignDlgFrame::OnLButtonUp(UINT, CPoint pt)
{
    m_dragging = false;
    if (m_closeBox.ButtonUp(CloseRect(), pt))
        OnCancel();
}

void CPageDesignDlgFrame::OnMouseMove(UINT, CPoint pt)
{
    if (m_dragging) {
        move(QCursor::pos() - m_dragOffset);
        return;
    }
    const CRect close = CloseRect();
    if (m_closeBox.MouseMove(close, pt))
        InvalidateRect(&close);
}

void CPageDesignDlgFrame::OnDestroy() { DestroyOverlay(); }

void CPageDesignDlgFrame::DestroyOverlay() { m_overlay.reset(); }
