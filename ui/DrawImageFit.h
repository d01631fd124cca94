#pragma once
// Draws a picture file into a rectangle, scaled (up or down) to fit with its shape kept.

#include <QString>

class CDC;
class QRect;

// Centred in the rectangle, or at its top left when `topLeft` is nonzero. Draws nothing when the
// file cannot be read.
void DrawImageFileFit(const QString& path, int left, int top, int right, int bottom, CDC* dc, int topLeft);

// The pictures of a finished job (compression, conversion): the success mark and the folder beside
// the output's path, from the skin, each fitted and centred in its place.
void DrawDonePictures(CDC* dc, const QRect& successPlace, const QRect& folderPlace);
