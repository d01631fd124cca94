#pragma once
// Texts drawn into a box they may not fit: wrapped at word gaps over as many lines as the box
// holds, the last line shown ending in an ellipsis when text remains.

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// Draws text wrapped into box (left-aligned, from its top); returns whether all of it showed,
// so that callers can offer the whole text as a tooltip when it did not.
bool DrawWrappedElidedText(QPainter& p, const QRect& box, const QFont& font, const QString& text);
