/*
 * Runs a frameless prompt that paints its own background, icon and close cross. While the dialog
 * is built, its OK and Cancel items become coloured hover buttons; OnInitDialog then styles the
 * message and renders the icon. OnPaint records where the close box lies, and the mouse handlers
 * test against that rectangle.
 */
#include "frame/RestartDlg.h"

#include "frame/FrameFonts.h"
#include "platform/Controls.h"
#include "platform/Rounding.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QLabel>

#include <cmath>

CRestartDlg::CRestartDlg(CWnd* parent) : CDialogEx(IDD_RESTART, parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without tracking, Qt reports moves only while a button is held, and the close box would show
    // no hover.
    setMouseTracking(true);
}

// For a client area 400 wide at scale 1 the box runs from 348 to 380 across and from 12 to 44
// down. At scale 1.5 its side is 48.
CRect RestartDlgCloseBox(const CRect& client, double scale)
{
    const int size = RoundToInt(32 * scale);
    const int right = client.right - RoundToInt(20 * scale);
    const int top = client.top + RoundToInt(12 * scale);
    return CRect(right - size, top, right, top + size);
}

CWnd* CRestartDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDOK || item.id == IDCANCEL) {
        auto* b = new CBrxEdtHoverButton(this);
        if (item.id == IDOK) {
            b->SetBkColors(0xFF8FC0, 0xFFB1D3, 0xE7E7E7);
            b->SetTextColors(0xFAFAFA, 0xFAFAFA, 0xFFFFFF);
        } else {
            b->SetBkColors(0xF7F7F7, 0xEAEAEA, 0xEAEAEA);
            b->SetTextColors(RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0));
        }
        return b;
    }
    return CDialogEx::CreateControl(item);
}

BOOL CRestartDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_messageFont = MakeFrameFont(22, 700);
    if (auto* label = dynamic_cast<CStatic*>(GetDlgItem(IDC_RESTART_MESSAGE)))
        if (auto* q = qobject_cast<QLabel*>(label->GetQtWidget())) {
            q->setFont(m_messageFont);
            q->setWordWrap(true);
        }
    // The holder only marks size and place: the icon is rendered to its size, and OnPaint centres
    // it on the hidden holder's geometry.
    if (CWnd* holder = GetDlgItem(IDC_RESTART_ICON)) {
        QImage normal, hover, pressed, disabled;
        LoadPdfStateIcons(SkinPath(QStringLiteral("SavePromptIcon.pdf")), holder->width(), holder->height(), &normal,
                          &hover, &pressed, &disabled);
        m_icon = normal;
        holder->hide();
    }
    return TRUE;
}

void CRestartDlg::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    CRect client;
    GetClientRect(&client);
    p->fillRect(client.ToQt(), QColor(240, 240, 240));
    if (CWnd* holder = GetDlgItem(IDC_RESTART_ICON); holder && !m_icon.isNull()) {
        const CSize s = LogicalSize(m_icon);
        const QRect r = holder->geometry();
        dc.DrawImage(r.x() + (r.width() - s.cx) / 2, r.y() + (r.height() - s.cy) / 2, m_icon);
    }
    m_closeBox = RestartDlgCloseBox(client, 1.0);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(m_closeHover ? QColor(0xFF, 0x62, 0x62) : QColor(240, 240, 240));
    p->drawRoundedRect(m_closeBox.ToQtF(), 3, 3);
    DrawCloseCross(*p, m_closeBox, m_closeHover);
}

void CRestartDlg::OnMouseMove(UINT, CPoint pt)
{
    const bool hover = m_closeBox.PtInRect(pt);
    // Only a change of state repaints, and then just the box.
    if (hover != m_closeHover) {
        m_closeHover = hover;
        InvalidateRect(&m_closeBox, FALSE);
    }
}

// Closing takes a press and a release that are both inside the box, so sliding off before letting
// go cancels it.
void CRestartDlg::OnLButtonDown(UINT, CPoint pt) { m_pressedInClose = m_closeBox.PtInRect(pt); }

void CRestartDlg::OnLButtonUp(UINT, CPoint pt)
{
    if (m_pressedInClose && m_closeBox.PtInRect(pt))
        EndDialog(IDCANCEL);
    // Cleared on every release, so that an earlier press cannot count for a later one.
    m_pressedInClose = false;
}

#include "moc_RestartDlg.cpp"
