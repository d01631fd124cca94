#pragma once
// Security changes the PDF library cannot write itself, made by rewriting a file it wrote
// (encrypted already, so nothing lies on disk in clear) with qpdf: metadata left unencrypted,
// and a new permission word under the file's own passwords when its open password is unknown.
// Also the open password of a file opened with its owner password, where the format keeps it.

#include <QByteArray>
#include <QString>

#include <functional>

// The encryption of a file carried whole (method, permission word, both password entries and the
// file identifier they are bound to) in a small encrypted PDF without pages, with the password
// that opens it: a file written from it opens with the same passwords and grants the same rights.
struct QpdfSecurityTemplate {
    QByteArray pdf;      // empty: no encryption
    QByteArray password; // UTF-8; the password the source was opened with
    int revision = 0;
    int permissions = -1;
    bool ownerAccess = false; // the password is the owner password (or opens with owner rights)
    bool Empty() const { return pdf.isEmpty(); }
    void Wipe()
    {
        pdf.fill('\0');
        password.fill('\0');
        pdf.clear();
        password.clear();
        revision = 0;
        permissions = -1;
        ownerAccess = false;
    }
};

struct QpdfSecurityChange {
    enum Mode {
        // New encryption: the given passwords, permission word, algorithm (1 RC4-128, 2 AES-128,
        // 3 AES-256) and metadata choice.
        NewPasswords,
        // The file's own encryption and passwords stay (its open password need not be known: the
        // file is read with its owner password); only the permission word and the metadata
        // choice change. 256-bit AES files only.
        KeepPasswords,
        // The encryption of `from` whole: the file opens with the same passwords as its source.
        CopyFrom
    };
    Mode mode = NewPasswords;
    QByteArray ownerPassword; // UTF-8
    QByteArray userPassword;  // UTF-8; NewPasswords only
    int permissions = -4;
    int algorithm = 3;
    bool encryptMetadata = true;
    const QpdfSecurityTemplate* from = nullptr; // CopyFrom only
};

// Reads `source` with `openWith` (UTF-8) and hands the rewritten file to `write` block by block
// (false from it stops). Empty on success, else the reason.
QString QpdfRewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                            const std::function<bool(const char*, size_t)>& write);

struct QpdfOpenPassword {
    bool readable = false; // the file opened with the owner password given
    bool exists = false;   // the file needs a password to open
    bool known = false;    // `password` is that open password (recovered from the owner password)
    bool keepable = false; // the format lets its permissions change while it stays unknown
    QByteArray password;   // UTF-8
};
// What the owner password of `path` tells about its open password. The older formats keep the
// open password recoverable from the owner password; 256-bit AES does not.
QpdfOpenPassword QpdfFindOpenPassword(const QString& path, const QByteArray& ownerPassword);

// The encryption of `path` read with `password` (UTF-8), for files written from its pages. An
// empty template and an empty `error` for a file without encryption; an empty template and the
// reason in `error` when it cannot be read.
QpdfSecurityTemplate QpdfCaptureSecurity(const QString& path, const QByteArray& password, QString* error);
