#pragma once
// Fonts of the main window given as the classic cell heights ("Segoe UI", height 24, bold ...),
// with the usual desktop faces standing in where that face is not installed.

#include "app/InterfaceFonts.h"

#include <QFont>

inline QFont MakeFrameFont(int cellHeight, int weight, const QString& face = QStringLiteral("Segoe UI"))
{
    // A cell height includes the internal leading: the em is about three quarters of it.
    return InterfaceFont(cellHeight * 3 / 4, weight >= 700 ? QFont::Bold : QFont::Normal, face);
}
