/*
 * Sorts link targets into verdicts that say whether a caller may open them, show their folder,
 * ignore them or must refuse. A web address goes through length, decoding, character, scheme and
 * host checks, and the first one that fails supplies the localized reason. A file path is resolved
 * to its real target, whose type and first bytes then decide. The order matters, because later
 * checks rely on what earlier ones ruled out. Nothing is kept between calls, so a file verdict
 * describes the disk at that moment.
 */
#include "annot/link/LinkPolicy.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Covers the C0 and C1 ranges, DEL and the Unicode line and paragraph separators, which could
// break up or hide part of a target when it is shown in a message.
bool HasControlCharacters(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0) ||
            c.unicode() == 0x2028 || c.unicode() == 0x2029)
            return true;
    return false;
}

// The text of UTF-8 bytes; false for bytes that are not UTF-8 or hold a NUL.
bool DecodeUtf8(const QByteArray& bytes, QString* text)
{
    // NUL is valid UTF-8, so the decoder would not report it.
    if (bytes.contains('\0'))
        return false;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString WithName(UINT id, const QString& name)
{
    QString text = LoadLangString(id);
    return text.replace(QLatin1String("%s"), name);
}

WebAddressVerdict Refuse(const QString& reason)
{
    WebAddressVerdict v;
    v.kind = WebAddressVerdict::Refused;
    v.reason = reason;
    return v;
}

LaunchVerdict RefuseFile(const QString& reason)
{
    LaunchVerdict v;
    v.kind = LaunchVerdict::Refused;
    v.reason = reason;
    return v;
}

QString ShownAddress(const QUrl& url)
{
    QString shown = url.scheme() + QStringLiteral("://");
    const QString userInfo = url.userInfo(QUrl::PrettyDecoded);
    if (!userInfo.isEmpty())
        shown += userInfo + QLatin1Char('@');
    shown += QString::fromLatin1(QUrl::toAce(url.host(QUrl::FullyDecoded)));
    if (url.port() >= 0)
        shown += QLatin1Char(':') + QString::number(url.port());
    shown += url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::PrettyDecoded);
    return shown;
}

// Goes by content, not by name. A file that cannot be opened or is shorter than five bytes counts
// as not a PDF.
bool StartsAsPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(5) == QByteArrayLiteral("%PDF-");
}

} // namespace

WebAddressVerdict JudgeWebAddress(const QByteArray& utf8)
{
    if (utf8.isEmpty())
        return {};
    // The limit counts bytes before decoding: 2048 still pass, 2049 do not.
    if (utf8.size() > kMaxWebAddressBytes)
        return Refuse(LoadLangString(IDS_LINK_TOO_LONG));
    QString text;
    if (!DecodeUtf8(utf8, &text) || HasControlCharacters(text))
        return Refuse(LoadLangString(IDS_LINK_BAD_TEXT));
    // The scheme is the part before the first ':' when it is made of scheme characters.
    const int colon = text.indexOf(QLatin1Char(':'));
    QString scheme = colon > 0 ? text.left(colon) : QString();
    for (QChar c : scheme)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            scheme.clear();
    if (scheme.isEmpty() || !scheme.at(0).isLetter())
        return Refuse(LoadLangString(IDS_LINK_NO_SCHEME));
    scheme = scheme.toLower();
    if (scheme == QLatin1String("mailto")) {
        WebAddressVerdict v;
        v.kind = WebAddressVerdict::Ignored;
        return v;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Refuse(WithName(IDS_LINK_SCHEME_REFUSED, scheme + QLatin1Char(':')));
    // "http:name" can parse as a scheme with a bare path, so the two slashes are required
    // separately.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !text.mid(colon + 1).startsWith(QLatin1String("//")))
        return Refuse(LoadLangString(IDS_LINK_MALFORMED));
    if (url.host().isEmpty())
        return Refuse(LoadLangString(IDS_LINK_NO_HOST));
    // A host that has no ASCII form (IDNA refuses it) cannot be shown truthfully.
    if (QUrl::toAce(url.host(QUrl::FullyDecoded)).isEmpty())
        return Refuse(LoadLangString(IDS_LINK_MALFORMED));
    WebAddressVerdict v;
    v.kind = WebAddressVerdict::Open;
    v.url = url;
    v.shown = ShownAddress(url);
    return v;
}

LaunchVerdict JudgeLaunchFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (HasControlCharacters(path))
        return RefuseFile(LoadLangString(IDS_LINK_BAD_TEXT));
    if (QDir::isRelativePath(path))
        return RefuseFile(LoadLangString(IDS_LINK_RELATIVE_PATH));
    const QFileInfo info(path);
    const QString name = info.fileName();
    // What a symbolic link points to decides, whatever the link itself is called.
    const QString target = info.canonicalFilePath();
    const QFileInfo real(target);
    // The canonical path is empty for a missing file and for a symbolic link that leads nowhere.
    if (target.isEmpty() || !real.exists())
        return RefuseFile(WithName(IDS_LINK_FILE_MISSING, path));
    // This has to come before the content check, since opening a pipe to read from it could block.
    if (!real.isFile()) // a folder, a device or a pipe
        return RefuseFile(WithName(IDS_LINK_FILE_NOT_PDF, path));
    // Content wins over name and permissions: a PDF called notes.txt, or one with its executable
    // bit set, still opens in the program.
    if (StartsAsPdf(target)) {
        LaunchVerdict v;
        v.kind = LaunchVerdict::OpenInProgram;
        v.path = target;
        return v;
    }
    if (real.isExecutable() || name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive) ||
        real.fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return RefuseFile(WithName(IDS_LINK_FILE_PROGRAM, path));
    // A name that promises a PDF without the matching content is refused here; other ordinary
    // files get as far as their folder being shown.
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return RefuseFile(WithName(IDS_LINK_FILE_NOT_PDF, path));
    LaunchVerdict v;
    v.kind = LaunchVerdict::ShowFolder;
    v.path = target;
    return v;
}

QString LinkRefusalText(const QString& reason)
{
    return LoadLangString(IDS_LINK_NOT_OPENED) + QLatin1Char('\n') + reason;
}
