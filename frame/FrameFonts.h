#pragma once
// Fonts of the main window given as the classic cell heights ("Segoe UI", height 24, bold ...),
// with the usual desktop faces standing in where that face is not installed.

#include "ui/InstalledFamilies.h"

#include <QFont>

inline QFont MakeFrameFont(int cellHeight, int weight, const QString& face = QStringLiteral("Segoe UI"))
{
    QFont font;
    font.setFamilies(InstalledFamilies({face, QStringLiteral("Noto Sans"), QStringLiteral("Cantarell"),
                                        QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}));
    // A cell height includes the internal leading: the em is about three quarters of it.
    font.setPixelSize(std::max(1, cellHeight * 3 / 4));
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
