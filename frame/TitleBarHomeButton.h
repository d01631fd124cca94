#pragma once
// The Home button of the title bar: text only, drawn like an active tab while checked.

#include "ui/DrawButton.h"

#include <QPainterPath>

class CTitleBarHomeButton : public CDrawButton {
public:
    void Draw(CDC* dc) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
};

// The outline of an active tab: rounded top corners, sides running 1 px below the rectangle.
QPainterPath ActiveTabPath(const CRect& r);
