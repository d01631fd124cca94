/*
 * Reads INI text into nested maps, compares dotted version numbers, and uses both to decide
 * whether a description offers an update. The parser stores section and key names in lower case
 * and lookups lower theirs, so case does not matter. The decision fills a local record, tests
 * version, address, size and digest in turn, and copies it to the caller only when all pass.
 */
#include "online/UpdateManifest.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kMaxValueChars = 259;

bool IsHex(const QString& s, int length)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]+$"));
    return s.size() == length && hex.match(s).hasMatch();
}

} // namespace

CIniText::CIniText(const std::string& text)
{
    const QStringList lines = QString::fromUtf8(text.data(), qsizetype(text.size())).split(QLatin1Char('\n'));
    QString section;
    bool inSection = false;
    for (QString line : lines) {
        // Trimming also removes the "\r" that splitting at "\n" leaves on CRLF lines.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // A header without its closing bracket ends the current section, so the keys below it
            // are dropped instead of joining the section above.
            inSection = close > 0;
            section = inSection ? line.mid(1, close - 1).trimmed().toLower() : QString();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips keys ahead of the first header, lines without "=" and lines with nothing before
        // it.
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        auto& values = m_sections[section];
        if (values.count(key))
            continue;
        // Only the first "=" splits the line, so an address with "=" in its query stays whole.
        values[key] = line.mid(eq + 1).trimmed().left(kMaxValueChars);
    }
}

QString CIniText::Value(const QString& section, const QString& key) const
{
    const auto s = m_sections.find(section.toLower());
    if (s == m_sections.end())
        return QString();
    const auto v = s->second.find(key.toLower());
    return v == s->second.end() ? QString() : v->second;
}

int CompareVersionText(const QString& running, const QString& server)
{
    auto parse = [](const QString& text, QList<qulonglong>* parts) {
        if (text.isEmpty())
            return false;
        for (const QString& p : text.split(QLatin1Char('.'))) {
            bool ok = false;
            const qulonglong n = p.toULongLong(&ok);
            // Turns away an empty part, as in "1..2", and a signed one such as "+5".
            if (!ok || p.isEmpty() || p.startsWith(QLatin1Char('+')))
                return false;
            parts->append(n);
        }
        return true;
    };
    QList<qulonglong> a, b;
    if (!parse(running, &a) || !parse(server, &b))
        return 2;
    const qsizetype n = std::max(a.size(), b.size());
    // Numeric parts make 1.9 older than 1.10, and padding with 0 makes 1.2 equal to 1.2.0.
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = a.value(i, 0), y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool ParseUpdateManifest(const std::string& text, const QString& running, int languageId, UpdateInfoRecord* record)
{
    const CIniText ini(text);
    UpdateInfoRecord r;
    r.fileUrl = ini.Value("SetupInfo", "fileurl");
    r.md5 = ini.Value("SetupInfo", "md5");
    r.sha256 = ini.Value("SetupInfo", "sha256");
    r.version = ini.Value("SetupInfo", "Version");
    r.size = ini.Value("SetupInfo", "size");
    r.description = ini.Value("Setup_desc", "0");
    r.localDescription = ini.Value("Setup_desc", QString::number(languageId));
    // Anything but -1 ends here, including 2 for a version that cannot be read.
    if (CompareVersionText(running, r.version) != -1)
        return false;
    // Only what can be fetched safely and checked after the transfer is offered.
    const QUrl url(r.fileUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return false;
    bool sizeOk = false;
    const qulonglong size = r.size.toULongLong(&sizeOk);
    // Zero is refused as well: the downloader takes a limit of 0 as no limit.
    if (!sizeOk || size == 0)
        return false;
    // MD5 no longer proves a file is the one described: a description without SHA-256 offers nothing.
    if (!IsHex(r.sha256, 64))
        return false;
    *record = r;
    return true;
}
