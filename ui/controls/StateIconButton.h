/*
 * Holds a button's rectangle, state and pictures; the setters only store, so the host must redraw
 * after a change.
 */
#pragma once
// Windowless picture button that its host window draws and hit-tests itself.

#include "platform/WinTypes.h"

#include <QImage>

class QPainter;

class CStateIconButton {
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    void SetRect(const CRect& rc) { m_rect = rc; }
    const CRect& GetRect() const { return m_rect; }
    void SetState(int state) { m_nState = state; }
    int GetState() const { return m_nState; }
    bool HitTest(const CPoint& pt) const { return m_rect.PtInRect(pt); }
    void Draw(QPainter& g) const;

    // Indexed by State; each state needs its own picture, as Draw substitutes none.
    QImage m_images[4];
    COLORREF m_crBack = RGB(255, 255, 255);

private:
    CRect m_rect;
    int m_nState = kNormal;
};
