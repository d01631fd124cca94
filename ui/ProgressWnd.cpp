/*
 * Shows progress for work that occupies the window thread and lets the user stop it. The work sets
 * a range and positions, calls PeekAndPump between steps and then checks IsCancelled, since
 * cancelling only sets a flag, hides the popup and tells the parent. While events are pumped, an
 * application-wide filter catches Esc, the close key and clicks on the cancel button. The same
 * pumping flag lets DeferClose hold back a window's close, which the destructor posts again when
 * the run is over.
 */
#include "ui/ProgressWnd.h"

#include "platform/Resources.h"
#include "platform/Rounding.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kCancelId = 10;
// Sent to the parent window by Cancel.
constexpr UINT kCancelledMessage = WM_USER + 1340;

// Whether the key is the accelerator of the command that closes the program's window.
bool IsCloseKey(const QKeyEvent& key)
{
    // The accelerator table is searched once, at the first key tested, and the result kept.
    // Without an entry for the command the sequence is empty and no key matches.
    static const QKeySequence close = [] {
        for (const AcceleratorEntry& e : LoadAcceleratorTable())
            if (e.id == ID_CLOSE_WINDOW)
                return QKeySequence(e.key, QKeySequence::PortableText);
        return QKeySequence();
    }();
    return !close.isEmpty() && QKeySequence(key.keyCombination()) == close;
}
} // namespace

void CProgressBarWnd::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    const QRect r = rect();
    p->fillRect(r, Qt::black);
    // A position outside the range, or an empty range, paints a plain bar without a percentage.
    // This also keeps the division below from dividing by zero.
    if (m_pos < m_lower || m_pos > m_upper || m_upper <= m_lower) {
        p->fillRect(r, palette().color(QPalette::Button));
        return;
    }
    p->fillRect(r, Qt::white);
    // The product is taken in 64 bits because width times position can exceed an int. A 200-pixel
    // bar at 100 of 0..400 fills 50 pixels and reads 25%.
    const int filled = int(qint64(r.width()) * (m_pos - m_lower) / (m_upper - m_lower));
    p->fillRect(QRect(r.left(), r.top(), filled, r.height()), QColor(0, 125, 0));
    const int percent = CBrxEdtProgressWnd::PercentOf(m_pos, m_lower, m_upper);
    p->setPen(QColor(0, 166, 255));
    p->setFont(font());
    p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::asprintf("%d%%", percent));
}

CBrxEdtProgressWnd::CBrxEdtProgressWnd(CWnd* parent, const QString& title, BOOL smooth, BOOL anchorToParent,
                                       BOOL showCancel)
    : CWnd(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title.isEmpty() ? QStringLiteral("Progress") : title), m_anchorToParent(anchorToParent)
{
    Q_UNUSED(smooth);
    // Remembered before the popup appears, so that the destructor can give the focus back.
    m_previousFocus = QApplication::focusWidget();
    if (!parent)
        parent = AfxGetMainWnd();
    m_parentWnd = parent;
    // The flags are passed again because setParent without them would turn the popup into an
    // embedded child. Being a child of the parent is also what lets DeferClose and RunUnderway
    // find it.
    if (parent)
        setParent(parent, windowFlags());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::BusyCursor);
    setMouseTracking(true);
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_font.setWeight(QFont::Normal);
    setFont(m_font);
    SetWindowText(m_title);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    m_bar = new CProgressBarWnd(this);
    m_bar->SetDlgCtrlID(12);
    m_bar->setFont(m_font);

    // The button is no widget of its own: this window draws it in OnPaint and passes mouse events
    // to it.
    m_cancelButton = std::make_unique<CDrawButton>();
    const QString empty;
    m_cancelButton->Create(&empty, &empty, CRect(), this, this, SkinPath(QStringLiteral("ProgressCtrl/CancelBtn.pdf")),
                           kCancelId);
    m_showCancel = showCancel;
    m_cancelButton->SetVisible(showCancel);
    CCmdTarget::OnCommand(kCancelId, [this] { Cancel(); });
    // The size must be settled first, as Place computes the corner from width() and height().
    LayoutFor(1, 320);
    Place();
    show();
    // Painted at once, since the work may not return to the event loop for a while.
    repaint();
}

CBrxEdtProgressWnd::~CBrxEdtProgressWnd()
{
    if (m_modal) {
        m_modal = FALSE;
        setWindowModality(Qt::NonModal);
    }
    // The application must not keep calling a filter whose object is gone, should the window go
    // while events are pumped.
    if (m_pumping)
        qApp->removeEventFilter(this);
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus();
    // The close put off by DeferClose is posted here, if its window still exists.
    if (m_closeAfter)
        m_closeAfter->PostMessage(WM_CLOSE);
}

