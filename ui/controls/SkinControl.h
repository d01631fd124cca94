#pragma once
// Base of the skinned controls: the state word with hover tracking (bit 0 hover, bit 3 tracking
// armed), painting through one QPainter call, and notifications to the parent window.

#include "platform/Wnd.h"

class QPainter;

constexpr UINT WM_COMBO_SELCHANGED = WM_USER + 4660;

class CSkinControl : public CWnd {
    Q_OBJECT
public:
    enum StateBits { kStateHover = 1, kStateSelected = 2, kStateFocus = 4, kStateTracking = 8 };

    explicit CSkinControl(QWidget* parent = nullptr);

    int GetState() const { return m_nState; }
    bool IsHovered() const { return (m_nState & kStateHover) != 0; }

protected:
    // Paints the whole control; rc is the client rectangle.
    virtual void DrawControl(QPainter& g, const CRect& rc) = 0;
    // Whether hover and leave repaint the control.
    virtual bool ShowsHover() const { return true; }
    // Draws the keyboard marks over the painted control: the focus rectangle while the control
    // has keyboard focus. Controls that show focus in their own face draw nothing here.
    virtual void DrawKeyboardMarks(QPainter& g, const CRect& rc);

    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseHover(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;

    // WM_COMMAND (control id, code) to the parent window, with this control as lParam.
    void NotifyParent(UINT code);
    // The font of the dialog or pane the control sits on.
    QFont ParentFont() const;

    int m_nState = 0;
};
