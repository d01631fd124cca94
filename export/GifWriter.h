#pragma once
// GIF files (the toolkit reads GIF but cannot write it): one frame of at most 256 colours.

#include <QImage>
#include <QString>

class QIODevice;

// Writes `image` reduced to 256 colours. False with `error` set when the device fails.
bool WriteGif(const QImage& image, QIODevice* device, QString* error);
