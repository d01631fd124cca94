/*
 * Writes background settings to a template element and reads them back, where 1 is a colour, 2 a
 * PDF page and 3 an image; reading limits angle, opacity and scale to what the dialog can show.
 */
#include "pagedesign/BackgroundTemplate.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pagedesign {

XmlRoot BackgroundToXml(const BackgroundTemplate& t)
{
    XmlRoot root(PDSDK_NewXmlElement(QStringLiteral("Background"), QStringLiteral("Background")));
    // Without an element the empty root goes back, so the caller has to test it.
    if (!root)
        return root;
    IPdfEngineXmlElement& e = *root;
    e.SetAttributeInt("Type", t.type);
    if (t.type == 1) {
        e.SetAttributeInt("BG_Color", t.color);
    } else {
        e.SetAttribute("FileName", t.fileName);
        if (t.type == 2)
            e.SetAttributeInt("PageIndex", t.pageIndex);
    }
    e.SetAttributeFloat("Rotation", t.rotation);
    e.SetAttributeFloat("Opacity", t.opacity);
    e.SetAttributeFloat("RelativeScale", t.relativeScale);
    e.SetAttributeFloat("IsRelativeSacle", 0.0f);
    WriteTemplateRange(e, {t.even, t.odd, t.start, t.end});
    return root;
}

BackgroundTemplate BackgroundFromXml(const IPdfEngineXmlElement& e)
{
    BackgroundTemplate t;
    t.fileName = e.GetAttribute("FileName");
    // The source type is worked out from the other attributes and "Type" is not read. A file name
    // wins over a colour: "a.PDF" gives 2, "a.png" gives 3.
    if (!t.fileName.isEmpty())
        t.type = QFileInfo(t.fileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? 2 : 3;
    else if (e.HasAttribute("BG_Color"))
        t.type = 1;
    if (t.type == 1)
        t.color = e.GetAttributeInt("BG_Color") & 0xFFFFFF;
    if (t.type == 2)
        t.pageIndex = std::clamp(e.GetAttributeInt("PageIndex"), 0, 1 << 24);
    t.rotation = ClampedTemplateValue(e.GetAttributeFloat("Rotation"), -360, 360, 0);
    t.opacity = e.HasAttribute("Opacity") ? ClampedTemplateValue(e.GetAttributeFloat("Opacity"), 0, 100, 100) : 100;
    // The sign is dropped before clamping, so -150 is read as 150; a missing attribute means 100.
    t.relativeScale = e.HasAttribute("RelativeScale")
                          ? ClampedTemplateValue(std::fabs(e.GetAttributeFloat("RelativeScale")), 1, 500, 100)
                          : 100;
    const TemplateRange range = ReadTemplateRange(e);
    t.even = range.even;
    t.odd = range.odd;
    t.start = range.start;
    t.end = range.end;
    return t;
}

} // namespace pagedesign
