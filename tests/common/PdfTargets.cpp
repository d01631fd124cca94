/*
 * Runs qpdf for a PDF's structure as JSON and turns it into lines of text that can be compared
 * between two files. References between objects are followed through one table, and a destination
 * is reduced to a page index, then to that page's first word or its place. Outline entries come
 * first, then the links page by page, then the form fields. Page labels are read by a separate,
 * shorter run of qpdf. JSON that does not parse gives an empty list.
 */
#include "tests/common/PdfTargets.h"

#include "tests/common/ProcessRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace vtest {

namespace {

// The file's objects keyed by reference text such as "12 0 R", with the trailer under its own key.
struct Objects {
    QJsonObject all;
    QJsonValue Resolve(QJsonValue v) const
    {
        // A reference may lead to another, so the chain is followed, at most 8 steps so that a
        // loop ends. An unknown reference becomes undefined, which also stops it.
        for (int depth = 0; depth < 8 && v.isString() && v.toString().endsWith(" R"); ++depth)
            v = all.value(v.toString());
        return v;
    }
};

// The destination array of a name in the old dictionary or the name tree.
QJsonValue NamedDest(const Objects& o, const QJsonObject& catalog, const QString& name)
{
    const QJsonObject dests = o.Resolve(catalog.value("/Dests")).toObject();
    // Keys of the old dictionary are PDF names and carry a slash; those of the name tree are plain
    // strings.
    if (dests.contains("/" + name))
        return o.Resolve(dests.value("/" + name));
    QList<QJsonValue> todo{o.Resolve(catalog.value("/Names")).toObject().value("/Dests")};
    // The tree is walked level by level; the step limit ends a walk whose kids lead back to a
    // parent.
    for (int steps = 0; !todo.isEmpty() && steps < 10000; ++steps) {
        const QJsonObject node = o.Resolve(todo.takeFirst()).toObject();
        const QJsonArray names = o.Resolve(node.value("/Names")).toArray();
        // Names and destinations alternate in one flat array; a last name without a partner is
        // passed over.
        for (int i = 0; i + 1 < names.size(); i += 2)
            if (o.Resolve(names[i]).toString() == name)
                return o.Resolve(names[i + 1]);
        for (const QJsonValue& kid : o.Resolve(node.value("/Kids")).toArray())
            todo << kid;
    }
    return {};
}

} // namespace

QStringList PdfTargets(const QString& pdf, bool byPlace)
{
    // The lookups below rely on version 1 of the JSON, where references and strings carry no
    // prefix.
    const ProcessResult json = RunTool("qpdf", {"--json=1", "--json-key=pages", "--json-key=objects",
                                                "--json-key=outlines", "--json-key=acroform", pdf});
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    Objects o{root.value("objects").toObject()};
    const QJsonObject catalog = o.Resolve(o.all.value("trailer").toObject().value("/Root")).toObject();
    const QJsonArray pages = root.value("pages").toArray();
    QMap<QString, int> indexOf;
    for (int i = 0; i < pages.size(); ++i)
        indexOf[pages[i].toObject().value("object").toString()] = i;
    // Kept per page, so pdftotext runs at most once for each page reached.
    QMap<int, QString> words;
    auto word = [&](int index) {
        if (index < 0 || index >= pages.size())
            return QStringLiteral("?");
        if (byPlace)
            return "#" + QString::number(index + 1);
        if (!words.contains(index)) {
            const QString page = QString::number(index + 1);
            const QString text = RunTool("pdftotext", {"-f", page, "-l", page, pdf, "-"}).out.simplified();
            words[index] = text.isEmpty() ? "#" + page : text.section(' ', 0, 0);
        }
        return words[index];
    };
    // A destination (array, dictionary with /D, name or string) as the page it reaches.
    auto target = [&](QJsonValue dest) {
        dest = o.Resolve(dest);
        // Names are looked up first, since what they yield may itself be a dictionary with /D.
        if (dest.isString() && !dest.toString().isEmpty())
            dest = NamedDest(o, catalog, dest.toString().startsWith('/') ? dest.toString().mid(1) : dest.toString());
        if (dest.isObject())
            dest = o.Resolve(dest.toObject().value("/D"));
        const QJsonArray array = dest.toArray();
        if (array.isEmpty())
            return QStringLiteral("?");
        if (array[0].isDouble()) // a page number
            return word(array[0].toInt());
        // A reference to no listed page gives -1, which word() shows as "?".
        return word(indexOf.value(array[0].toString(), -1));
    };
    QStringList out;
    QList<QJsonValue> entries;
    for (const QJsonValue& e : root.value("outlines").toArray())
        entries << e;
    while (!entries.isEmpty()) {
        const QJsonObject entry = entries.takeFirst().toObject();
        const QJsonObject item = o.Resolve(entry.value("object")).toObject();
        QJsonValue dest = item.value("/Dest");
        const QJsonObject action = o.Resolve(item.value("/A")).toObject();
        if (dest.isUndefined() && action.value("/S").toString() == "/GoTo")
            dest = action.value("/D");
        out << "outline " + entry.value("title").toString() + " -> " + (dest.isUndefined() ? "-" : target(dest));
        QList<QJsonValue> kids;
        for (const QJsonValue& kid : entry.value("kids").toArray())
            kids << kid;
        // Kids go ahead of the remaining siblings: A with kid A1, then B, is listed as A, A1, B.
        entries = kids + entries;
    }
    for (int i = 0; i < pages.size(); ++i) {
        const QJsonObject page = o.Resolve(pages[i].toObject().value("object")).toObject();
        // Counts from 0 and only the links listed, so one skipped below takes no number.
        int k = 0;
        for (const QJsonValue& a : o.Resolve(page.value("/Annots")).toArray()) {
            const QJsonObject annot = o.Resolve(a).toObject();
            if (annot.value("/Subtype").toString() != "/Link")
                continue;
            QJsonValue dest = annot.value("/Dest");
            const QJsonObject action = o.Resolve(annot.value("/A")).toObject();
            if (dest.isUndefined() && action.value("/S").toString() == "/GoTo")
                dest = action.value("/D");
            if (dest.isUndefined() && !action.isEmpty())
                continue; // a link out of the document
            out << QString("link %1#%2 -> %3").arg(word(i)).arg(k++).arg(dest.isUndefined() ? "-" : target(dest));
        }
    }
    for (const QJsonValue& f : root.value("acroform").toObject().value("fields").toArray()) {
        const QJsonObject field = f.toObject();
        // qpdf counts pages from 1; a missing position becomes -1 and shows "?".
        out << "field " + field.value("fullname").toString() + "=" + field.value("value").toVariant().toString() +
                   " @ " + word(field.value("pageposfrom1").toInt() - 1);
    }
    return out;
}

QStringList QpdfPageLabels(const QString& pdf)
{
    const ProcessResult json = RunTool("qpdf", {"--json=1", "--json-key=pages", pdf});
    QStringList labels;
    for (const QJsonValue& page : QJsonDocument::fromJson(json.out.toUtf8()).object().value("pages").toArray()) {
        const QJsonObject label = page.toObject().value("label").toObject();
        // /P "T-", /S "/D" and /St 1 give "T-D1"; without a style only the prefix remains.
        labels << label.value("/P").toString() + label.value("/S").toString().mid(1) +
                      (label.contains("/S") ? QString::number(label.value("/St").toInt(1)) : QString());
    }
    return labels;
}

} // namespace vtest
