// Build step: writes the English language file from the program's own texts (strings, dialogs,
// menus under resources/), enciphered with RC4 under the given key; or enciphers a translated
// language file kept in plain text (resources/lang/), after checking that it is well-formed XML.
//   vorel_langgen <resources dir> <output file> <key>
//   vorel_langgen --encipher <plain language file> <output file> <key>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// The language file's escapes: TAB and line feed as "\t" and "\n".
QString Escape(QString text)
{
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

// Works in place, and a second run with the same key restores the data. The key must not be empty,
// because its length is the divisor in the key index; main turns an empty key away on both of its
// paths.
void Rc4(QByteArray& data, const QByteArray& key)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    // The key is repeated to cover all 256 steps: with a 5-byte key, step 7 uses byte 7 % 5 = 2.
    // Entries are only swapped, so s keeps each value from 0 to 255 exactly once.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int i = 0, j = 0;
    for (char& c : data) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // The sum wraps to a byte before it is used as an index: 200 + 100 = 300, and 300 & 0xFF =
        // 44, so s[44] is mixed in. The swap has to come first, since the entry looked up may be
        // one of the two just exchanged.
        c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// Sorted by name, so the output does not depend on how the disk lists the files. The order is that
// of text: 1001.xml comes before 555.xml. A missing folder gives an empty list.
QStringList XmlFiles(const QString& dir)
{
    QStringList out;
    for (const QString& f : QDir(dir).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        out << QDir(dir).filePath(f);
    return out;
}

bool Fail(const QString& file, const QXmlStreamReader& r)
{
    std::fprintf(stderr, "%s:%lld: %s\n", qPrintable(file), static_cast<long long>(r.lineNumber()),
                 qPrintable(r.errorString()));
    return false;
}

// section -> (id -> text)
using Strings = QMap<QString, QMap<uint, QString>>;

// Adds to `out` without clearing it, so main gathers all string files in one map. When a section
// and id occur twice, the text read last wins, which makes the file order matter.
bool ReadStrings(const QString& file, Strings& out)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    // Texts go to this section until a strings element names another; one without the attribute
    // leaves the current section as it is.
    QString section = QStringLiteral("VorelPDF");
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("strings") &&
            r.attributes().hasAttribute(QLatin1String("section")))
            section = r.attributes().value(QLatin1String("section")).toString();
        else if (r.isStartElement() && r.name() == QLatin1String("s")) {
            const uint id = r.attributes().value(QLatin1String("id")).toUInt();
            out[section][id] = r.readElementText();
        }
    }
    return r.hasError() ? Fail(file, r) : true;
}

// Reads the file as a flat run of start tags, so controls are found however deeply they are
// nested. Controls without a text are left out.
bool WriteDialog(const QString& file, QXmlStreamWriter& w)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    bool inDialog = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("dialog")) {
            w.writeStartElement(QStringLiteral("dialog"));
            w.writeAttribute(QStringLiteral("id"), a.value(QLatin1String("id")).toString());
            if (!a.value(QLatin1String("text")).isEmpty())
                w.writeAttribute(QStringLiteral("text"), Escape(a.value(QLatin1String("text")).toString()));
            // The output element stays open so that the controls that follow land inside it. The
            // flag makes the code after the loop close it, and keeps out a control met before any
            // dialog.
            inDialog = true;
        } else if (r.name() == QLatin1String("control") && inDialog && !a.value(QLatin1String("text")).isEmpty()) {
            w.writeEmptyElement(QStringLiteral("control"));
            w.writeAttribute(QStringLiteral("id"), a.value(QLatin1String("id")).toString());
            w.writeAttribute(QStringLiteral("text"), Escape(a.value(QLatin1String("text")).toString()));
        }
    }
    if (inDialog)
        w.writeEndElement();
    return r.hasError() ? Fail(file, r) : true;
}

