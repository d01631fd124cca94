#pragma once
// Drawing commands for what a print sheet carries besides its pages (cut marks, overlap marks, tile
// labels, page borders), so that the printer, the PDF target and the preview draw the same thing.
// Coordinates are device pixels with the origin at the corner of the printable area.

#include <QPointF>
#include <QString>

#include <vector>

struct PrintDrawCommand {
    enum Kind { kLine, kText };
    Kind kind = kLine;
    QPointF from; // a line's start; a text's top-left corner
    QPointF to;   // a line's end
    QString text;
    double fontPixels = 0; // a text's font height in device pixels
};

// Solid black, one device pixel wide lines and black text on a transparent background.
using PrintDrawList = std::vector<PrintDrawCommand>;

inline void AddLine(PrintDrawList* list, double x1, double y1, double x2, double y2)
{
    list->push_back({PrintDrawCommand::kLine, QPointF(x1, y1), QPointF(x2, y2), {}, 0});
}
