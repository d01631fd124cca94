/*
 * Probes the disk for an unused PDF name and creates nothing; an empty folder string gives an
 * empty name.
 */
#include "document/NewDocumentName.h"

#include <QDir>
#include <QFileInfo>

QString MakeUntitledName(const QString& folder, const QString& baseName)
{
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(baseName + QStringLiteral(".pdf"))))
        return baseName;
    // With Doc.pdf and Doc1.pdf present, n = 2 yields Doc2.pdf.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1%2.pdf").arg(baseName).arg(n);
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}
