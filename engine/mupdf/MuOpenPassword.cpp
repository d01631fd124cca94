#include "engine/mupdf/MuOpenPassword.h"

#include <cstring>

namespace {

// The padding every password of revisions 2 to 4 is completed with to 32 bytes.
constexpr unsigned char kPadding[32] = {0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e,
                                        0x56, 0xff, 0xfa, 0x01, 0x08, 0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68,
                                        0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a};

// Revisions 2 to 4: the /U entry the key gives matches the file's (only its first 16 bytes count
// from revision 3 on).
bool KeyMatchesUserEntry(fz_context* ctx, pdf_document* doc, const unsigned char* key)
{
    pdf_crypt* crypt = doc->crypt;
    const int revision = pdf_crypt_revision(ctx, crypt);
    const int length = fz_clampi(pdf_crypt_length(ctx, crypt) / 8, 0, 16);
    const unsigned char* user = pdf_crypt_user_password(ctx, crypt);
    if (length == 0 || !user)
        return false;
    unsigned char entry[32];
    fz_arc4 arc4;
    if (revision == 2) {
        fz_arc4_init(&arc4, key, size_t(length));
        fz_arc4_encrypt(&arc4, entry, kPadding, 32);
        return memcmp(entry, user, 32) == 0;
    }
    pdf_obj* id = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(ID)), 0);
    fz_md5 md5;
    fz_md5_init(&md5);
    fz_md5_update(&md5, kPadding, 32);
    fz_md5_update(&md5, reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, id)), pdf_to_str_len(ctx, id));
    fz_md5_final(&md5, entry);
    fz_arc4_init(&arc4, key, size_t(length));
    fz_arc4_encrypt(&arc4, entry, entry, 16);
    unsigned char stepKey[16];
    for (int step = 1; step <= 19; ++step) {
        for (int i = 0; i < length; ++i)
            stepKey[i] = static_cast<unsigned char>(key[i] ^ step);
        fz_arc4_init(&arc4, stepKey, size_t(length));
        fz_arc4_encrypt(&arc4, entry, entry, 16);
    }
    return memcmp(entry, user, 16) == 0;
}

// Revisions 5 and 6: the /Perms entry deciphers under the key to the file's permission word and
// the marker "adb". Read from the dictionary: the library does not keep it. (The dictionary was
// read before the file's key was known, so its strings stand as the file has them.)
bool KeyMatchesPermsEntry(fz_context* ctx, pdf_document* doc, const unsigned char* key)
{
    pdf_crypt* crypt = doc->crypt;
    pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt));
    pdf_obj* entry = pdf_dict_get(ctx, encrypt, PDF_NAME(Perms));
    if (!pdf_is_string(ctx, entry) || pdf_to_str_len(ctx, entry) < 16)
        return false;
    const auto* perms = reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, entry));
    fz_aes aes;
    if (fz_aes_setkey_dec(&aes, key, 256) != 0)
        return false;
    unsigned char iv[16] = {};
    unsigned char plain[16];
    fz_aes_crypt_cbc(&aes, FZ_AES_DECRYPT, 16, iv, perms, plain); // one block: ECB
    const auto word = static_cast<unsigned int>(pdf_crypt_permissions(ctx, crypt));
    for (int i = 0; i < 4; ++i)
        if (plain[i] != ((word >> (8 * i)) & 0xff))
            return false;
    return memcmp(plain + 9, "adb", 3) == 0;
}

} // namespace

int mu::AuthenticatePassword(fz_context* ctx, pdf_document* doc, const char* utf8)
{
    const int auth = pdf_authenticate_password(ctx, doc, utf8);
    if (auth || !doc->crypt || (utf8 && *utf8))
        return auth;
    // The library tried the empty password as the open password, then as the owner's, and kept
    // the key the last try gave. That key is the file's only when the empty password is the owner's.
    const unsigned char* key = pdf_crypt_key(ctx, doc->crypt);
    const int revision = pdf_crypt_revision(ctx, doc->crypt);
    bool owner = false;
    if (key && revision >= 2 && revision <= 4)
        owner = KeyMatchesUserEntry(ctx, doc, key);
    else if (key && (revision == 5 || revision == 6))
        owner = KeyMatchesPermsEntry(ctx, doc, key);
    return owner ? 4 : 0;
}
