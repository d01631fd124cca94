#pragma once
// Colour swatch button of the link and page-design dialogs: shows the chosen colour, an amber
// frame while hovered and a blue one with a focus rectangle while focused.

#include "ui/controls/SkinButton.h"

class CBrxEdtFlatButton : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtFlatButton(QWidget* parent = nullptr);

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_crColor; }

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    // The face draws its own dotted focus rectangle.
    void DrawKeyboardMarks(QPainter&, const CRect&) override {}

private:
    COLORREF m_crColor = 0;
};
