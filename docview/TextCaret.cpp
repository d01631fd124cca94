/*
 * Shows the caret as a small child widget laid over the page view, whose visibility a timer flips.
 * Start stores the page and two page points, and Place converts them to view pixels again at each
 * step, so the line catches up with a scroll or zoom at the next blink. The page must stay alive
 * until Stop has run, because Stop may still place the line through it.
 */
#include "docview/TextCaret.h"

#include "docview/PdfView.h"
#include "docview/ViewPage.h"

#include <QPainter>

#include <algorithm>

namespace {

// The caret line itself: a child of the page view that lets the mouse through.
class CaretLine : public QWidget {
public:
    explicit CaretLine(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPoint from, to; // in this widget's coordinates

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(from, to);
    }
};

} // namespace

CBrxEdtSelRectTracker::CBrxEdtSelRectTracker()
{
    m_timer.setInterval(kBlinkMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Toggle(); });
}

// The view may have deleted its child already; the QPointer is then null and the delete does
// nothing.
CBrxEdtSelRectTracker::~CBrxEdtSelRectTracker() { delete m_line.data(); }

QRect CBrxEdtSelRectTracker::CaretArea() const
{
    if (!m_page)
        return QRect();
    const CPoint d1 = m_page->PageToDevice(m_first);
    const CPoint d2 = m_page->PageToDevice(m_second);
    const int left = std::min(d1.x, d2.x) - 1, right = std::max(d1.x, d2.x) + 1;
    const int top = std::min(d1.y, d2.y) - 1, bottom = std::max(d1.y, d2.y) + 1;
    // This constructor takes the last pixel inside, hence the - 1: a caret from (10, 20) to (10,
    // 40) covers x 9 to 10 and y 19 to 40.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
}

void CBrxEdtSelRectTracker::Start(CBrxEdtPage* page, const PdfPointF& first, const PdfPointF& second)
{
    Stop();
    m_page = page;
    m_first = first;
    m_second = second;
    CWnd* view = page ? page->GetViewWnd() : nullptr;
    if (!view)
        return;
    if (!m_line)
        m_line = new CaretLine(view);
    m_visible = true;
    Place();
    m_line->show();
    m_timer.start();
}

void CBrxEdtSelRectTracker::Stop()
{
    m_timer.stop();
    // Only a visible caret is toggled; on a hidden one the same call would show it.
    if (m_visible)
        Toggle();
    m_visible = false;
}

void CBrxEdtSelRectTracker::Toggle()
{
    m_visible = !m_visible;
    if (!m_line)
        return;
    Place();
    m_line->setVisible(m_visible);
}

void CBrxEdtSelRectTracker::Place()
{
    if (!m_line || !m_page)
        return;
    auto* line = static_cast<CaretLine*>(m_line.data());
    const QRect area = CaretArea();
    const CPoint d1 = m_page->PageToDevice(m_first);
    const CPoint d2 = m_page->PageToDevice(m_second);
    line->setGeometry(area);
    // The widget's own coordinates start at the area's corner, so both ends are shifted by it.
    line->from = QPoint(d1.x, d1.y) - area.topLeft();
    line->to = QPoint(d2.x, d2.y) - area.topLeft();
    line->update();
}
