/*
 * Derives output names from a source path by splitting its file name at the last dot. The first
 * two functions work on the text alone; CompressOutputPath also looks at the disk to avoid names
 * in use.
 */
#include "document/OutputNames.h"

#include <QFileInfo>

namespace {

constexpr int kMaxNumberedNames = 1000;

} // namespace

QString SourceExtension(const QString& sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz"; ".pdf" gives nothing, as its dot is at 0.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString PageImageBaseName(const QString& sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? name.left(dot) : name;
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("Document") : base;
}

QString CompressOutputPath(const QString& folder, const QString& sourcePath)
{
    QString name = QFileInfo(sourcePath).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Compressed.pdf");
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem =
        dot > 0 ? name.left(dot) + QStringLiteral("_Compressed") : name + QStringLiteral("_Compressed");
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QFileInfo source(sourcePath);
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        // The folder is joined as it stands, so it must end with a separator.
        const QString candidate = folder + stem + (n ? QString::number(n) : QString()) + extension;
        const QFileInfo info(candidate);
        // exists() follows links and is false for a dangling one, so isSymLink() keeps that name
        // from being taken too.
        if (!info.exists() && !info.isSymLink() && info.absoluteFilePath() != source.absoluteFilePath())
            return candidate;
    }
    return {};
}