bool CBrxEdtProgressWnd::DeferClose(QWidget* owner, CWnd* closing)
{
    if (!owner)
        return false;
    // The search covers all descendants of `owner`, and only a window that is pumping right now
    // holds the close back.
    for (CBrxEdtProgressWnd* progress : owner->findChildren<CBrxEdtProgressWnd*>())
        if (progress->m_pumping) {
            progress->m_closeAfter = closing;
            if (!progress->m_closeWaits)
                progress->Cancel();
            return true;
        }
    return false;
}

bool CBrxEdtProgressWnd::RunUnderway(QWidget* owner)
{
    if (!owner)
        return false;
    const auto progresses = owner->findChildren<CBrxEdtProgressWnd*>();
    return std::any_of(progresses.begin(), progresses.end(), [](const CBrxEdtProgressWnd* p) { return p->m_pumping; });
}

int CBrxEdtProgressWnd::PercentOf(int position, int lower, int upper)
{
    if (upper <= lower)
        return 0;
    // The result is rounded, not clamped: 2 of 0..3 gives 67, and 5 of 0..4 gives 125.
    return RoundToInt(double(position - lower) * 100.0 / double(upper - lower));
}

// Places the label, then a row with the bar at the left and the cancel button at the right, and
// sizes the window around them. With width 320 the label covers x 12 to 331, the row ends at 332
// and the window is 344 wide. Without a cancel button the bar takes the whole row.
void CBrxEdtProgressWnd::LayoutFor(int lines, int width)
{
    const QFontMetrics fm(m_font);
    const int edgeX = 2, edgeY = 2, margin = 2;
    const QRect label(12, 8, width, fm.height() * lines);
    m_label->setGeometry(label);
    int bw = 0, bh = 0;
    m_cancelButton->CalcSize(&bw, &bh, FALSE);
    const int room = fm.horizontalAdvance(" Cancel   ") + 4 * edgeX;
    bw = std::max(bw, 1);
    bh = std::max(bh, fm.height() + 3 * edgeY);
    const int rowTop = label.bottom() + 1 + margin;
    const int buttonRight = label.right() + 1;
    const CRect button(buttonRight - std::min(bw, room), rowTop, buttonRight, rowTop + bh);
    m_cancelButton->SetRect(button);
    const int barRight = m_showCancel ? button.left - 2 : buttonRight;
    // Half the button's height, at least 6, and centred on the row: a button 20 high gives a bar
    // 10 high, 5 below the row's top.
    const int barH = std::max(6, bh / 2);
    m_bar->setGeometry(label.left(), rowTop + (bh - barH) / 2, barRight - label.left(), barH);
    resize(label.right() + 1 + 12, rowTop + bh + margin + 10);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    if (QGuiApplication::platformName() != "offscreen")
        setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CBrxEdtProgressWnd::Place()
{
    QWidget* anchor = m_parentWnd;
    if (anchor && !m_anchorToParent && anchor->parentWidget())
        anchor = anchor->parentWidget();
    if (!anchor)
        return;
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Sits 40 in from the anchor's right edge and 45 up from its bottom. For a 1000 x 800 anchor
    // at the screen's origin, a 344 x 60 popup goes to (616, 695).
    QPoint pos(a.right() + 1 - width() - 40, a.bottom() + 1 - height() - 45);
    if (parentWidget() && !isWindow())
        pos = parentWidget()->mapFromGlobal(pos);
    move(pos);
}

int CBrxEdtProgressWnd::GoModal(const QString& title, CWnd* parent)
{
    if (!title.isEmpty()) {
        m_title = title;
        SetWindowText(title);
    }
    if (parent && parent != m_parentWnd) {
        m_parentWnd = parent;
        setParent(parent, windowFlags());
        Place();
    }
    // The windows beneath take no input while the popup is up; the popup itself stays usable.
    hide();
    // Qt applies a change of modality only when the window is shown anew, hence the hide before
    // and the show after.
    setWindowModality(Qt::ApplicationModal);
    show();
    m_modal = TRUE;
    return 1;
}

int CBrxEdtProgressWnd::SetRange(int lower, int upper, int step)
{
    m_bar->SetRange(lower, upper);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    return 1;
}

int CBrxEdtProgressWnd::SetPos(int position)
{
    if (!isVisible())
        show();
    m_position = position;
    const int percent = PercentOf(position, m_lower, m_upper);
    // Title and bar are redrawn only when the whole percent changes, which keeps fine-grained work
    // cheap: in 0..1000, positions 12 and 13 both show 1%. The title test lets the first call
    // through even at 0%, where the percent equals its initial value.
    if (percent != m_lastPercent || windowTitle() == m_title) {
        m_lastPercent = percent;
        SetWindowText(QString::asprintf("%s [%d%%]", qPrintable(m_title), percent));
        m_bar->SetPos(position);
        m_bar->repaint();
    }
    return 0;
}

int CBrxEdtProgressWnd::GetPos() const { return m_bar->GetPos(); }

void CBrxEdtProgressWnd::SetText(const QString& text)
{
    const QString shown = m_label->text().trimmed();
    QString t = text;
    // A shorter text is padded with blanks so the line does not shrink: 10 characters after 30 get
    // 2 * (20 + 21) = 82 spaces.
    if (t.size() < shown.size())
        t += QString(2 * (shown.size() - t.size() + 21), ' ');
    m_label->setText(t);
}

QString CBrxEdtProgressWnd::GetText() const { return m_label->text(); }

void CBrxEdtProgressWnd::PeekAndPump(BOOL allowEsc, bool waitForEvents)
{
    if (m_cancelled)
        return;
    m_allowEsc = allowEsc;
    // The filter is installed on the application, so it sees events for every window, and only for
    // the length of this call.
    if (!m_pumping) {
        m_pumping = true;
        qApp->installEventFilter(this);
    }
    QCoreApplication::processEvents(waitForEvents ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                                  : QEventLoop::AllEvents);
    m_pumping = false;
    qApp->removeEventFilter(this);
}

bool CBrxEdtProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (m_cancelled || !m_pumping)
        return false;
    // Returning true stops the key here, so the focused widget does not act on Esc as well.
    if (event->type() == QEvent::KeyPress && m_allowEsc && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    // The program's close key, which the windows beneath do not get while the popup is modal: the
    // close comes once the run ends (and cancels it unless the close waits for it).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && m_modal &&
        IsCloseKey(*static_cast<QKeyEvent*>(event))) {
        if (CWnd* main = AfxGetMainWnd())
            DeferClose(main, main);
        event->accept();
        return true;
    }
    // In a modal run the release is taken here, before OnLButtonUp sees it. Testing `watched`
    // ensures the point is in this window's own coordinates, as the button's rectangle is.
    if (event->type() == QEvent::MouseButtonRelease && m_modal && watched == this) {
        const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_showCancel && m_cancelButton->GetRect().PtInRect(CPoint(pt))) {
            Cancel();
            return true;
        }
    }
    return false;
}

