// Protection taken from the document that pages came from: a document made in memory from a
// protected file's pages is written with that file's encryption, and grants the rights the file
// was opened with.
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"

#include <cstring>

namespace {

bool SameProtection(const QpdfSecurityTemplate& a, const QpdfSecurityTemplate& b)
{
    return a.revision == b.revision && a.permissions == b.permissions && a.password == b.password &&
           a.ownerAccess == b.ownerAccess;
}

} // namespace

int MuDocument::ProtectionToCopy(QpdfSecurityTemplate* found) const
{
    found->Wipe();
    QString path;
    QByteArray password;
    bool ownerAccess = false;
    {
        DocLock lock(m_mutex);
        if (!m_doc)
            return kSecurityTaken;
        if (!m_loadedEncrypted) {
            *found = m_takenSecurity;
            return kSecurityTaken;
        }
        path = m_path;
        password = m_password;
        ownerAccess = m_ownerAccess;
    }
    // Read from the file with the password that opened it; the rights are those the document has
    // now (an owner password given after opening counts).
    QString error;
    *found = QpdfCaptureSecurity(path, password, &error);
    password.fill('\0');
    if (found->Empty())
        return kSecurityUnreadable;
    found->ownerAccess = found->ownerAccess || ownerAccess;
    return kSecurityTaken;
}

int MuDocument::TakeSecurityOf(IPdfEngineDocument* sourceDocument)
{
    auto* source = dynamic_cast<MuDocument*>(sourceDocument);
    if (!source || source == this)
        return kSecurityTaken;
    QpdfSecurityTemplate found;
    if (const int read = source->ProtectionToCopy(&found); read != kSecurityTaken || found.Empty())
        return read;
    DocLock lock(m_mutex);
    const ShownAfter shown{*this};
    if (!m_doc || m_loadedEncrypted) {
        found.Wipe();
        return m_doc ? kSecurityTaken : kSecurityUnreadable; // its own protection stays
    }
    if (!m_takenSecurity.Empty()) {
        const bool same = SameProtection(m_takenSecurity, found);
        found.Wipe();
        return same ? kSecurityTaken : kSecurityConflict;
    }
    m_takenSecurity = found;
    found.Wipe();
    m_ownerAccess = m_takenSecurity.ownerAccess;
    return kSecurityTaken;
}

int MuDocument::IsProtected() const
{
    DocLock lock(m_mutex);
    return m_doc && (m_loadedEncrypted || !m_takenSecurity.Empty()) ? 1 : 0;
}

QByteArray MuDocument::GetProtectionPassword() const
{
    DocLock lock(m_mutex);
    if (!m_doc)
        return {};
    return m_loadedEncrypted ? m_password : m_takenSecurity.password;
}

PdfProtection MuDocument::GetProtection() const
{
    DocLock lock(m_mutex);
    PdfProtection protection;
    if (!m_doc)
        return protection;
    if (m_loadedEncrypted) {
        GetSecurityInfo(&protection.algorithm, nullptr, nullptr);
        protection.openPassword = m_openPasswordNeeded;
        protection.permissions = GetPermissions();
        return protection;
    }
    if (m_takenSecurity.Empty())
        return protection;
    // The taken protection is read from the small file that carries it, as its writes will be.
    fz_context* ctx = mu::Ctx();
    mu::Owned<fz_buffer> buffer(ctx);
    mu::Owned<fz_stream> stream(ctx);
    mu::Owned<pdf_document> doc(ctx);
    int needs = 1;
    const char* method = nullptr;
    int bits = 0;
    const bool read = mu::TryCall(ctx, [&] {
        buffer.reset(
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(m_takenSecurity.pdf.constData()),
                                           size_t(m_takenSecurity.pdf.size())));
        stream.reset(fz_open_buffer(ctx, buffer));
        doc.reset(pdf_open_document_with_stream(ctx, stream));
        needs = pdf_needs_password(ctx, doc);
        if (doc->crypt) {
            method = pdf_crypt_method(ctx, doc->crypt);
            bits = pdf_crypt_length(ctx, doc->crypt);
        }
    });
    // Unreadable, it counts as the strongest: pages that carry it are never taken as covered.
    protection.algorithm = kPdfAes256;
    if (read && method && !strncmp(method, "AES", 3))
        protection.algorithm = bits >= 256 ? kPdfAes256 : kPdfAes128;
    else if (read && method && !strcmp(method, "RC4"))
        protection.algorithm = bits > 40 ? kPdfRc4_128 : kPdfRc4_40;
    protection.openPassword = !read || needs;
    protection.permissions = PermissionsOfRevision(m_takenSecurity.permissions, m_takenSecurity.revision);
    return protection;
}

int MuDocument::AuthenticateTaken(const char* bytes, int length) const
{
    fz_context* ctx = mu::Ctx();
    QByteArray password(bytes ? bytes : "", bytes ? std::max(length, 0) : 0);
    int result = 0;
    mu::Owned<fz_buffer> buffer(ctx);
    mu::Owned<fz_stream> stream(ctx);
    mu::Owned<pdf_document> doc(ctx);
    mu::TryCall(ctx, [&] {
        buffer.reset(
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(m_takenSecurity.pdf.constData()),
                                           size_t(m_takenSecurity.pdf.size())));
        stream.reset(fz_open_buffer(ctx, buffer));
        doc.reset(pdf_open_document_with_stream(ctx, stream));
        result = mu::AuthenticatePassword(ctx, doc, password.constData());
    });
    password.fill('\0');
    return result;
}
