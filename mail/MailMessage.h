#pragma once
// A mail to hand to the desktop's mail client: addresses, subject, body and attachments, and the
// result record of a send.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CMailMessage {
public:
    // Each replaces its list with the addresses of `text`: separated by ";" or line breaks (not by
    // commas), trimmed of blanks, empty and repeated entries left out, first order kept.
    void SetTo(const QString& text) { m_to = ParseAddresses(text); }
    void SetCc(const QString& text) { m_cc = ParseAddresses(text); }
    void SetBcc(const QString& text) { m_bcc = ParseAddresses(text); }
    const QStringList& To() const { return m_to; }
    const QStringList& Cc() const { return m_cc; }
    const QStringList& Bcc() const { return m_bcc; }

    QString subject;
    QString body;

    // {file path, display name}; an empty display name means the file's own name.
    void AddAttachment(const QString& path, const QString& displayName = {})
    {
        m_attachments.append({path, displayName});
    }
    const QList<QPair<QString, QString>>& Attachments() const { return m_attachments; }

    static QStringList ParseAddresses(const QString& text);

private:
    QStringList m_to, m_cc, m_bcc;
    QList<QPair<QString, QString>> m_attachments;
};

// The outcome of a send.
struct CMailAttachment {
    enum Code : int {
        kSent = 0,          // handed to the mail client
        kCancelled = 1,     // cancelled before the mail client was asked
        kFailed = 2,        // the mail client failed or is missing
        kNoThread = 3,      // the send thread could not be started
        kBusy = 4,          // a send of this sender is already running
        kBadAttachment = 7, // an attachment without a usable file name, or its copy failed
    };
    int code = kFailed;
    // What the mail client answered (its exit code), 0 when it was not run.
    int providerValue = 0;
    // Why it failed, in English for the log; `errorText` is the language file's text of it (0:
    // none), with `errorArg` in the place of its "%1".
    QString error;
    unsigned errorText = 0;
    QString errorArg;
    void SetError(unsigned text, const QString& english, const QString& arg = QString())
    {
        errorText = text;
        error = english;
        errorArg = arg;
    }
};
