#pragma once
// What the floating annotation panes share (the action bar and the colour, stroke and shape
// panes): a frameless translucent popup over the page view with a rounded face and a soft
// shadow, which takes every click while it is up and hides as soon as the user turns elsewhere:
// a click outside it, the pointer leaving its face after it was entered, the pointer on another
// tool-pane button; the click goes on to the page view. Keys typed while it is up go on to the page view, so Delete and
// the arrow keys act on the selected annotation.

#include "platform/Dialog.h"

#include <QEvent>
#include <QPointer>

class CMainFrame;
class QMouseEvent;

class CAnnotFloatPane : public CDialogEx {
    Q_OBJECT
public:
    // owner: the window that gets the keys (the page view); may be null.
    CAnnotFloatPane(UINT templateId, QWidget* owner);

    // Builds the pane from its template (once).
    bool CreatePane();
    QWidget* GetOwnerWindow() const { return m_owner; }
    // The command id of the tool-pane button that shows the pane, -1 for none.
    void SetToolCommand(int id) { m_toolCommand = id; }
    int GetToolCommand() const { return m_toolCommand; }
    // Shows the pane with its top-left corner at a screen point, moved back onto the screen
    // when it would stick out.
    void ShowAt(QPoint screenTopLeft);
    // The rounded face: the client area less the shadow margin.
    CRect FaceRect() const;
    // The rectangle of a template control in client pixels (hidden ones too).
    CRect ControlRect(int id) const;
    // Where a pane of that size with its corner at topLeft goes on a screen area: moved inside,
    // the top-left corner kept when the pane is bigger than the area.
    static QPoint ClampToArea(QPoint topLeft, QSize size, const QRect& area);

    static constexpr int kShadow = 6;

protected:
    // Paints the face (white by default) and what lies on it.
    virtual void PaintFace(QPainter& g, const CRect& face);
    // A press outside the pane, after it hid; global is the screen point. By default the press
    // goes on to the owner window (the page view) when it lies on it, as if the pane had not
    // been there.
    virtual void OnPressOutside(QPoint global, Qt::MouseButton button);
    // A pointer move anywhere (screen point) while the pane is up; false when it hid the pane.
    virtual bool OnPointerMove(QPoint global);
    // Draws the one-pixel vertical separator through a hidden static.
    void PaintSeparator(QPainter& g, int staticId) const;

    void OnPaint() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Property panes hide when the pointer leaves the face once it was on it; the action bar
    // stays until a click elsewhere.
    bool m_hideWhenLeft = true;
    bool m_entered = false;

private:
    void ForwardKey(QKeyEvent* event);
    // Sends a mouse event of that type to what lies under the screen point on the owner window.
    void ForwardToOwner(QPoint global, Qt::MouseButton button, QEvent::Type type);

    QPointer<QWidget> m_owner;
    int m_toolCommand = -1;
};
