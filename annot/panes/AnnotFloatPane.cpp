#include "annot/panes/AnnotFloatPane.h"

#include "frame/MainFrame.h"
#include "platform/WinApp.h"
#include "ui/controls/SkinPaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

CAnnotFloatPane::CAnnotFloatPane(UINT templateId, QWidget* owner)
    : CDialogEx(templateId, dynamic_cast<CWnd*>(owner)), m_owner(owner)
{
}

bool CAnnotFloatPane::CreatePane()
{
    if (GetTemplate())
        return true;
    // A popup takes every click while it is up, so it learns of a click anywhere; the click
    // that closes it is not replayed by the toolkit: the pane decides where it goes.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_NoMouseReplay);
    setAutoFillBackground(false);
    setMouseTracking(true);
    if (!Create(GetTemplateId(), nullptr))
        return false;
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    return true;
}

CRect CAnnotFloatPane::FaceRect() const
{
    CRect face(rect());
    face.DeflateRect(kShadow, kShadow);
    return face;
}

CRect CAnnotFloatPane::ControlRect(int id) const
{
    CWnd* w = GetDlgItem(id);
    return w ? CRect(w->geometry()) : CRect();
}

QPoint CAnnotFloatPane::ClampToArea(QPoint topLeft, QSize size, const QRect& area)
{
    if (area.isEmpty())
        return topLeft;
    QPoint p = topLeft;
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - size.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - size.height())));
    return p;
}

void CAnnotFloatPane::ShowAt(QPoint screenTopLeft)
{
    if (!CreatePane())
        return;
    QScreen* screen = QGuiApplication::screenAt(screenTopLeft);
    if (!screen && m_owner)
        screen = m_owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect();
    // A window reaching past its screen (a virtual screen smaller than the window) keeps the
    // pane on the window.
    if (QWidget* top = m_owner ? m_owner->window() : nullptr)
        area = area.united(top->frameGeometry());
    const QPoint at = ClampToArea(screenTopLeft, size(), area);
    move(at);
    m_entered = false;
    show();
    raise();
}

void CAnnotFloatPane::PaintFace(QPainter& g, const CRect& face) { FillRoundRegion(g, face, 8, RGB(255, 255, 255)); }

void CAnnotFloatPane::PaintSeparator(QPainter& g, int staticId) const
{
    const CRect r = ControlRect(staticId);
    if (r.IsRectEmpty())
        return;
    const int x = r.left + r.Width() / 2;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QColor(0xE8, 0xE8, 0xE8));
    g.drawLine(x, r.top, x, r.bottom - 1);
    g.restore();
}

void CAnnotFloatPane::OnPaint()
{
    QPainter g(this);
    // The margin stays see-through: what lies behind the pane shows round its face and shadow.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(rect(), Qt::transparent);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.setRenderHint(QPainter::Antialiasing);
    const CRect face = FaceRect();
    PaintFace(g, face);
    DrawPopupShadow(g, CRect(rect()), face);
}

void CAnnotFloatPane::OnPressOutside(QPoint global, Qt::MouseButton button)
{
    ForwardToOwner(global, button, QEvent::MouseButtonPress);
}

void CAnnotFloatPane::ForwardToOwner(QPoint global, Qt::MouseButton button, QEvent::Type type)
{
    if (!m_owner)
        return;
    const QPoint local = m_owner->mapFromGlobal(global);
    if (!m_owner->rect().contains(local))
        return;
    // To what lies under the point there: the view, or a window on it (a note's pop-up).
    QWidget* target = m_owner->childAt(local);
    if (!target)
        target = m_owner;
    const QPoint at = target->mapFromGlobal(global);
    if (target->focusPolicy() & Qt::ClickFocus)
        target->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(type, QPointF(at), QPointF(global), button, button, QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &press);
}

bool CAnnotFloatPane::OnPointerMove(QPoint global)
{
    // Another tool's button under the pointer: that tool is what the user turns to.
    if (CMainFrame* frame = GetAppMainFrame()) {
        const int id = frame->GetToolButtonAt(CPoint(global.x(), global.y()), nullptr);
        if (id != -1 && id != m_toolCommand) {
            hide();
            return false;
        }
    }
    if (!m_hideWhenLeft)
        return true;
    CRect face = FaceRect();
    const QPoint local = mapFromGlobal(global);
    if (face.PtInRect(CPoint(local.x(), local.y()))) {
        m_entered = true;
    } else if (m_entered) {
        hide();
        return false;
    }
    return true;
}

void CAnnotFloatPane::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        CDialogEx::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const Qt::MouseButton button = event->button();
    event->accept();
    hide();
    if (button == Qt::LeftButton || button == Qt::RightButton)
        OnPressOutside(global, button);
}

void CAnnotFloatPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click beside the pane (the first one opened it, or the press
    // just before hid it): the view gets it as the double click it is, so a double click on an
    // annotation opens its note although its action bar came up in between.
    const bool outside = !rect().contains(event->position().toPoint());
    if (isVisible() && !outside) {
        CDialogEx::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    hide();
    if (event->button() == Qt::LeftButton)
        ForwardToOwner(event->globalPosition().toPoint(), event->button(), QEvent::MouseButtonDblClick);
}

void CAnnotFloatPane::mouseMoveEvent(QMouseEvent* event)
{
    if (OnPointerMove(event->globalPosition().toPoint()))
        CDialogEx::mouseMoveEvent(event);
}

bool CAnnotFloatPane::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer over one of the pane's own controls is on the face.
    if (event->type() == QEvent::MouseMove && isVisible())
        m_entered = true;
    return CDialogEx::eventFilter(watched, event);
}

void CAnnotFloatPane::ForwardKey(QKeyEvent* event)
{
    // Alt alone does nothing here (it would open the main window's menu).
    if (event->key() == Qt::Key_Alt) {
        event->accept();
        return;
    }
    // Escape also puts the pane away.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape)
        hide();
    if (m_owner) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QApplication::sendEvent(m_owner, &copy);
    }
    event->accept();
}

void CAnnotFloatPane::keyPressEvent(QKeyEvent* event) { ForwardKey(event); }

void CAnnotFloatPane::keyReleaseEvent(QKeyEvent* event) { ForwardKey(event); }

void CAnnotFloatPane::hideEvent(QHideEvent* event)
{
    m_entered = false;
    CDialogEx::hideEvent(event);
}

#include "moc_AnnotFloatPane.cpp"
