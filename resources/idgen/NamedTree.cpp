/*
 * Turns the resource files written with names into numbered copies and checks that names and
 * resources match. NumberResourceFiles takes the files one by one: the XML must be well formed,
 * string files must not contradict each other, and Numberer then swaps names for numbers. One
 * Numberer serves the whole run, because it gathers the names used and the control numbers of each
 * dialog. NothingNamedIsMissing reads those sets at the end, once they are complete. Work stops at
 * the first failure, with its place in the error string.
 */
#include "NamedTree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Names a template may use without an entry in ids/: the buttons the platform itself defines.
const QMap<QString, int> kStandardControls = {{QStringLiteral("IDOK"), 1}, {QStringLiteral("IDCANCEL"), 2}};

struct IdAttribute {
    const char* attribute; // the attribute that names the id
    QStringList kinds;     // what it may name
    // When false, an element without the attribute is left as it is; when true, that is an error.
    bool required;
};

// The elements that carry an id, what names it and what it may name.
const QMap<QString, IdAttribute>& IdElements()
{
    static const QMap<QString, IdAttribute> elements = {
        {QStringLiteral("dialog"), {"name", {QStringLiteral("dialog")}, true}},
        {QStringLiteral("control"), {"name", {QStringLiteral("control")}, true}},
        {QStringLiteral("menu"), {"name", {QStringLiteral("menu")}, true}},
        {QStringLiteral("item"), {"command", {QStringLiteral("command"), QStringLiteral("menu")}, true}},
        {QStringLiteral("popup"), {"command", {QStringLiteral("command"), QStringLiteral("menu")}, false}},
        {QStringLiteral("key"), {"command", {QStringLiteral("command"), QStringLiteral("menu")}, true}},
        {QStringLiteral("s"), {"name", {QStringLiteral("string")}, true}},
        {QStringLiteral("cursor"), {"name", {QStringLiteral("cursor")}, true}},
    };
    return elements;
}

// Rewrites names to numbers in the text itself, so the rest of a file keeps its layout. Its sets
// grow with each Number call. It keeps pointers into the list given to the constructor, so that
// list must outlive it and must not change meanwhile.
class Numberer {
public:
    explicit Numberer(const QList<NamedId>& ids)
    {
        for (const NamedId& id : ids)
            m_byName.insert(id.name, &id);
    }

