#pragma once
// Round colour swatch drawn as a windowless button (the colour choices of the note pop-up): a
// filled circle, with a ring and centre dot while checked or hovered.

#include "ui/DrawButton.h"

class CColorSwatchItem : public CDrawButton {
public:
    CColorSwatchItem() = default;
    ~CColorSwatchItem() override = default;

    void Draw(CDC* dc) override;
    void CalcSize(int* width, int* height, BOOL withText) override;

    COLORREF m_crColor = RGB(255, 255, 255);
    int m_nSize = 20;
    int m_bBorder = 0;
    int m_bNoColor = 0;

private:
    // A circle of that diameter centred in rc: filled, or outlined and crossed for "no colour".
    static void DrawCircle(QPainter& g, const CRect& rc, int diameter, const QColor& color, bool outlineOnly);
};
