#pragma once
// Sending a document by e-mail: the mail is built from the texts and the attachment, and handed
// to the desktop's mail client. When the attachment should carry another name than its file has,
// the file is copied under that name into a private temporary folder that the request keeps (the
// mail client may read the file after the request returns).

#include "mail/MailSender.h"

#include "platform/WriteRecords.h"

#include <functional>

#include <memory>
#include <vector>

namespace mail {

// The attachment name of a document title: "%" with two hexadecimal digits becomes the byte of
// that value, "%" with one hexadecimal digit and then no further digit the byte of that digit;
// any other "%" stays. The bytes are read as UTF-8 (else Latin-1). Characters a file name cannot
// hold safely (path separators, control characters) become "_"; "." and ".." become empty.
QString DecodeAttachmentName(const QString& title);

} // namespace mail

class CSendMailRequest {
public:
    CSendMailRequest() = default;
    CSendMailRequest(const CSendMailRequest&) = delete;
    CSendMailRequest& operator=(const CSendMailRequest&) = delete;

    // Builds and sends the mail; asynchronous sends answer kSent at once and report to the
    // observer. An empty attachment path sends no attachment.
    CMailAttachment Send(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                         const QString& body, const QString& attachmentPath, const QString& attachmentName,
                         bool async = false, IMailObserver* observer = nullptr);

private:
    // The file to attach under `name`: the file itself when its name is already that, else a
    // copy; empty when no copy could be made.
    QString AttachableFile(const QString& path, const QString& name);

    std::vector<std::unique_ptr<RecordedTempFolder>> m_copies;
};