void CBrxEdtProgressWnd::Cancel()
{
    if (m_cancelled)
        return;
    // Set before the message goes out, so a handler that calls Cancel again returns at once. The
    // window itself lives on until its owner destroys it.
    m_cancelled = TRUE;
    hide();
    if (m_parentWnd) {
        m_parentWnd->activateWindow();
        m_parentWnd->SendMessage(kCancelledMessage, 0, 0);
    }
}

void CBrxEdtProgressWnd::OnPaint()
{
    CPaintDC dc(this);
    dc.GetPainter()->fillRect(rect(), Qt::black);
    if (m_showCancel)
        m_cancelButton->Draw(&dc);
}

void CBrxEdtProgressWnd::OnLButtonDown(UINT, CPoint pt)
{
    if (m_showCancel && m_cancelButton->GetRect().PtInRect(pt))
        m_cancelButton->OnLButtonDown(pt);
}

void CBrxEdtProgressWnd::OnLButtonUp(UINT, CPoint pt)
{
    if (m_showCancel && m_cancelButton->GetRect().PtInRect(pt))
        m_cancelButton->OnLButtonUp(pt);
}

// Mouse tracking, switched on in the constructor, brings moves without a pressed button, so the
// hover state follows the pointer.
void CBrxEdtProgressWnd::OnMouseMove(UINT, CPoint pt)
{
    if (m_cancelButton->GetRect().PtInRect(pt))
        m_cancelButton->OnMouseEnter();
    else
        m_cancelButton->OnMouseLeave();
}

void CBrxEdtProgressWnd::OnMouseLeave() { m_cancelButton->OnMouseLeave(); }

#include "moc_ProgressWnd.cpp"
