#pragma once
// Fonts the skinned controls ask for by face and cell height (the height in pixels of a line),
// with a face that is installed standing in when the named one is not.

#include <QFont>

// A font of that face whose line is about cellHeight pixels high (em = 3/4 of the cell).
QFont SkinFont(const QString& face, int cellHeight, int weight = 400);
