#pragma once
// The Bates numbering template: one "BatesNumber" element whose attributes hold the settings, in
// this order. The start text is kept as typed, so that its zeros give the digit count again.

#include "engine/EngineXml.h"
#include "pagedesign/PageDesignUnits.h"
#include "pagedesign/TemplateStore.h"
#include "resources/ResourceIds.h"

#include <array>

struct BatesTemplate {
    QString font; // empty: no font chosen
    int fontSize = 16;
    int color = 0;     // COLORREF
    int opacity = 100; // percent
    QString prefix, suffix;
    QString startAt = QStringLiteral("0001");
    float top = 0, bottom = 0, left = 0, right = 0;
    int unit = IDS_LENGTH_INCHES;
    std::array<int, 6> positions = {1, 0, 0, 0, 0, 0}; // header left, centre, right; footer ...
    int even = 1, odd = 1, start = -1, end = -1;

    bool operator==(const BatesTemplate&) const = default;
};

namespace pagedesign {

// The attribute names in write order (the six token texts only for positions that are on).
const std::array<const char*, 29>& BatesAttributes();
XmlRoot BatesToXml(const BatesTemplate& t);
// Values that cannot be right become the defaults or are clamped.
BatesTemplate BatesFromXml(const IPdfEngineXmlElement& root);

} // namespace pagedesign