    // Replaces each name with its number in `text` (the file `rel`, its template name `stem`).
    bool Number(const QString& rel, const QString& stem, QByteArray& text, QString& error)
    {
        // Matches opening and self-closing tags; a closing tag does not match and is copied
        // through. A quoted value may itself contain ">", since it runs up to the closing quote.
        static const QRegularExpression tag(QStringLiteral(R"re(<([A-Za-z]+)((?:\s+[A-Za-z]+="[^"]*")*)\s*/?>)re"));
        static const QRegularExpression attribute(QStringLiteral(R"re(([A-Za-z]+)="([^"]*)")re"));
        const QString source = QString::fromUtf8(text);
        QString out;
        qsizetype done = 0;
        for (auto tags = tag.globalMatch(source); tags.hasNext();) {
            const auto t = tags.next();
            const auto element = IdElements().constFind(t.captured(1));
            if (element == IdElements().constEnd())
                continue;
            const QString where = QStringLiteral("%1:%2").arg(rel).arg(source.left(t.capturedStart()).count(u'\n') + 1);
            QString value;
            qsizetype valueStart = -1, attributeStart = -1;
            for (auto a = attribute.globalMatch(t.captured(2)); a.hasNext();) {
                const auto m = a.next();
                // Refused even where the name is optional, so a popup cannot carry a bare number
                // either.
                if (m.captured(1) == QLatin1String("id")) {
                    error = where + QStringLiteral(": <%1> is given the number %2: write the %3 from resources/ids/")
                                        .arg(t.captured(1), m.captured(2), QLatin1String(element->attribute));
                    return false;
                }
                if (m.captured(1) == QLatin1String(element->attribute)) {
                    value = m.captured(2);
                    // The inner match counts from the start of the attribute text, so the start of
                    // that text is added to get positions in the whole source.
                    attributeStart = t.capturedStart(2) + m.capturedStart(1);
                    valueStart = t.capturedStart(2) + m.capturedStart(2);
                }
            }
            if (attributeStart < 0) {
                if (!element->required)
                    continue;
                error =
                    where + QStringLiteral(": <%1> has no %2").arg(t.captured(1), QLatin1String(element->attribute));
                return false;
            }
            int number = 0;
            if (!Resolve(t.captured(1), value, *element, stem, number, error)) {
                error = where + QStringLiteral(": ") + error;
                return false;
            }
            // Replaces from the attribute's first letter through its closing quote, hence the + 1.
            // In <s name="IDS_A"> the attribute starts at 3 and the value at 9, so done becomes 9
            // + 5 + 1 = 15, the ">"; with number 7 the result is <s id="7">.
            out += source.mid(done, attributeStart - done) + QStringLiteral("id=\"%1\"").arg(number);
            done = valueStart + value.size() + 1;
        }
        // The rest after the last replacement follows unchanged. `text` is assigned only here, so
        // a failed call leaves it as it was.
        text = (out + source.mid(done)).toUtf8();
        return true;
    }

    // Numbers each dialog's template holds, for the check that named controls are there.
    const QMap<QString, QSet<int>>& TemplateControls() const { return m_templateControls; }
    const QSet<QString>& UsedNames() const { return m_used; }

private:
    bool Resolve(const QString& element, const QString& name, const IdAttribute& what, const QString& stem, int& number,
                 QString& error)
    {
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        if (digits.match(name).hasMatch()) {
            error = QStringLiteral("<%1 %2=\"%3\"> is a number: write its name from resources/ids/")
                        .arg(element, QLatin1String(what.attribute), name);
            return false;
        }
        // Standard buttons come before the lookup because they need no entry in ids/. They count
        // as controls of the template but not as used names.
        if (element == QLatin1String("control") && kStandardControls.contains(name)) {
            number = kStandardControls.value(name);
            m_templateControls[stem].insert(number);
            return true;
        }
        const NamedId* id = m_byName.value(name);
        if (!id || !what.kinds.contains(id->kind)) {
            error = QStringLiteral("%1 is not named as a %2 in resources/ids/")
                        .arg(name, what.kinds.join(QLatin1String(" or ")));
            return false;
        }
        // Ties a template to its file: the output file is numbered from the file name, so a
        // differing name inside would give a file and a content with different numbers.
        if ((element == QLatin1String("dialog") || element == QLatin1String("menu")) && name != stem) {
            error = QStringLiteral("the template of %1 is in the file of %2").arg(name, stem);
            return false;
        }
        if (element == QLatin1String("control")) {
            // A runtime control is made by the dialog itself, so a template must not hold it too;
            // other controls must list this dialog in their entry.
            if (id->runtime || !id->dialogs.contains(stem)) {
                error = QStringLiteral("%1 is not named as a control of %2").arg(name, stem);
                return false;
            }
            // Kept per dialog, because the same control number may mean different controls in
            // different dialogs.
            m_templateControls[stem].insert(id->id);
        }
        m_used.insert(name);
        number = id->id;
        return true;
    }

    QMap<QString, const NamedId*> m_byName;
    QMap<QString, QSet<int>> m_templateControls;
    QSet<QString> m_used;
};

// Reads to the end because the reader reports an error only when it gets there. Number works on
// plain text matches and would not notice broken XML, so this has to pass first.
bool WellFormed(const QString& rel, const QByteArray& text, QString& error)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        error = QStringLiteral("%1:%2: %3").arg(rel).arg(xml.lineNumber()).arg(xml.errorString());
    return !xml.hasError();
}

// A name given two different texts (only one of them could ever show).
bool TextsAgree(const QString& rel, const QByteArray& text, QMap<QString, QString>& textOf, QString& error)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("s"))
            continue;
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        const QString value = xml.readElementText();
        // The same text given twice is accepted. `textOf` is shared by the string files of a run,
        // so a clash between two files is found as well.
        if (textOf.contains(name) && textOf.value(name) != value) {
            error = QStringLiteral("%1: text %2 is already given another text").arg(rel, name);
            return false;
        }
        textOf.insert(name, value);
    }
    return true;
}

