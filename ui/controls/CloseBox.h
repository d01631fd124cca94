#pragma once
// The drawn close cross of frameless dialogs: a red rounded back while the pointer is over it,
// and a press and release on it that closes.

#include "platform/WinTypes.h"

class QPainter;

class CCloseBox {
public:
    void Paint(QPainter& g, const CRect& box) const;
    // True when the hover state changed (the box needs repainting).
    bool MouseMove(const CRect& box, CPoint pt);
    void ButtonDown(const CRect& box, CPoint pt) { m_pressed = box.PtInRect(pt); }
    // True when a press on the box ended on it: the dialog closes.
    bool ButtonUp(const CRect& box, CPoint pt);
    bool IsPressed() const { return m_pressed; }

private:
    bool m_pressed = false;
    bool m_hover = false;
};
