/*
 * Reads the font families of the system through Qt and describes each by name, character set and
 * PostScript name. EnumerateInstalledFaces walks the families, lets CharsetOfFamily pick one
 * character set from the writing systems, and passes the font's raw name table to
 * PostScriptNameFromNameTable. ListInstalledFamilies gives the same families without opening a
 * font. SystemAnsiCodePage separately derives a Windows code page from the system locale.
 */
#include "app/fonts/InstalledFaces.h"

#include "platform/LogFont.h"

#include <QFontDatabase>
#include <QLocale>
#include <QRawFont>

namespace {

// Font tables are big-endian: bytes 0x01 0x2C give 300. The casts to quint8 keep bytes from 0x80
// up from turning negative. The caller must make sure that at + 1 is inside the array.
quint16 ReadU16(const QByteArray& b, qsizetype at) { return quint16((quint8(b.at(at)) << 8) | quint8(b.at(at + 1))); }

// A face made for an East Asian or other non-Latin script is listed under that script's
// character set; Latin faces under ANSI even when they also cover Greek or Cyrillic.
int CharsetOfFamily(const QString& family)
{
    // A family can report many writing systems but gets one character set, so the order of the
    // tests decides. One that reports both Japanese and Korean is listed as SHIFTJIS_CHARSET.
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    auto has = [&](QFontDatabase::WritingSystem ws) { return systems.contains(ws); };
    if (has(QFontDatabase::Japanese))
        return SHIFTJIS_CHARSET;
    if (has(QFontDatabase::Korean))
        return HANGUL_CHARSET;
    if (has(QFontDatabase::SimplifiedChinese))
        return GB2312_CHARSET;
    if (has(QFontDatabase::TraditionalChinese))
        return CHINESEBIG5_CHARSET;
    // Thai, Hebrew and the other tests below are reached by families that do not report Latin.
    if (has(QFontDatabase::Latin))
        return ANSI_CHARSET;
    if (has(QFontDatabase::Thai))
        return THAI_CHARSET;
    if (has(QFontDatabase::Hebrew))
        return HEBREW_CHARSET;
    if (has(QFontDatabase::Arabic))
        return ARABIC_CHARSET;
    if (has(QFontDatabase::Greek))
        return GREEK_CHARSET;
    if (has(QFontDatabase::Cyrillic))
        return RUSSIAN_CHARSET;
    if (has(QFontDatabase::Vietnamese))
        return VIETNAMESE_CHARSET;
    // A family that reports no writing system at all is treated as a symbol font.
    if (has(QFontDatabase::Symbol) || systems.isEmpty())
        return SYMBOL_CHARSET;
    return ANSI_CHARSET;
}

} // namespace

// Returns the first usable PostScript name in table order, or an empty string if the table is
// missing, cut short or has none.
QString PostScriptNameFromNameTable(const QByteArray& table)
{
    if (table.size() < 6)
        return {};
    const int count = ReadU16(table, 2);
    const int stringOffset = ReadU16(table, 4);
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header, so record 2 starts at 6 + 2 * 12 = 30 and
        // must end by 42.
        const qsizetype rec = 6 + qsizetype(i) * 12;
        if (rec + 12 > table.size())
            break;
        const int platform = ReadU16(table, rec);
        const int encoding = ReadU16(table, rec + 2);
        const int nameId = ReadU16(table, rec + 6);
        const int length = ReadU16(table, rec + 8);
        const int offset = ReadU16(table, rec + 10);
        if (nameId != 6)
            continue;
        // Offsets count from the start of the string storage, not of the table. A string that runs
        // past the end skips this record, and later ones are still tried.
        const qsizetype start = qsizetype(stringOffset) + offset;
        if (start + length > table.size())
            continue;
        const QByteArray raw = table.mid(start, length);
        if (platform == 3 && (encoding == 0 || encoding == 1)) {
            QString s;
            // Each character takes two bytes; the k + 1 test drops an odd byte at the end.
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                s += QChar(ReadU16(raw, k));
            if (!s.isEmpty())
                return s;
        } else if (platform == 1 && encoding == 0) {
            if (!raw.isEmpty())
                return QString::fromLatin1(raw);
        }
    }
    return {};
}

std::vector<InstalledFace> EnumerateInstalledFaces()
{
    std::vector<InstalledFace> faces;
    const QStringList families = QFontDatabase::families();
    faces.reserve(size_t(families.size()));
    // There is one entry per family, so the PostScript name is that of its default style; names of
    // other weights are not recorded.
    for (const QString& family : families) {
        InstalledFace face;
        face.faceName = family;
        face.charset = CharsetOfFamily(family);
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(font);
        // If the font can't be opened, the family is still listed with an empty PostScript name,
        // which FindFont ignores.
        if (raw.isValid())
            face.postScriptName = PostScriptNameFromNameTable(raw.fontTable("name"));
        faces.push_back(std::move(face));
    }
    return faces;
}

// Leaves the PostScript names empty, so a list made from this matches by face name alone.
std::vector<InstalledFace> ListInstalledFamilies()
{
    std::vector<InstalledFace> faces;
    const QStringList families = QFontDatabase::families();
    faces.reserve(size_t(families.size()));
    for (const QString& family : families)
        faces.push_back({family, CharsetOfFamily(family), QString()});
    return faces;
}

// The result is the default code page of CBrxEdtFontManager. A Chinese locale gives 950 for
// Traditional script, Taiwan or Hong Kong and 936 otherwise; languages without a case give 1252.
int SystemAnsiCodePage()
{
    const QLocale locale = QLocale::system();
    switch (locale.language()) {
    case QLocale::Chinese:
        return (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan ||
                locale.territory() == QLocale::HongKong)
                   ? 950
                   : 936;
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Thai:
        return 874;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Bulgarian:
    case QLocale::Belarusian:
    case QLocale::Serbian:
        return 1251;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
        return 1254;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
        return 1256;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovenian:
        return 1250;
    default:
        return 1252;
    }
}
