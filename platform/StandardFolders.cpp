/*
 * Resolves per-user folders through Qt, creating the program's own data and cache subfolders on
 * each call, so a caller gets an existing folder or an empty string.
 */
#include "platform/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

QString GetAppDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Going on with an empty base would name "/VorelPDF" at the file system's root.
    if (base.isEmpty())
        return {};
    const QString dir = base + QStringLiteral("/VorelPDF");
    return QDir().mkpath(dir) ? dir : QString();
}

QString GetDocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

QString GetCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return {};
    const QString dir = base + QStringLiteral("/VorelPDF");
    return QDir().mkpath(dir) ? dir : QString();
}
