/*
 * Builds a mail from plain texts and at most one attachment and gives it to the xdg-email sender.
 * Since the mail client names an attachment after its file, a wanted name that differs from the
 * file's own is reached by copying the file under that name into a temporary folder. The request
 * owns these folders, so it has to live until the mail client has read the copy.
 */
#include "mail/SendMailRequest.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mail {

namespace {

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString DecodeAttachmentName(const QString& title)
{
    QByteArray bytes;
    const QByteArray source = title.toUtf8();
    const QString s = QString::fromUtf8(source);
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // "%41" gives the byte 0x41, "A"; "%4z" gives the byte 4, which the clean-up below turns
        // into "_", and then "z"; the sign in "100%" stays as it is.
        const int h1 = c == QLatin1Char('%') && i + 1 < s.size() ? HexValue(s.at(i + 1)) : -1;
        if (h1 < 0) {
            bytes += QString(c).toUtf8();
            continue;
        }
        const int h2 = i + 2 < s.size() ? HexValue(s.at(i + 2)) : -1;
        if (h2 >= 0) {
            bytes += char(h1 * 16 + h2);
            i += 2;
        } else {
            bytes += char(h1);
            i += 1;
        }
    }
    QString name = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 show up as the replacement character. Unless the title held
    // one itself, they are read again as Latin-1: "%E9" alone becomes "é".
    if (name.contains(QChar::ReplacementCharacter) && !s.contains(QChar::ReplacementCharacter))
        name = QString::fromLatin1(bytes);
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

} // namespace mail

QString CSendMailRequest::AttachableFile(const QString& path, const QString& name)
{
    const QFileInfo info(path);
    if (name.isEmpty() || info.fileName() == name)
        return path;
    // Recorded: the next start removes a copy that a killed program left.
    auto dir = std::make_unique<RecordedTempFolder>(QDir::tempPath(), QStringLiteral("vorelpdf-mail-"));
    if (!dir->isValid())
        return {};
    const QString copy = dir->filePath(name);
    if (!QFile::copy(path, copy))
        return {};
    // QFile::copy takes over the permissions of the source, so a read-only document would leave a
    // read-only copy.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_copies.push_back(std::move(dir));
    return copy;
}

CMailAttachment CSendMailRequest::Send(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                                       const QString& body, const QString& attachmentPath,
                                       const QString& attachmentName, bool async, IMailObserver* observer)
{
    CMailMessage message;
    message.SetTo(to);
    message.SetCc(cc);
    message.SetBcc(bcc);
    message.subject = subject;
    message.body = body;
    if (!attachmentPath.isEmpty()) {
        const QString file =
            QFileInfo(attachmentPath).isFile() ? AttachableFile(attachmentPath, attachmentName) : QString();
        // Reached for a missing file and for a failed copy. No sender exists yet, so the observer
        // hears nothing and the caller learns of it from the result.
        if (file.isEmpty()) {
            CMailAttachment r;
            r.code = CMailAttachment::kBadAttachment;
            r.SetError(IDS_MAIL_CANNOT_ATTACH, QStringLiteral("The file %1 cannot be attached.").arg(attachmentPath),
                       attachmentPath);
            return r;
        }
        message.AddAttachment(file, QFileInfo(file).fileName());
    }
    std::shared_ptr<CMailSender> sender = CXdgMailSender::Create();
    sender->SetMessage(message);
    if (observer)
        sender->AddObserver(observer);
    if (async) {
        sender->SendAsync();
        CMailAttachment r;
        r.code = CMailAttachment::kSent;
        return r;
    }
    return sender->Send();
}
