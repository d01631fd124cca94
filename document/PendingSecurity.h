#pragma once
// The security change chosen by the protect or remove-security command, applied by every later save.

#include "engine/PdfDocument.h"

#include <QString>

class CPendingSecurity {
public:
    enum { ActionNone = 0, ActionProtect = 1, ActionRemove = 3 };
    enum { AlgRC4_128 = 1, AlgAES_128 = 2, AlgAES_256 = 3 };

    CPendingSecurity() = default;
    CPendingSecurity(const CPendingSecurity&) = delete;
    CPendingSecurity& operator=(const CPendingSecurity&) = delete;
    ~CPendingSecurity() { Clear(); }

    // Overwrites both passwords before forgetting them and resets every field.
    void Clear();
    // Overwrites and forgets the passwords only (the action and permissions stay).
    void ClearPasswords();

    int Action = ActionNone;
    int OpenPwdChanged = 0;
    int PermPwdChanged = 0;
    int Algorithm = 0;
    int KeyLength = 0;
    QString OpenPassword;
    QString PermPassword;
    int Permissions = 0;
    int EncryptMetadata = 0;
    // The file keeps an open password nobody here knows (opened with the owner password, in a
    // format that does not give it back): Permissions and EncryptMetadata change under it.
    int KeepOpenPassword = 0;
};

// Overwrites a text's characters in place before it is dropped, so the secret does not linger in freed memory.
void WipeSecret(QString& text);
void WipeSecret(QByteArray& bytes);

// The protection the next save writes: `now` (the file's own), or what the pending change makes of it.
PdfProtection ProtectionAfterSave(const CPendingSecurity& pending, const PdfProtection& now);

// Whether `cover` keeps pages protected by `pages` at least as well: an open password where they
// had one, the same or a stronger method (RC4 40-bit, RC4 128-bit, AES 128-bit, AES 256-bit in
// that order) and no right they did not grant.
bool ProtectionCovers(const PdfProtection& cover, const PdfProtection& pages);
