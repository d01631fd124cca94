/*
 * Rounds three quarters of the cell height to a whole number, so 18 gives 56 / 4 = 14, and reduces
 * the weight to normal, demi-bold or bold.
 */
#include "ui/controls/SkinFonts.h"

#include "app/InterfaceFonts.h"

QFont SkinFont(const QString& face, int cellHeight, int weight)
{
    return InterfaceFont((cellHeight * 3 + 2) / 4,
                         weight >= 700   ? QFont::Bold
                         : weight >= 600 ? QFont::DemiBold
                                         : QFont::Normal,
                         face);
}
