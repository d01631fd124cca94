#pragma once
// Base of the skinned buttons: press and release with the mouse, Enter and Space on the focused
// button, BN_CLICKED to the parent on a click (and the clicked signal for Qt owners). A push
// button that Enter would press in its window (the focused one, else the dialog's default) is
// framed in the desktop's highlight colour.

#include "ui/controls/SkinControl.h"

class QWidget;

class CSkinButton : public CSkinControl {
    Q_OBJECT
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // As a user click (BM_CLICK).
    void Click();
    // The button shows pressed (mouse held down over it).
    bool IsPushed() const { return m_pushed; }
    // Whether Enter in this button's window presses it: it has focus, or no other push button
    // has and it is its dialog's default button.
    bool IsEnterButton() const;
    // Check marks and option buttons are not push buttons: Enter on them goes to the dialog.
    virtual bool IsPushButton() const { return true; }

signals:
    void clicked();

protected:
    // Called on every click before the parent is told.
    virtual void OnClicked() {}

    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void DrawKeyboardMarks(QPainter& g, const CRect& rc) override;
    // The corner radius of the default button's frame.
    virtual qreal MarkRadius() const { return 4; }

private:
    // Whether Enter pressed while w has focus presses w (a push button, drawn or Qt's).
    static bool PressesOnEnter(const QWidget* w);

    bool m_down = false;
    bool m_pushed = false;
};