// Menu items keyed as the lookup expects: commands by id; pop-ups by their text (TAB as "\t")
// in the main menus 128 and 129, elsewhere by the position path "|0|2".
bool WriteMenuItems(QXmlStreamReader& r, QXmlStreamWriter& w, const QString& menuId, const QString& parentKey)
{
    // Counts every child, plain items and unknown elements included, so a pop-up's number is its
    // place in the whole menu. Outside 128 and 129, a pop-up that is the third child gets "|2",
    // and one that comes first inside it gets "|2|0".
    int pos = 0;
    // Stops at the parent's closing tag, so each recursive call takes just its own children. This
    // works only because each branch below reads its element to the end.
    while (r.readNextStartElement()) {
        const auto a = r.attributes();
        if (r.name() == QLatin1String("item")) {
            w.writeEmptyElement(QStringLiteral("item"));
            w.writeAttribute(QStringLiteral("id"), a.value(QLatin1String("id")).toString());
            w.writeAttribute(QStringLiteral("text"), Escape(a.value(QLatin1String("text")).toString()));
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("popup")) {
            const QString text = a.value(QLatin1String("text")).toString();
            QString key = menuId == QLatin1String("128") || menuId == QLatin1String("129")
                              ? QString(text).replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                              : parentKey + QLatin1Char('|') + QString::number(pos);
            w.writeStartElement(QStringLiteral("popup"));
            w.writeAttribute(QStringLiteral("id"), key);
            w.writeAttribute(QStringLiteral("text"), Escape(text));
            if (!WriteMenuItems(r, w, menuId, key))
                return false;
            w.writeEndElement();
        } else {
            r.skipCurrentElement();
        }
        ++pos;
    }
    return !r.hasError();
}

bool WriteMenu(const QString& file, QXmlStreamWriter& w)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    if (!r.readNextStartElement() || r.name() != QLatin1String("menu"))
        return Fail(file, r);
    const QString id = r.attributes().value(QLatin1String("id")).toString();
    w.writeStartElement(QStringLiteral("menu"));
    w.writeAttribute(QStringLiteral("id"), id);
    const bool ok = WriteMenuItems(r, w, id, QString());
    w.writeEndElement();
    return ok ? true : Fail(file, r);
}

} // namespace

// Takes the XML by value because the cipher overwrites it. QSaveFile puts the new file in place
// only on commit, so a failed write leaves an earlier output file as it was.
bool WriteEnciphered(QByteArray xml, const QByteArray& key, const QString& path)
{
    Rc4(xml, key);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A translated file ships only when it parses: the program would otherwise fall back to English
// for every text without a word.
int EncipherPlainFile(const QString& plain, const QString& output, const QByteArray& key)
{
    QFile in(plain);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(plain));
        return 1;
    }
    const QByteArray xml = in.readAll();
    // The loop only drives the parser through the text, and an error ends it too. The bytes
    // enciphered afterwards are those read from the file, not a rewritten copy, so the
    // translation's layout and encoding stay unchanged.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    if (r.hasError()) {
        Fail(plain, r);
        return 1;
    }
    return WriteEnciphered(xml, key, output) ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An empty key does not match here and ends in the usage message. Exit code 2 stands for wrong
    // arguments, 1 for a failed read, parse or write.
    if (args.size() == 5 && args[1] == QLatin1String("--encipher") && !args[4].isEmpty())
        return EncipherPlainFile(args[2], args[3], args[4].toUtf8());
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: vorel_langgen <resources dir> <output file> <key>\n"
                             "       vorel_langgen --encipher <plain language file> <output file> <key>\n");
        return 2;
    }
    const QString res = args[1];
    const QByteArray key = args[3].toUtf8();
    if (key.isEmpty())
        return 2;

    Strings strings;
    for (const QString& f : XmlFiles(res + QStringLiteral("/strings")))
        if (!ReadStrings(f, strings))
            return 1;

    // The document is built in memory, so a fault in a later dialog or menu file ends the run
    // before the output file is touched.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Language"));
    w.writeAttribute(QStringLiteral("code"), QStringLiteral("en_us"));
    QStringList sections = strings.keys();
    // Dialogs and menus are written inside this section, so it must be in the list even when no
    // string belongs to it; the lookup in the loop then creates an empty table.
    if (!sections.contains(QStringLiteral("VorelPDF")))
        sections.prepend(QStringLiteral("VorelPDF"));
    for (const QString& section : sections) {
        w.writeStartElement(section);
        w.writeStartElement(QStringLiteral("Strings"));
        const auto& table = strings[section];
        for (auto it = table.begin(); it != table.end(); ++it) {
            w.writeEmptyElement(QStringLiteral("s"));
            w.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
            w.writeAttribute(QStringLiteral("text"), Escape(it.value()));
        }
        w.writeEndElement();
        if (section == QLatin1String("VorelPDF")) {
            w.writeStartElement(QStringLiteral("Dialogs"));
            for (const QString& f : XmlFiles(res + QStringLiteral("/dialogs")))
                if (!WriteDialog(f, w))
                    return 1;
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("Menus"));
            for (const QString& f : XmlFiles(res + QStringLiteral("/menus")))
                if (!WriteMenu(f, w))
                    return 1;
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();

    return WriteEnciphered(xml, key, args[2]) ? 0 : 1;
}
