/*
 * Computes a sheet's device pixels from inches, resolution and one equal margin.
 */
#include "print/DeviceMetrics.h"

#include "print/PrintUnits.h"

DeviceMetrics DeviceMetrics::ForSheet(double widthInches, double heightInches, int dpiX, int dpiY, double margin)
{
    DeviceMetrics m;
    m.dpiX = dpiX;
    m.dpiY = dpiY;
    m.sheetWidth = TruncToInt(widthInches * dpiX);
    m.sheetHeight = TruncToInt(heightInches * dpiY);
    const int mx = TruncToInt(margin * dpiX);
    const int my = TruncToInt(margin * dpiY);
    // 8.5 inches at 600 dpi with margin 0.25: 5100 - 2 * 150 = 4800 wide.
    m.printable = QRect(mx, my, m.sheetWidth - 2 * mx, m.sheetHeight - 2 * my);
    return m;
}
