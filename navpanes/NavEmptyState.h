#pragma once
// The empty state of the comments, bookmarks and layers panes: a picture centred 24 pixels below
// the top and one line of text under it.

#include <QImage>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// Page 0 of the skin's "no comments" picture at half its size at the screen's resolution; null
// when the skin lacks it.
QImage NavEmptyPicture(const QWidget* screenOf);
void DrawNavEmptyState(QPainter& painter, const QRect& client, const QImage& picture, const QString& text);