// Paths relative to the resources folder, in name order, so that output and error order do not
// depend on the file system.
QStringList Files(const QDir& resources, const QString& folder)
{
    QStringList out;
    const QDir dir(resources.filePath(folder));
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        out << folder + QLatin1Char('/') + name;
    return out;
}

// Whether every name of ids/ has what it names: a template, a text, a picture, its controls.
bool NothingNamedIsMissing(const QList<NamedId>& ids, const Numberer& numberer, const QSet<QString>& templates,
                           QString& error)
{
    for (const NamedId& id : ids) {
        // Returns false itself, so each check below can report and leave in one statement.
        const auto missing = [&](const QString& what) {
            error = QStringLiteral("%1: %2 %3 (%4)").arg(id.file, id.kind, id.name, what);
            return false;
        };
        if ((id.kind == QLatin1String("dialog") || id.kind == QLatin1String("menu")) && !templates.contains(id.name))
            return missing(QStringLiteral("has no template %1s/%2.xml").arg(id.kind, id.name));
        if (id.kind == QLatin1String("string") && !numberer.UsedNames().contains(id.name))
            return missing(QStringLiteral("has no text in strings/"));
        if (id.kind == QLatin1String("cursor") && !numberer.UsedNames().contains(id.name))
            return missing(QStringLiteral("is not in cursors/cursors.xml"));
        // Filled for controls only. A runtime control still needs its dialogs to have templates,
        // but is not looked for in them.
        for (const QString& dialog : id.dialogs) {
            if (!templates.contains(dialog))
                return missing(QStringLiteral("its dialog %1 has no template").arg(dialog));
            // Compared by number, not by name: several labels with id -1 are all satisfied by one
            // -1 in the template.
            if (!id.runtime && !numberer.TemplateControls().value(dialog).contains(int(id.id)))
                return missing(QStringLiteral("dialog %1 has no control %2").arg(dialog).arg(id.id));
        }
    }
    return true;
}

} // namespace

// Appends to `out` file by file, so after a failure it may hold part of the result; use it only
// when this returns true. Names in `ids` are expected to be unique, which the caller checks
// beforehand.
bool NumberResourceFiles(const QDir& resources, const QList<NamedId>& ids, QList<NumberedFile>& out, QString& error)
{
    QMap<QString, int> numberOf;
    for (const NamedId& id : ids)
        numberOf.insert(id.name, id.id);
    Numberer numberer(ids);
    QSet<QString> templates;
    QMap<QString, QString> textOf;
    QStringList files = Files(resources, QStringLiteral("dialogs")) + Files(resources, QStringLiteral("menus")) +
                        Files(resources, QStringLiteral("strings"));
    // These two are listed by name and must exist, whereas a folder without XML files simply adds
    // nothing.
    files << QStringLiteral("accelerators.xml") << QStringLiteral("cursors/cursors.xml");
    for (const QString& rel : files) {
        QFile file(resources.filePath(rel));
        if (!file.open(QIODevice::ReadOnly)) {
            error = rel + QStringLiteral(": cannot be read");
            return false;
        }
        QByteArray text = file.readAll();
        const QString folder = rel.section(QLatin1Char('/'), 0, 0);
        const bool isTemplate = folder == QLatin1String("dialogs") || folder == QLatin1String("menus");
        const QString stem = QFileInfo(rel).completeBaseName();
        // Checked before the number is looked up below, where an unknown name would quietly give
        // 0.
        if (isTemplate && !numberOf.contains(stem)) {
            error = rel + QStringLiteral(": the file is not named after a name of resources/ids/");
            return false;
        }
        // The order matters: TextsAgree looks strings up by their name attribute, which Number
        // replaces with an id.
        if (!WellFormed(rel, text, error) ||
            (folder == QLatin1String("strings") && !TextsAgree(rel, text, textOf, error)) ||
            !numberer.Number(rel, stem, text, error))
            return false;
        // Only templates are renamed: dialogs/IDD_A.xml with number 101 becomes dialogs/101.xml,
        // while string files, accelerators and cursors keep their paths.
        QString numbered = rel;
        if (isTemplate) {
            templates.insert(stem);
            numbered = folder + QStringLiteral("/%1.xml").arg(numberOf.value(stem));
        }
        out.append({numbered, text});
    }
    return NothingNamedIsMissing(ids, numberer, templates, error);
}
