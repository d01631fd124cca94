// Writes the header of named resource ids from resources/ids/*.xml:
//
//   vorel_idgen <resources folder> <output header>
//
// Each file lists <command|string|dialog|menu|cursor id="..." name="..."/> and <control dialog="..."
// id="..." name="..."/>. A dialog or menu must have its template (dialogs/<id>.xml, menus/<id>.xml),
// a string its text in strings/*.xml, a cursor its picture or shape in cursors/cursors.xml, and a
// control must be in the template of each dialog it names (one or more dialog ids separated by
// blanks: pages that share a control), so a name never points at nothing. A control the dialog
// makes itself at run time (a list over a placeholder) says runtime="yes": its dialogs must exist,
// its template need not hold it. A name is given once; one id may carry several names (menus reuse command ids, and
// control ids count per dialog). Control ids are written as int, the type the dialog calls take.
// The header is rewritten only when its text changes, so editing a text does not rebuild the
// program.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

struct NamedId {
    QString kind, name, file;
    unsigned id = 0;
    QStringList dialogs;  // a control's dialog templates
    bool runtime = false; // a control made by its dialog's code, not by the template
};

int Fail(const QString& text)
{
    std::fprintf(stderr, "vorel_idgen: %s\n", qPrintable(text));
    return 1;
}

// Ids of the <s> texts in strings/*.xml; an id given two different texts is an error (only one of
// them could ever show).
QSet<unsigned> StringIds(const QDir& resources, QString& error)
{
    QSet<unsigned> ids;
    QMap<unsigned, QString> fileOf, textOf;
    const QDir strings(resources.filePath(QStringLiteral("strings")));
    for (const QString& name : strings.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile file(strings.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("s"))
                continue;
            const unsigned id = xml.attributes().value(QLatin1String("id")).toUInt();
            const QString text = xml.readElementText();
            if (ids.contains(id) && textOf.value(id) != text && error.isEmpty())
                error = QStringLiteral("strings/%1: text %2 is already given another text in strings/%3")
                            .arg(name)
                            .arg(id)
                            .arg(fileOf.value(id));
            ids.insert(id);
            fileOf.insert(id, name);
            textOf.insert(id, text);
        }
    }
    return ids;
}

// Whether cursors/cursors.xml gives the cursor with that id.
bool HasCursor(const QDir& resources, unsigned id)
{
    QFile file(resources.filePath(QStringLiteral("cursors/cursors.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("cursor") &&
            xml.attributes().value(QLatin1String("id")).toUInt() == id)
            return true;
    }
    return false;
}

// Whether the dialog template at `path` holds a control with that id.
bool TemplateHasControl(const QString& path, unsigned id)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("control") &&
            xml.attributes().value(QLatin1String("id")).toUInt() == id)
            return true;
    }
    return false;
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
                   xml.attributes().value(QLatin1String("id")).toUInt(&ok)};
        static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
        if (!ok || id.id == 0 || id.id > 0xFFFF) {
            error = where + QStringLiteral(": the id must be a number from 1 to 65535");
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: vorel_idgen <resources folder> <output header>"));
    const QDir resources(args[1]);
    const QDir idFolder(resources.filePath(QStringLiteral("ids")));

    QList<NamedId> ids;
    QString error;
    for (const QString& name : idFolder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        if (!ReadIds(idFolder.filePath(name), ids, error))
            return Fail(error);
    }

    const QSet<unsigned> strings = StringIds(resources, error);
    if (!error.isEmpty())
        return Fail(error);
    QMap<QString, const NamedId*> byName;
    QMap<unsigned, const NamedId*> stringById;
    for (const NamedId& id : ids) {
        if (id.kind == QLatin1String("string")) {
            if (const NamedId* earlier = stringById.value(id.id))
                return Fail(QStringLiteral("%1: string %2 is already named %3 in %4")
                                .arg(id.file, QString::number(id.id), earlier->name, earlier->file));
            stringById.insert(id.id, &id);
        }
        if (const NamedId* earlier = byName.value(id.name)) {
            return Fail(QStringLiteral("%1: %2 is already named in %3").arg(id.file, id.name, earlier->file));
        }
        byName.insert(id.name, &id);
        const QString n = QString::number(id.id);
        if (id.kind == QLatin1String("dialog") && !QFile::exists(resources.filePath("dialogs/" + n + ".xml")))
            return Fail(QStringLiteral("%1: dialog %2 has no template dialogs/%2.xml").arg(id.file, n));
        if (id.kind == QLatin1String("menu") && !QFile::exists(resources.filePath("menus/" + n + ".xml")))
            return Fail(QStringLiteral("%1: menu %2 has no template menus/%2.xml").arg(id.file, n));
        if (id.kind == QLatin1String("string") && !strings.contains(id.id))
            return Fail(QStringLiteral("%1: string %2 has no text in strings/").arg(id.file, n));
        if (id.kind == QLatin1String("cursor") && !HasCursor(resources, id.id))
            return Fail(QStringLiteral("%1: cursor %2 is not in cursors/cursors.xml").arg(id.file, n));
        for (const QString& dialog : id.dialogs) {
            if (id.runtime) {
                if (!QFile::exists(resources.filePath("dialogs/" + dialog + ".xml")))
                    return Fail(QStringLiteral("%1: dialog %2 of %3 has no template").arg(id.file, dialog, id.name));
                continue;
            }
            if (!TemplateHasControl(resources.filePath("dialogs/" + dialog + ".xml"), id.id))
                return Fail(QStringLiteral("%1: dialog %2 has no control %3 (%4)").arg(id.file, dialog, n, id.name));
        }
    }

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

    QFile current(args[2]);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return 0;
    current.close();
    QDir().mkpath(QFileInfo(args[2]).absolutePath());
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return Fail(args[2] + QStringLiteral(": cannot be written"));
    return 0;
}
