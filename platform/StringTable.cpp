#include "platform/StringTable.h"

#include <QDataStream>
#include <QXmlStreamReader>

namespace {

// "VST1": the table's mark and the version of its layout.
constexpr quint32 kTableMark = 0x31545356;

void Prepare(QDataStream& s)
{
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian); // the processors this is built for: no swapping
}

} // namespace

bool ReadStringsXml(const QByteArray& xml, StringTableMap& out, QString* error)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("s")) {
            bool ok = false;
            const int id = r.attributes().value(QLatin1String("id")).toInt(&ok);
            const QString text = r.readElementText();
            if (ok && id >= 0)
                out[unsigned(id)] = text;
        }
    }
    if (r.hasError() && error)
        *error = r.errorString();
    return !r.hasError();
}

QByteArray WriteStringTable(const StringTableMap& strings)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    Prepare(s);
    s << kTableMark << quint32(strings.size());
    for (const auto& [id, text] : strings)
        s << quint32(id) << text;
    return bytes;
}

bool ReadStringTable(const QByteArray& bytes, StringTableMap& out)
{
    QDataStream s(bytes);
    Prepare(s);
    quint32 mark = 0, count = 0;
    s >> mark >> count;
    // Each entry takes at least 8 bytes: a count beyond that is damage, not a reason to reserve.
    if (s.status() != QDataStream::Ok || mark != kTableMark || count > quint32(bytes.size() / 8))
        return false;
    StringTableMap read;
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        QString text;
        s >> id >> text;
        if (s.status() != QDataStream::Ok)
            return false;
        read.emplace_hint(read.end(), id, std::move(text));
    }
    if (!s.atEnd())
        return false;
    read.merge(out); // keeps the table's text where both hold an id
    out.swap(read);
    return true;
}
