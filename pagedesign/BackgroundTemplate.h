#pragma once
// The background template: one "Background" element whose attributes hold the settings, in this
// order. The source password of a PDF source is never written.

#include "engine/EngineXml.h"
#include "pagedesign/TemplateStore.h"

#include <QString>

struct BackgroundTemplate {
    int type = -1;     // 1 colour, 2 PDF page, 3 image, -1 none
    int color = -1;    // COLORREF of a colour source
    QString fileName;  // image or PDF
    int pageIndex = 0; // 0-based page of a PDF source
    float rotation = 0;
    float opacity = 100;       // percent
    float relativeScale = 100; // percent of the size that fits the page
    int even = 1, odd = 1, start = -1, end = -1;

    bool operator==(const BackgroundTemplate&) const = default;
};

namespace pagedesign {

XmlRoot BackgroundToXml(const BackgroundTemplate& t);
// The file name's extension decides the source type; values out of range are clamped.
BackgroundTemplate BackgroundFromXml(const IPdfEngineXmlElement& root);

} // namespace pagedesign
