#pragma once
// The template files of the page-design dialogs: one XML file per named template in a folder of
// the user's application data. Writing is atomic (the old file stays until the new one is
// complete); reading refuses files that are too big or do not parse.

#include "engine/EngineHandles.h"
#include "engine/EngineXml.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pagedesign {

// Template files larger than this are not read.
constexpr qint64 kMaxTemplateBytes = 1 << 20;
constexpr int kMaxTemplateName = 100;

// "<application data>/PageDesign/<kindFolder>" ("HeaderFooter", "Watermark" ...); empty when the
// application-data folder cannot be resolved.
QString TemplateFolder(const QString& kindFolder);
// Template names in the folder (file names without ".xml"), in name order.
QStringList ListTemplates(const QString& folder);
QString TemplatePath(const QString& folder, const QString& name);

// Checks a typed name; trailing blanks are trimmed into *cleaned. 0 when it can be used, else the
// id of the message to show: 34060 too long, 34059 characters a file name cannot hold (also a
// leading '.', and an empty name).
int CheckTemplateName(const QString& name, QString* cleaned);

// Writes the element to path (the folder is made); false with a reason when it fails.
bool WriteTemplate(const QString& path, const IPdfEngineXmlElement& root, QString* error);
// The root element of a template file, or null (missing, too big, not XML).
XmlRoot ReadTemplate(const QString& path);

// A number read from a template within low..high; not a number gives the fallback.
float ClampedTemplateValue(float value, float low, float high, float fallback);

// The page range every template ends with: "Even", "Odd", "Start", "End" (0-based, -1 = open).
struct TemplateRange {
    int even = 1, odd = 1, start = -1, end = -1;
};
void WriteTemplateRange(IPdfEngineXmlElement& e, const TemplateRange& range);
// Missing values are the defaults; a last page before the first becomes the first.
TemplateRange ReadTemplateRange(const IPdfEngineXmlElement& e);

} // namespace pagedesign
