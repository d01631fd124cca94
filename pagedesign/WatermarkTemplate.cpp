/*
 * Turns the watermark settings into one flat XML element and back. WatermarkToXml writes only the
 * source attributes that the type uses, then the look, the placement and the page range.
 * WatermarkFromXml reads the same names without relying on the file: missing attributes get
 * defaults, and numbers are clamped or replaced. A new setting needs a line in both functions
 * under one name, or it is lost on the way. The page range goes through the shared
 * WriteTemplateRange and ReadTemplateRange.
 */
#include "pagedesign/WatermarkTemplate.h"

#include "engine/PageDesignSettings.h"

#include <algorithm>
#include <cmath>

namespace pagedesign {

XmlRoot WatermarkToXml(const WatermarkTemplate& t)
{
    XmlRoot root(PDSDK_NewXmlElement(QStringLiteral("Watermark"), QStringLiteral("Watermark")));
    // The caller gets the empty root when no element could be made, so it has to test the result
    // before using it.
    if (!root)
        return root;
    IPdfEngineXmlElement& e = *root;
    e.SetAttributeInt("Type", t.type);
    e.SetAttributeFloat("AbsoluteScale", 0.0f);
    // A text mark carries no file name and an image no page index, so reading such an element back
    // leaves the other source's settings unset.
    if (t.type == 0) {
        e.SetAttribute("Text", t.text);
        if (!t.fontName.isEmpty())
            e.SetAttribute("FontName", t.fontName);
        e.SetAttributeInt("FontSize", t.fontSize);
        e.SetAttributeInt("clrText", t.textColor);
    } else {
        e.SetAttribute("FileName", t.fileName);
        if (t.type == 2)
            e.SetAttributeInt("PageIndex", t.pageIndex);
    }
    e.SetAttributeFloat("RelativeScale", t.relativeScale);
    e.SetAttributeFloat("IsRelativeSacle", 1.0f);
    e.SetAttributeFloat("Opacity", t.opacity);
    e.SetAttributeFloat("Rotation", t.rotation);
    e.SetAttributeInt("OnTop", t.onTop);
    e.SetAttributeInt("OnPrint", t.onPrint);
    e.SetAttributeInt("OnScreen", t.onScreen);
    e.SetAttributeInt("FixedPrint", t.fixedPrint);
    e.SetAttributeInt("Unit", t.unit);
    e.SetAttributeInt("HorizAlign", t.hAlign);
    e.SetAttributeFloat("HorizValue", t.hValue);
    e.SetAttributeInt("VertAlign", t.vAlign);
    e.SetAttributeFloat("VertValue", t.vValue);
    WriteTemplateRange(e, {t.even, t.odd, t.start, t.end});
    return root;
}

WatermarkTemplate WatermarkFromXml(const IPdfEngineXmlElement& e)
{
    WatermarkTemplate t;
    // An untouched template supplies the default font size, so the number stands only in the
    // struct.
    const WatermarkTemplate d;
    t.type = e.GetAttributeInt("Type");
    // Any other number, such as 1 or 7, is read as a text mark.
    if (t.type != 2 && t.type != 3)
        t.type = 0;
    t.text = e.GetAttribute("Text");
    t.fontName = e.GetAttribute("FontName");
    // A missing size gives 48, while a written 0 becomes 1 and 5000 becomes 1000.
    t.fontSize = e.HasAttribute("FontSize") ? std::clamp(e.GetAttributeInt("FontSize"), 1, 1000) : d.fontSize;
    // Keeps the 24 colour bits: 0xFF112233 becomes 0x112233.
    t.textColor = e.GetAttributeInt("clrText") & 0xFFFFFF;
    t.fileName = e.GetAttribute("FileName");
    t.pageIndex = std::max(0, e.GetAttributeInt("PageIndex"));
    t.relativeScale =
        e.HasAttribute("RelativeScale") ? ClampedTemplateValue(e.GetAttributeFloat("RelativeScale"), 1, 500, 100) : 100;
    t.opacity = e.HasAttribute("Opacity") ? ClampedTemplateValue(e.GetAttributeFloat("Opacity"), 0, 100, 100) : 100;
    t.rotation = ClampedTemplateValue(e.GetAttributeFloat("Rotation"), -360, 360, 0);
    t.onTop = e.HasAttribute("OnTop") ? (e.GetAttributeInt("OnTop") ? 1 : 0) : 1;
    // Read as numbers and truncated; a template without them shows the mark everywhere.
    const auto flag = [&e](const char* name, int fallback) {
        if (!e.HasAttribute(name))
            return fallback;
        const float v = e.GetAttributeFloat(name);
        if (!std::isfinite(v))
            return fallback;
        // 0.7 truncates to 0 and counts as off; 1.5 and -2 count as on. Infinity and NaN were sent
        // to the fallback above.
        return std::trunc(v) != 0 ? 1 : 0;
    };
    t.onPrint = flag("OnPrint", 1);
    t.onScreen = flag("OnScreen", 1);
    t.fixedPrint = flag("FixedPrint", 0);
    t.unit = std::clamp(e.GetAttributeInt("Unit"), 0, 5);
    // 1 stands for a missing alignment, which a plain read could not tell from a written 0.
    t.hAlign = e.HasAttribute("HorizAlign") ? std::clamp(e.GetAttributeInt("HorizAlign"), 0, 2) : 1;
    t.vAlign = e.HasAttribute("VertAlign") ? std::clamp(e.GetAttributeInt("VertAlign"), 0, 2) : 1;
    t.hValue = ClampedTemplateValue(e.GetAttributeFloat("HorizValue"), -kMaxDesignMargin, kMaxDesignMargin, 0);
    t.vValue = ClampedTemplateValue(e.GetAttributeFloat("VertValue"), -kMaxDesignMargin, kMaxDesignMargin, 0);
    const TemplateRange range = ReadTemplateRange(e);
    t.even = range.even;
    t.odd = range.odd;
    t.start = range.start;
    t.end = range.end;
    return t;
}

} // namespace pagedesign
