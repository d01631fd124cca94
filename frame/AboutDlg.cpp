/*
 * Shows a frameless box that paints its own background, banner and close box, while labels from
 * the dialog template carry the text. OnInitDialog creates the overlay on the main window, styles
 * the labels and completes the version and notice texts. OnPaint also computes the close box, and
 * the mouse handlers test against that stored rectangle, so they depend on a paint having run. The
 * overlay and the banner are released in OnDestroy.
 */
#include "frame/AboutDlg.h"

#include "frame/FrameFonts.h"
#include "platform/Controls.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"
#include "ui/controls/OverlayWnd.h"
#include "ui/controls/SkinPaint.h"

#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>

CAboutDlg::CAboutDlg(CWnd* parent) : CDialogEx(IDD_ABOUTBOX, parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without tracking, Qt sends move events only while a button is held, and the close box would
    // not react to hovering.
    setMouseTracking(true);
}

// Covers a box that goes away without OnDestroy. The QPointer turns null when the overlay is
// deleted, so a second delete does nothing.
CAboutDlg::~CAboutDlg() { delete m_overlay.data(); }

// Looks for the first year of the form 202x behind the start of the text. With 2025 as the current
// year, a notice stating 2023 has every "2023" replaced by "2025". With 2022, from a clock set
// back, it stays unchanged.
QString CAboutDlg::UpdateNoticeYear(const QString& notice, int currentYear)
{
    const int at = notice.indexOf(QStringLiteral("202"));
    if (at <= 0 || at + 4 > notice.size())
        return notice;
    const QString stated = notice.mid(at, 4);
    const QString current = QString::number(currentYear);
    // Both are four-digit strings, so comparing them as text gives the order of the years.
    if (current <= stated)
        return notice;
    QString out = notice;
    out.replace(stated, current);
    return out;
}

BOOL CAboutDlg::OnInitDialog()
{
    CWnd* mainWnd = AfxGetMainWnd();
    if (!m_overlay && mainWnd) {
        m_overlay = new CBrxEdtOverlayWnd();
        m_overlay->Create(mainWnd);
    }
    CDialogEx::OnInitDialog();
    m_titleFont = MakeFrameFont(48, 700, QStringLiteral("Arial"));
    m_versionFont = MakeFrameFont(20, 700, QStringLiteral("Arial"));
    // The banner control is only a placeholder: it stays hidden, and OnPaint takes the picture's
    // size from it.
    if (CWnd* banner = GetDlgItem(IDC_ABOUT_BANNER))
        banner->hide();
    auto style = [this](int id, const QFont& font, const QColor& color) {
        auto* label = dynamic_cast<CStatic*>(GetDlgItem(id));
        QWidget* inner = label ? label->GetQtWidget() : nullptr;
        if (!inner)
            return;
        inner->setFont(font);
        QPalette pal = inner->palette();
        pal.setColor(QPalette::WindowText, color);
        inner->setPalette(pal);
        if (auto* q = qobject_cast<QLabel*>(inner))
            q->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    };
    style(IDC_ABOUTBOX_KESTRIONEX_LABEL, m_titleFont, Qt::black);
    style(IDC_ABOUT_VERSION, m_versionFont, Qt::black);
    style(IDC_ABOUT_COPYRIGHT, font(), QColor(184, 184, 184));
    // "Version: 1.0.0.0000": a space after a colon of the Latin script (the full-width colon of the
    // Chinese texts holds its own).
    const QString label = GetDlgItemText(IDC_ABOUT_VERSION);
    // The version is appended to the label's present text, so this must run only once per dialog.
    SetDlgItemText(IDC_ABOUT_VERSION, label + (label.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QString()) +
                                          GetFileVersionText(true));
    SetDlgItemText(IDC_ABOUT_COPYRIGHT,
                   UpdateNoticeYear(GetDlgItemText(IDC_ABOUT_COPYRIGHT), QDate::currentDate().year()));
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    CRect client;
    GetClientRect(&client);
    p->fillRect(client.ToQt(), Qt::white);
    p->setRenderHint(QPainter::Antialiasing, true);
    // The banner is rendered at the first paint and kept for later ones.
    if (m_banner.isNull())
        if (CWnd* holder = GetDlgItem(IDC_ABOUT_BANNER))
            m_banner = RenderIconToBitmap("About\\AboutBanner.pdf", holder->width(), holder->height());
    if (!m_banner.isNull())
        dc.DrawImage(0, 0, m_banner);
    // A 32 pixel square, 8 pixels from the top and right edges: in a client area 500 wide it spans
    // 460 to 492.
    m_closeBox = CRect(client.right - 40, client.top + 8, client.right - 8, client.top + 40);
    if (m_closeHover) {
        p->setPen(QColor(255, 98, 98));
        p->setBrush(QColor(255, 98, 98));
        p->drawRoundedRect(m_closeBox.ToQtF(), 3, 3);
    }
    DrawCloseCross(*p, m_closeBox, m_closeHover);
}

void CAboutDlg::OnMouseMove(UINT, CPoint pt)
{
    const bool hover = m_closeBox.PtInRect(pt);
    // Repaints only when the hover state changes; the extra pixel around the box takes in the
    // antialiased edge.
    if (hover != m_closeHover) {
        m_closeHover = hover;
        CRect rc = m_closeBox;
        rc.InflateRect(1, 1);
        InvalidateRect(&rc, FALSE);
    }
}

void CAboutDlg::OnLButtonDown(UINT, CPoint pt)
{
    if (m_closeBox.PtInRect(pt))
        EndDialog(IDCANCEL);
}

// The window has no system frame, so its rounded corners come from a mask, which has to be rebuilt
// for each new size. The offscreen platform goes without one.
void CAboutDlg::OnSize(UINT, int cx, int cy)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, cx, cy), 3, 3);
    if (QGuiApplication::platformName() != "offscreen")
        setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CAboutDlg::OnDestroy()
{
    m_banner = QImage();
    delete m_overlay.data();
}

#include "moc_AboutDlg.cpp"
