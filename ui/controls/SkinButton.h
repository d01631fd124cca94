#pragma once
// Base of the skinned buttons: press and release with the mouse, Enter and Space on the focused
// button, BN_CLICKED to the parent on a click (and the clicked signal for Qt owners).

#include "ui/controls/SkinControl.h"

class CSkinButton : public CSkinControl {
    Q_OBJECT
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // As a user click (BM_CLICK).
    void Click();
    // The button shows pressed (mouse held down over it).
    bool IsPushed() const { return m_pushed; }

signals:
    void clicked();

protected:
    // Called on every click before the parent is told.
    virtual void OnClicked() {}

    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd*) override { Invalidate(); }
    void OnKillFocus(CWnd*) override { Invalidate(); }

private:
    bool m_down = false;
    bool m_pushed = false;
};
