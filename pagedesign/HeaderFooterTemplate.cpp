/*
 * Converts header and footer settings to an XML element and back for the dialog's templates.
 * Writing stores the values as they are. Reading treats the element as possibly incomplete or out
 * of range: it masks, limits or replaces values so that the dialog gets usable ones.
 */
#include "pagedesign/HeaderFooterTemplate.h"

#include "engine/PageDesignSettings.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace pagedesign {

namespace {

// Same order as the template's texts and the dialog's position slots, so one index serves all
// three.
constexpr const char* kTextNames[6] = {"Header_Left", "Header_Center", "Header_Right",
                                       "Footer_Left", "Footer_Center", "Footer_Right"};

// A margin in the template's unit that stays a sane length once converted to points.
float SaneMargin(float value, int unit, float fallback)
{
    // Infinity and NaN are replaced by the fallback here rather than reaching the limit below.
    if (!std::isfinite(value) || value < 0)
        return fallback;
    // The limit is defined in points and converted to the template's unit before comparing. A
    // margin that is too large is cut to it, not replaced by the default.
    return std::min(value, ConvertUnit(kMaxDesignMargin, unit, IDS_UNIT_POINTS));
}

} // namespace

// Attribute names of a template; a name added to the writer and reader below belongs here too.
const std::array<const char*, 21>& HeaderFooterAttributes()
{
    static const std::array<const char*, 21> names = {
        "Font",          "FontSize",     "Color",       "margin_top",       "margin_bottom", "margin_left",
        "margin_right",  "unit",         "Header_Left", "Header_Center",    "Header_Right",  "Footer_Left",
        "Footer_Center", "Footer_Right", "DateFormat",  "PageNumberFormat", "StartPage",     "Even",
        "Odd",           "Start",        "End"};
    return names;
}

XmlRoot HeaderFooterToXml(const HeaderFooterTemplate& t)
{
    XmlRoot root(PDSDK_NewXmlElement(QStringLiteral("HeaderFooter"), QStringLiteral("HeaderFooter")));
    // A null root is handed on as it is, so the caller has to test the result.
    if (!root)
        return root;
    IPdfEngineXmlElement& e = *root;
    e.SetAttribute("Font", t.font);
    e.SetAttributeInt("FontSize", t.fontSize);
    e.SetAttributeInt("Color", t.color);
    e.SetAttributeFloat("margin_top", t.top);
    e.SetAttributeFloat("margin_bottom", t.bottom);
    e.SetAttributeFloat("margin_left", t.left);
    e.SetAttributeFloat("margin_right", t.right);
    e.SetAttributeInt("unit", t.unit);
    for (int i = 0; i < 6; ++i)
        e.SetAttribute(kTextNames[i], t.texts[i]);
    e.SetAttributeInt("DateFormat", t.dateFormat);
    e.SetAttributeInt("PageNumberFormat", t.pageNumberFormat);
    e.SetAttributeInt("StartPage", t.startPage);
    WriteTemplateRange(e, {t.even, t.odd, t.start, t.end});
    return root;
}

HeaderFooterTemplate HeaderFooterFromXml(const IPdfEngineXmlElement& e)
{
    HeaderFooterTemplate t;
    const HeaderFooterTemplate defaults;
    t.font = e.GetAttribute("Font");
    // Without the attribute the default size stays; otherwise 0 becomes 1 and 100 becomes 72.
    if (e.HasAttribute("FontSize"))
        t.fontSize = std::clamp(e.GetAttributeInt("FontSize"), 1, 72);
    t.color = e.GetAttributeInt("Color") & 0xFFFFFF;
    // The unit is read before the margins because their upper limit depends on it.
    t.unit = e.GetAttributeInt("unit");
    if (!IsPageDesignUnit(t.unit))
        t.unit = IDS_LENGTH_INCHES;
    auto margin = [&](const char* name, float fallback) {
        return e.HasAttribute(name) ? SaneMargin(e.GetAttributeFloat(name), t.unit, fallback) : fallback;
    };
    t.top = margin("margin_top", defaults.top);
    t.bottom = margin("margin_bottom", defaults.bottom);
    t.left = margin("margin_left", defaults.left);
    t.right = margin("margin_right", defaults.right);
    for (int i = 0; i < 6; ++i)
        t.texts[i] = e.GetAttribute(kTextNames[i]);
    // Out-of-range numbers move to the nearest end: date format 25 becomes 20, and -3 becomes 0.
    t.dateFormat = std::clamp(e.GetAttributeInt("DateFormat"), 0, 20);
    t.pageNumberFormat = std::clamp(e.GetAttributeInt("PageNumberFormat"), 0, 5);
    t.startPage = std::clamp(e.GetAttributeInt("StartPage"), -1000000, 1000000);
    const TemplateRange range = ReadTemplateRange(e);
    t.even = range.even;
    t.odd = range.odd;
    t.start = range.start;
    t.end = range.end;
    return t;
}

} // namespace pagedesign
