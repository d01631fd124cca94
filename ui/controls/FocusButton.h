#pragma once
// Link-style button: its caption centred, underlined, in a text colour.

#include "ui/controls/SkinButton.h"

class CBrxEdtFocusButton : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtFocusButton(QWidget* parent = nullptr);

    COLORREF m_crColors[3] = {RGB(205, 51, 153), RGB(255, 0, 0), RGB(255, 0, 0)};
    COLORREF m_crText = RGB(0, 0, 255);
    int m_nStyle = 0; // bit 4: single line
    int m_bFlag = 1;

    static constexpr int kSingleLine = 0x10;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    // The face draws its own dotted focus rectangle.
    void DrawKeyboardMarks(QPainter&, const CRect&) override {}
};
