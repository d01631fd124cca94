// Writes the header of named resource ids from resources/ids/*.xml, the numbered copies of the
// resource files that the program and the language files read, and the compact table of the
// numbered string files (strings/builtin.table, platform/StringTable.h) the program reads them from:
//
//   vorel_idgen <resources folder> <output header> [<numbered folder>]
//
// Each ids file lists <command|string|dialog|menu|cursor id="..." name="..."/> and <control
// dialog="IDD_..." id="..." name="..."/>; these files are the only place a number is written. The
// resource files name what they hold: dialogs/<IDD_...>.xml (<dialog name>, <control name>),
// menus/<IDR_...>.xml (<menu name>, <item command>), strings/*.xml (<s name>), accelerators.xml
// (<key command>), cursors/cursors.xml (<cursor name>); an id written there by number is refused.
// A dialog or menu must have its template, a string its text, a cursor its picture or shape, and
// a control must be in the template of each dialog it names (one or more dialog names separated
// by blanks: pages that share a control), so a name never points at nothing. A control the dialog
// makes itself at run time (a list over a placeholder) says runtime="yes": its dialogs must exist,
// its template need not hold it. A name is given once; one id may carry several names (menus reuse
// command ids, and control ids count per dialog). Control ids are written as int, the type the
// dialog calls take. Outputs are rewritten only when their text changes, so editing a text does
// not rebuild the program.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

#include "NamedTree.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cstdio>

namespace {

int Fail(const QString& text)
{
    std::fprintf(stderr, "vorel_idgen: %s\n", qPrintable(text));
    return 1;
}

bool ReadIds(const QString& path, QList<NamedId>& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": cannot be read");
        return false;
    }
    static const QStringList kinds = {QStringLiteral("command"), QStringLiteral("string"),  QStringLiteral("dialog"),
                                      QStringLiteral("menu"),    QStringLiteral("control"), QStringLiteral("cursor")};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() == QLatin1String("ids"))
            continue;
        const QString kind = xml.name().toString();
        const QString where = QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(xml.lineNumber());
        if (!kinds.contains(kind)) {
            error = where + QStringLiteral(": unknown element <%1>").arg(kind);
            return false;
        }
        bool ok = false;
        NamedId id{kind, xml.attributes().value(QLatin1String("name")).toString(), where,
                   xml.attributes().value(QLatin1String("id")).toInt(&ok)};
        static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
        // A label without an id of its own keeps the -1 or 0 its translations are keyed by.
        const int lowest = kind == QLatin1String("control") ? -1 : 1;
        if (!ok || id.id < lowest || id.id > 0xFFFF) {
            error = where + QStringLiteral(": the id must be a number from %1 to 65535").arg(lowest);
            return false;
        }
        if (!identifier.match(id.name).hasMatch()) {
            error = where + QStringLiteral(": \"%1\" is not an upper-case identifier").arg(id.name);
            return false;
        }
        if (kind == QLatin1String("control")) {
            id.dialogs =
                xml.attributes().value(QLatin1String("dialog")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            id.runtime = xml.attributes().value(QLatin1String("runtime")) == QLatin1String("yes");
            if (id.dialogs.isEmpty()) {
                error = where + QStringLiteral(": control %1 names no dialog").arg(id.name);
                return false;
            }
        }
        out.append(id);
    }
    if (xml.hasError()) {
        error = path + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

// Writes `text` to `path` unless the file holds it already (its time then stays as it was).
bool WriteIfChanged(const QString& path, const QByteArray& text)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4)
        return Fail(QStringLiteral("usage: vorel_idgen <resources folder> <output header> [<numbered folder>]"));
    const QDir resources(args[1]);
    const QDir idFolder(resources.filePath(QStringLiteral("ids")));

    QList<NamedId> ids;
    QString error;
    for (const QString& name : idFolder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        if (!ReadIds(idFolder.filePath(name), ids, error))
            return Fail(error);
    }

    QMap<QString, const NamedId*> byName;
    QMap<int, const NamedId*> stringById;
    for (const NamedId& id : ids) {
        if (id.kind == QLatin1String("string")) {
            if (const NamedId* earlier = stringById.value(id.id))
                return Fail(QStringLiteral("%1: string %2 is already named %3 in %4")
                                .arg(id.file, QString::number(id.id), earlier->name, earlier->file));
            stringById.insert(id.id, &id);
        }
        if (const NamedId* earlier = byName.value(id.name))
            return Fail(QStringLiteral("%1: %2 is already named in %3").arg(id.file, id.name, earlier->file));
        byName.insert(id.name, &id);
    }
    for (const NamedId& id : ids) {
        for (const QString& dialog : id.dialogs) {
            const NamedId* named = byName.value(dialog);
            if (!named || named->kind != QLatin1String("dialog"))
                return Fail(QStringLiteral("%1: %2 of %3 is not the name of a dialog").arg(id.file, dialog, id.name));
        }
    }
    QList<NumberedFile> numbered;
    if (!NumberResourceFiles(resources, ids, numbered, error))
        return Fail(error);

    QByteArray text = "#pragma once\n"
                      "// Generated from resources/ids/ by vorel_idgen at build time: add or rename ids there.\n\n";
    QString lastFile;
    for (const NamedId& id : ids) {
        const QString file = id.file.section(QLatin1Char(':'), 0, 0);
        if (file != lastFile) {
            text += "\n// " + file.toUtf8() + "\n";
            lastFile = file;
        }
        const QByteArray type = id.kind == QLatin1String("control") ? "int" : "unsigned";
        text += "constexpr " + type + " " + id.name.toUtf8() + " = " + QByteArray::number(id.id) + ";\n";
    }

    if (!WriteIfChanged(args[2], text))
        return Fail(args[2] + QStringLiteral(": cannot be written"));
    if (args.size() == 4) {
        const QDir folder(args[3]);
        // The program reads its strings from one compact table made of the numbered string files
        // (in name order, as they sort); the files themselves feed the English language file.
        QList<const NumberedFile*> stringFiles;
        for (const NumberedFile& file : numbered) {
            if (!WriteIfChanged(folder.filePath(file.path), file.text))
                return Fail(folder.filePath(file.path) + QStringLiteral(": cannot be written"));
            if (file.path.startsWith(QLatin1String("strings/")) && file.path.endsWith(QLatin1String(".xml")))
                stringFiles.append(&file);
        }
        std::sort(stringFiles.begin(), stringFiles.end(),
                  [](const NumberedFile* a, const NumberedFile* b) { return a->path < b->path; });
        StringTableMap strings;
        for (const NumberedFile* file : stringFiles) {
            if (!ReadStringsXml(file->text, strings, &error))
                return Fail(file->path + QStringLiteral(": ") + error);
        }
        const QString table = folder.filePath(QStringLiteral("strings/builtin.table"));
        if (!WriteIfChanged(table, WriteStringTable(strings)))
            return Fail(table + QStringLiteral(": cannot be written"));
    }
    return 0;
}
