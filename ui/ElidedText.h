#pragma once
// Texts drawn into a box they may not fit: wrapped at word gaps over as many lines as the box
// holds, the last line shown ending in an ellipsis when text remains; a message that names a file
// shortened in the name, never in its own words.

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// Draws text wrapped into box (left-aligned, from its top); returns whether all of it showed,
// so that callers can offer the whole text as a tooltip when it did not.
bool DrawWrappedElidedText(QPainter& p, const QRect& box, const QFont& font, const QString& text);

// A message naming a file (its format holds "%s" once), wrapped at word gaps inside a box of
// `width` pixels: the name is shortened in its middle (with "…") until the whole message takes
// no more than `height` pixels, never below a third of the width; the message's own words stay
// whole. *needed (when given) is the height the returned text takes, which exceeds `height` only
// when even the shortest name leaves too little room (the caller then gives the text more).
QString FitNameInMessage(const QString& format, const QString& name, const QFont& font, int width, int height,
                         int* needed = nullptr);
