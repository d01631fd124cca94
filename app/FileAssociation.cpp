/*
 * Registers the program as the desktop's handler for a file type through the freedesktop files in
 * the user's own directories. It derives a desktop file name from the ProgID and a MIME type from
 * the extension, writes the desktop entry, then edits mimeapps.list to make that entry the default
 * and an added association.
 */
#include "app/FileAssociation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Quoting rules of desktop entries for an Exec argument.
QString QuoteExecArg(const QString& arg)
{
    // Quotes, backquotes, dollar signs and backslashes stay special inside double quotes and get a
    // backslash; a percent sign would start a field code and is doubled. So /opt/a$b/50% becomes
    // "/opt/a\$b/50%%".
    QString quoted;
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DataHome()
{
    // An unset variable and an empty one both select the default directory.
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : env;
}

QString ConfigHome()
{
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : env;
}

bool WriteWhole(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves the old file in place.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

// Sets "mime=desktop;" in a group of mimeapps.list, keeping everything else as it was.
QString SetAssociation(const QString& text, const QString& group, const QString& mime, const QString& desktop,
                       bool prepend)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after a final newline, so that joining and adding one newline does not
    // grow the file on each call.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    qsizetype start = lines.indexOf(header);
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << header << mime + QLatin1Char('=') + desktop + QLatin1Char(';');
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // The group runs to the next line that starts with a bracket, or to the end of the text.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].startsWith(QLatin1Char('[')))
        ++end;
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString key = lines[i].section(QLatin1Char('='), 0, 0).trimmed();
        if (key != mime)
            continue;
        QStringList apps = lines[i].section(QLatin1Char('='), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Removed first so that prepending cannot list it twice: for b.desktop,
        // "a.desktop;b.desktop;" becomes "b.desktop;a.desktop;" with prepend and "b.desktop;"
        // without.
        apps.removeAll(desktop);
        if (prepend)
            apps.prepend(desktop);
        else
            apps = QStringList{desktop};
        lines[i] = mime + QLatin1Char('=') + apps.join(QLatin1Char(';')) + QLatin1Char(';');
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // The group exists but lacks the key; right below the header is certain to be inside it.
    lines.insert(start + 1, mime + QLatin1Char('=') + desktop + QLatin1Char(';'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString DesktopFileNameForProgId(const QString& progId)
{
    // Keeps the part before the first dot: "Abc.Document.1" gives "abc.desktop", as does any other
    // ProgID starting with "Abc.".
    return progId.section(QLatin1Char('.'), 0, 0).toLower() + QStringLiteral(".desktop");
}

BOOL RegisterProgId(const QString& progId, const QString& extension, const QString& programPath)
{
    if (progId.isEmpty() || extension.isEmpty() || !QFileInfo(programPath).isFile())
        return FALSE;
    const QString desktop = DesktopFileNameForProgId(progId);
    // Goes by the name alone, so no file "x.pdf" has to exist. The extension must bring its dot.
    const QString mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension).name();
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=VorelPDF\n"
                       "GenericName=PDF Editor\n"
                       "Comment=View and edit PDF documents\n"
                       "Exec=%1 %F\n"
                       "Icon=%2\n"
                       "Terminal=false\n"
                       "Categories=Office;Viewer;\n"
                       "MimeType=%3;\n")
            .arg(QuoteExecArg(QFileInfo(programPath).absoluteFilePath()), QStringLiteral("vorelpdf"), mime);
    // Written before the list, so mimeapps.list never names an entry that failed to be written.
    if (!WriteWhole(DataHome() + QStringLiteral("/applications/") + desktop, entry.toUtf8()))
        return FALSE;

    const QString listPath = ConfigHome() + QStringLiteral("/mimeapps.list");
    QString list;
    // A missing list leaves the text empty, and SetAssociation then creates both groups.
    if (QFile f(listPath); f.open(QIODevice::ReadOnly))
        list = QString::fromUtf8(f.readAll());
    list = SetAssociation(list, QStringLiteral("Default Applications"), mime, desktop, false);
    list = SetAssociation(list, QStringLiteral("Added Associations"), mime, desktop, true);
    if (!WriteWhole(listPath, list.toUtf8()))
        return FALSE;

    // Lets menus see the new entry at once where the tool exists; the entry works without it.
    if (const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")); !tool.isEmpty())
        QProcess::execute(tool, {DataHome() + QStringLiteral("/applications")});
    // The tool's exit code does not count, since both files are already written.
    return TRUE;
}
