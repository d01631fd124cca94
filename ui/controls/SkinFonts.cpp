#include "ui/controls/SkinFonts.h"

QFont SkinFont(const QString& face, int cellHeight, int weight)
{
    QFont f(face);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, (cellHeight * 3 + 2) / 4));
    f.setWeight(weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal);
    return f;
}
