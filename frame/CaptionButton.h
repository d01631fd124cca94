#pragma once
// Minimise, maximise and close in the title bar. Without their skin pictures they draw a plain
// glyph, so a window without its own frame can always be closed.

#include "ui/DrawButton.h"

class CCaptionButton : public CDrawButton {
public:
    void Draw(CDC* dc) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
};
