#include "document/PendingSecurity.h"

#include <QByteArray>

void WipeSecret(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text.detach();
    QChar* data = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = QChar(0);
    text.clear();
}

void WipeSecret(QByteArray& bytes)
{
    char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
    bytes.clear();
}

void CPendingSecurity::ClearPasswords()
{
    WipeSecret(OpenPassword);
    WipeSecret(PermPassword);
}

void CPendingSecurity::Clear()
{
    ClearPasswords();
    Action = ActionNone;
    OpenPwdChanged = PermPwdChanged = 0;
    Algorithm = 0;
    KeyLength = 0;
    Permissions = 0;
    EncryptMetadata = 0;
    KeepOpenPassword = 0;
}

PdfProtection ProtectionAfterSave(const CPendingSecurity& pending, const PdfProtection& now)
{
    if (pending.Action == CPendingSecurity::ActionRemove)
        return {};
    if (pending.Action != CPendingSecurity::ActionProtect)
        return now;
    PdfProtection after;
    after.permissions = pending.Permissions;
    if (pending.KeepOpenPassword) {
        // The file's own encryption and passwords stay; only its rights change.
        after.algorithm = now.algorithm;
        after.openPassword = now.openPassword;
        return after;
    }
    // The protect command's methods are numbered as the engine's.
    after.algorithm = pending.Algorithm;
    after.openPassword = pending.OpenPwdChanged && !pending.OpenPassword.isEmpty();
    return after;
}

namespace {

int Strength(int algorithm)
{
    switch (algorithm) {
    case kPdfRc4_40:
        return 1;
    case kPdfRc4_128:
        return 2;
    case kPdfAes128:
        return 3;
    case kPdfAes256:
        return 4;
    default:
        return 0;
    }
}

// The rights a permission word grants: printing, changing, copying, annotating, filling in forms,
// extracting for accessibility, assembling and printing at full quality.
constexpr int kRightBits = 0x4 | 0x8 | 0x10 | 0x20 | 0x100 | 0x200 | 0x400 | 0x800;

} // namespace

bool ProtectionCovers(const PdfProtection& cover, const PdfProtection& pages)
{
    if (Strength(pages.algorithm) == 0)
        return true;
    return Strength(cover.algorithm) >= Strength(pages.algorithm) && (cover.openPassword || !pages.openPassword) &&
           (cover.permissions & ~pages.permissions & kRightBits) == 0;
}
