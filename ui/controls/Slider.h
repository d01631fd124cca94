#pragma once
// Flat slider with a capsule track, dark up to the thumb, and a rounded thumb. Sends WM_HSCROLL
// to its parent as the user drags, clicks or uses the arrow keys.

#include "ui/controls/SkinControl.h"

class CBrxEdt_Slider : public CSkinControl {
    Q_OBJECT
public:
    explicit CBrxEdt_Slider(QWidget* parent = nullptr);

    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    void GetChannelRect(CRect* rc) const;
    void GetThumbRect(CRect* rc) const;

    int m_bSimple = 0;
    COLORREF m_crTrack = RGB(218, 218, 218);
    int m_bHover = 0;
    COLORREF m_crBack = RGB(255, 255, 255);

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    bool ShowsHover() const override { return false; }
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

private:
    int PosFromX(int x) const;
    void MoveTo(int pos, UINT code);

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    bool m_dragging = false;
    int m_dragOffset = 0;
};
