#pragma once
// Draws a picture file into a rectangle, scaled (up or down) to fit with its shape kept.

#include <QString>

class CDC;

// Centred in the rectangle, or at its top left when `topLeft` is nonzero. Draws nothing when the
// file cannot be read.
void DrawImageFileFit(const QString& path, int left, int top, int right, int bottom, CDC* dc, int topLeft);
