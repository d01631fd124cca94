/*
 * Turns Bates settings into one XML element and back. Both directions find the position flags by
 * index in the list from BatesAttributes, so that list's order is part of the code's logic. The
 * token texts are written from the prefix, start text and suffix but are not read back; on
 * reading, the flags alone decide the positions. Reading limits sizes, opacity and margins, and
 * settles the unit before the margins that depend on it.
 */
#include "pagedesign/BatesTemplate.h"

#include "engine/PageDesignSettings.h"
#include "pagedesign/BatesToken.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace pagedesign {

namespace {

// Indexes of "HeaderLeft" and "Header_Left" in BatesAttributes, each the first of six names in
// slot order. A name inserted ahead of them shifts both.
constexpr int kFlagNames = 12, kTokenNames = 18;

float SaneMargin(const IPdfEngineXmlElement& e, const char* name, int unit)
{
    const float value = e.GetAttributeFloat(name);
    // The finite test is needed besides the sign test, because NaN < 0 is false and NaN would
    // otherwise get through.
    if (!e.HasAttribute(name) || !std::isfinite(value) || value < 0)
        return 0;
    // The value is in the template's unit, so the limit is brought into that unit before the two
    // are compared.
    return std::min(value, ConvertUnit(kMaxDesignMargin, unit, IDS_UNIT_POINTS));
}

} // namespace

const std::array<const char*, 29>& BatesAttributes()
{
    static const std::array<const char*, 29> names = {
        "Font",        "FontSize",      "Color",        "Opacity",      "Prefix",      "Suffix",        "StartAt",
        "margin_top",  "margin_bottom", "margin_left",  "margin_right", "unit",        "HeaderLeft",    "HeaderCenter",
        "HeaderRight", "FooterLeft",    "FooterCenter", "FooterRight",  "Header_Left", "Header_Center", "Header_Right",
        "Footer_Left", "Footer_Center", "Footer_Right", "StartPage",    "Even",        "Odd",           "Start",
        "End"};
    return names;
}

XmlRoot BatesToXml(const BatesTemplate& t)
{
    XmlRoot root(PDSDK_NewXmlElement(QStringLiteral("BatesNumber"), QStringLiteral("BatesNumber")));
    // A failed creation goes back as an empty root, which the caller has to test.
    if (!root)
        return root;
    IPdfEngineXmlElement& e = *root;
    const auto& names = BatesAttributes();
    if (!t.font.isEmpty())
        e.SetAttribute("Font", t.font);
    e.SetAttributeInt("FontSize", t.fontSize);
    e.SetAttributeInt("Color", t.color);
    e.SetAttributeInt("Opacity", t.opacity);
    e.SetAttribute("Prefix", t.prefix);
    e.SetAttribute("Suffix", t.suffix);
    e.SetAttribute("StartAt", t.startAt);
    e.SetAttributeFloat("margin_top", t.top);
    e.SetAttributeFloat("margin_bottom", t.bottom);
    e.SetAttributeFloat("margin_left", t.left);
    e.SetAttributeFloat("margin_right", t.right);
    e.SetAttributeInt("unit", t.unit);
    for (int i = 0; i < 6; ++i)
        e.SetAttributeInt(names[size_t(kFlagNames + i)], t.positions[size_t(i)] ? 1 : 0);
    // All positions that are on share this one token; the others get no token attribute, only a 0
    // flag.
    const QString token = MakeBatesToken(t.prefix, t.startAt, t.suffix);
    for (int i = 0; i < 6; ++i)
        if (t.positions[size_t(i)])
            e.SetAttribute(names[size_t(kTokenNames + i)], token);
    e.SetAttributeInt("StartPage", 0);
    WriteTemplateRange(e, {t.even, t.odd, t.start, t.end});
    return root;
}

BatesTemplate BatesFromXml(const IPdfEngineXmlElement& e)
{
    BatesTemplate t;
    const auto& names = BatesAttributes();
    t.font = e.GetAttribute("Font");
    // Without the attribute the default of 16 stays; a stored 0 becomes 1 and 100 becomes 72.
    if (e.HasAttribute("FontSize"))
        t.fontSize = std::clamp(e.GetAttributeInt("FontSize"), 1, 72);
    // Keeps the 24 colour bits, so -1 turns into 0xFFFFFF.
    t.color = e.GetAttributeInt("Color") & 0xFFFFFF;
    if (e.HasAttribute("Opacity"))
        t.opacity = std::clamp(e.GetAttributeInt("Opacity"), 0, 100);
    t.prefix = e.GetAttribute("Prefix");
    t.suffix = e.GetAttribute("Suffix");
    if (e.HasAttribute("StartAt"))
        t.startAt = e.GetAttribute("StartAt");
    // An unknown unit falls back to inches here, before SaneMargin uses the unit to convert its
    // limit.
    t.unit = e.GetAttributeInt("unit");
    if (!IsPageDesignUnit(t.unit))
        t.unit = IDS_LENGTH_INCHES;
    t.top = SaneMargin(e, "margin_top", t.unit);
    t.bottom = SaneMargin(e, "margin_bottom", t.unit);
    t.left = SaneMargin(e, "margin_left", t.unit);
    t.right = SaneMargin(e, "margin_right", t.unit);
    for (int i = 0; i < 6; ++i)
        t.positions[size_t(i)] = e.GetAttributeInt(names[size_t(kFlagNames + i)]) ? 1 : 0;
    const TemplateRange range = ReadTemplateRange(e);
    t.even = range.even;
    t.odd = range.odd;
    t.start = range.start;
    t.end = range.end;
    return t;
}

} // namespace pagedesign
