#pragma once
// The header and footer template: 21 attributes of one "HeaderFooter" element, in this order.
// Margins are stored in the template's unit, as the boxes show them.

#include "engine/EngineXml.h"
#include "pagedesign/PageDesignUnits.h"
#include "pagedesign/TemplateStore.h"
#include "resources/ResourceIds.h"

#include <array>

struct HeaderFooterTemplate {
    QString font; // empty: no font chosen
    int fontSize = 16;
    int color = 0; // COLORREF
    float top = 0.5f, bottom = 0.5f, left = 1.0f, right = 1.0f;
    int unit = IDS_LENGTH_INCHES;
    std::array<QString, 6> texts; // header left, centre, right; footer left, centre, right
    int dateFormat = 0;
    int pageNumberFormat = 0;
    int startPage = 0;
    int even = 1, odd = 1;
    int start = -1, end = -1;

    bool operator==(const HeaderFooterTemplate&) const = default;
};

namespace pagedesign {

// The attribute names in write order.
const std::array<const char*, 21>& HeaderFooterAttributes();
XmlRoot HeaderFooterToXml(const HeaderFooterTemplate& t);
// Reads a template element; values that cannot be right (not a number, out of range, an unknown
// unit) become the defaults or are clamped.
HeaderFooterTemplate HeaderFooterFromXml(const IPdfEngineXmlElement& root);

} // namespace pagedesign
