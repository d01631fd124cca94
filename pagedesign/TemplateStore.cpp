/*
 * Maps template names to XML files and moves templates between disk and element trees.
 * TemplateFolder gives the folder that ListTemplates and TemplatePath work in. CheckTemplateName
 * tells whether a typed name can serve as a file name; TemplatePath checks nothing itself, so a
 * typed name has to be checked first. WriteTemplate and ReadTemplate handle whole files, and the
 * range and clamp functions deal with the numbers inside them.
 */
#include "pagedesign/TemplateStore.h"

#include "app/Language.h"
#include "engine/EngineXml.h"
#include "platform/StandardFolders.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace pagedesign {

QString TemplateFolder(const QString& kindFolder)
{
    const QString data = GetAppDataFolder();
    if (data.isEmpty())
        return QString();
    return QDir(data).filePath(QStringLiteral("PageDesign/") + kindFolder);
}

QStringList ListTemplates(const QString& folder)
{
    QStringList names;
    // QDir takes an empty path as the working directory, whose XML files would be listed
    // otherwise.
    if (folder.isEmpty())
        return names;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : files)
        names << f.completeBaseName();
    return names;
}

QString TemplatePath(const QString& folder, const QString& name) { return QDir(folder).filePath(name + ".xml"); }

int CheckTemplateName(const QString& name, QString* cleaned)
{
    QString n = name;
    while (!n.isEmpty() && n.back().isSpace())
        n.chop(1);
    // Set before the checks, so the caller gets the trimmed name even when it is refused; leading
    // blanks stay in it.
    if (cleaned)
        *cleaned = n;
    if (n.size() > kMaxTemplateName)
        return IDS_TOO_LONG_NAME;
    if (n.trimmed().isEmpty() || n.startsWith('.'))
        return IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING;
    for (QChar c : n)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING;
    return 0;
}

bool WriteTemplate(const QString& path, const IPdfEngineXmlElement& root, QString* error)
{
    // Without a buffer Serialize gives the size needed; the second call must return that same size
    // or nothing is written.
    const int size = root.Serialize(nullptr, 0);
    QByteArray bytes(size > 0 ? size : 0, '\0');
    if (size <= 0 || root.Serialize(bytes.data(), size) != size) {
        if (error)
            *error = LoadLangString(IDS_TEMPLATE_NOT_SERIALIZED);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = LoadLangString(IDS_TEMPLATE_FOLDER_NOT_MADE).arg(QFileInfo(path).absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

XmlRoot ReadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTemplateBytes)
        return nullptr;
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes)
        return nullptr;
    return XmlRoot(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
}

float ClampedTemplateValue(float value, float low, float high, float fallback)
{
    // Infinity gives the fallback too, not high. std::clamp requires that low is not above high.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

void WriteTemplateRange(IPdfEngineXmlElement& e, const TemplateRange& range)
{
    e.SetAttributeInt("Even", range.even);
    e.SetAttributeInt("Odd", range.odd);
    e.SetAttributeInt("Start", range.start);
    e.SetAttributeInt("End", range.end);
}

TemplateRange ReadTemplateRange(const IPdfEngineXmlElement& e)
{
    TemplateRange t;
    t.even = e.HasAttribute("Even") ? (e.GetAttributeInt("Even") ? 1 : 0) : 1;
    t.odd = e.HasAttribute("Odd") ? (e.GetAttributeInt("Odd") ? 1 : 0) : 1;
    t.start = e.HasAttribute("Start") ? std::max(-1, e.GetAttributeInt("Start")) : -1;
    t.end = e.HasAttribute("End") ? std::max(-1, e.GetAttributeInt("End")) : -1;
    // Compared only when both ends are set: 5 to 2 becomes 5 to 5, while 5 to -1 stays open.
    if (t.start >= 0 && t.end >= 0 && t.end < t.start)
        t.end = t.start;
    return t;
}

} // namespace pagedesign
