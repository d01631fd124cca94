#pragma once
// What the print layout needs of a printer (or of a PDF target) for one sheet: the resolution, the
// physical sheet in device pixels and the printable rectangle on it. Printers report margins that
// differ side to side, so the printable part is kept as the real rectangle, never as the sheet
// less twice one offset.

#include <QRect>

struct DeviceMetrics {
    int dpiX = 0;
    int dpiY = 0;
    int sheetWidth = 0;  // device pixels
    int sheetHeight = 0; // device pixels
    QRect printable;     // device pixels, on the sheet

    bool IsValid() const { return dpiX > 0 && dpiY > 0 && printable.width() > 0 && printable.height() > 0; }
    // The same sheet turned a quarter: width and height, resolutions and margins exchange.
    DeviceMetrics Turned() const
    {
        DeviceMetrics t;
        t.dpiX = dpiY;
        t.dpiY = dpiX;
        t.sheetWidth = sheetHeight;
        t.sheetHeight = sheetWidth;
        t.printable = QRect(printable.top(), printable.left(), printable.height(), printable.width());
        return t;
    }
    bool operator==(const DeviceMetrics&) const = default;
    // A sheet of width x height inches at the given resolution with equal margins of `margin` inches.
    static DeviceMetrics ForSheet(double widthInches, double heightInches, int dpiX, int dpiY, double margin = 0);
};
