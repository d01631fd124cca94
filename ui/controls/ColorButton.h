#pragma once
// Colour swatch button of the annotation colour panes: one colour, "no colour" (-1) with a red
// diagonal, or the four-gradient multi-colour picture; a ring marks the selected swatch.

#include "ui/controls/SkinButton.h"

class CBrxEdtColorButton : public CSkinButton {
    Q_OBJECT
public:
    static constexpr COLORREF kNoColor = COLORREF(-1);

    explicit CBrxEdtColorButton(QWidget* parent = nullptr);

    void SetSelected(int selected);
    int GetSelected() const { return m_bSelected; }

    int m_bMultiColor = 0;
    COLORREF m_crColor = RGB(255, 255, 255);
    int m_bFixedSize = 0;
    int m_nSwatchWidth = 0;
    int m_nSwatchHeight = 0;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;

private:
    int m_bSelected = 0;
};
