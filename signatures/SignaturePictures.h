#pragma once
// The pictures a signature is made from, drawn offscreen (never read back from the screen): a
// typed name in a script face, freehand strokes, or a picture file.

#include <QFont>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QSize>
#include <QString>

namespace signpic {

// Widest picture a typed name is drawn at; longer names get a smaller face so the whole name fits.
constexpr int kMaxTypedWidth = 4000;

// The face typed signatures are drawn in: the installed script face, else the font manager's
// default face in italics; `pixelHeight` pixels high.
QFont ScriptFont(int pixelHeight);

// The whole text in the font, black on a transparent ground, cut to the text's extent (right-to-
// left text laid out as such). Null for an empty or blank text.
QImage RenderTypedSignature(const QString& text, const QFont& font);

// Pen strokes (points in canvas pixels) drawn black, `penWidth` wide with round ends, on a
// transparent picture of `size`. Null when there is no stroke or no size.
QImage RenderStrokes(const QList<QPolygonF>& strokes, const QSize& size, qreal penWidth = 5);

// A picture file read whole (the first frame of an animation), or null with the reason; files
// beyond the signer's size limit are refused before they are decoded.
QImage LoadPictureFile(const QString& path, QString* error);

} // namespace signpic
