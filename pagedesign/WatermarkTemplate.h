#pragma once
// The watermark template: one "Watermark" element whose attributes hold the settings, in this
// order. The source password of a PDF source is never written.

#include "engine/EngineXml.h"
#include "pagedesign/TemplateStore.h"

struct WatermarkTemplate {
    int type = 0; // 0 text, 2 PDF page, 3 image
    QString text;
    QString fontName;
    int fontSize = 48;
    int textColor = 0; // COLORREF
    QString fileName;
    int pageIndex = 0;
    float relativeScale = 100; // percent
    float opacity = 100;       // percent
    float rotation = 0;        // degrees
    int onTop = 1;
    int onPrint = 1, onScreen = 1, fixedPrint = 0;
    int unit = 0; // 0 inches, 1 percent, 2 cm, 3 mm, 4 picas, 5 points
    int hAlign = 1;
    float hValue = 0; // points, or a fraction of the page for percent
    int vAlign = 1;
    float vValue = 0;
    int even = 1, odd = 1, start = -1, end = -1;

    bool operator==(const WatermarkTemplate&) const = default;
};

namespace pagedesign {

XmlRoot WatermarkToXml(const WatermarkTemplate& t);
// Values out of their ranges (a damaged or foreign file) are clamped or become the defaults.
WatermarkTemplate WatermarkFromXml(const IPdfEngineXmlElement& root);

} // namespace pagedesign
