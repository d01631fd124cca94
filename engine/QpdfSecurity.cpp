#include "engine/QpdfModule.h"

#include <QFile>

#define POINTERHOLDER_TRANSITION 4
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFWriter.hh>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

struct WriteStopped {};

// Hands qpdf's output on to the caller's writer.
class BlockPipeline final : public Pipeline {
public:
    explicit BlockPipeline(const std::function<bool(const char*, size_t)>& write)
        : Pipeline("vorel output", nullptr), m_write(write)
    {
    }
    void write(unsigned char const* data, size_t len) override
    {
        if (len && !m_write(reinterpret_cast<const char*>(data), len))
            throw WriteStopped{};
    }
    void finish() override {}

private:
    const std::function<bool(const char*, size_t)>& m_write;
};

// A reader that says nothing: the caller judges the result.
void MakeQuiet(QPDF& pdf)
{
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf.setLogger(logger);
    pdf.setSuppressWarnings(true);
}

// The rights of a permission word as the writer's settings take them.
struct Rights {
    bool accessibility, extract, assemble, annotate, fill, modify;
    qpdf_r3_print_e print;
};

Rights RightsOf(int word)
{
    auto bit = [word](int n) { return (word & (1 << (n - 1))) != 0; };
    Rights r{};
    r.modify = bit(4);
    r.extract = bit(5);
    r.annotate = bit(6);
    r.fill = bit(9);
    r.accessibility = bit(10);
    r.assemble = bit(11);
    r.print = bit(3) ? (bit(12) ? qpdf_r3p_full : qpdf_r3p_low) : qpdf_r3p_none;
    return r;
}

// The /Perms block of a 256-bit AES file: the permission word, the metadata flag and a check,
// enciphered under the file key (one AES block, no chaining).
bool MakePermsBlock(const std::string& fileKey, int permissions, bool encryptMetadata, std::string& perms)
{
    if (fileKey.size() != 32)
        return false;
    unsigned char plain[16];
    const auto p = static_cast<unsigned int>(permissions);
    for (int i = 0; i < 4; ++i)
        plain[i] = static_cast<unsigned char>((p >> (8 * i)) & 0xff);
    memset(plain + 4, 0xff, 4);
    plain[8] = encryptMetadata ? 'T' : 'F';
    plain[9] = 'a';
    plain[10] = 'd';
    plain[11] = 'b';
    if (RAND_bytes(plain + 12, 4) != 1)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char out[32];
    int n = 0, tail = 0;
    const bool ok = ctx &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char*>(fileKey.data()), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), out, &n, plain, 16) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), out + n, &tail) == 1 && n + tail == 16;
    if (ok)
        perms.assign(reinterpret_cast<const char*>(out), 16);
    return ok;
}

} // namespace

QString qpdfmodule::RewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                                    const std::function<bool(const char*, size_t)>& write)
{
    const QByteArray in = QFile::encodeName(source);
    try {
        QPDF pdf;
        MakeQuiet(pdf);
        pdf.processFile(in.constData(), openWith.constData());
        int R = 0, P = 0;
        const bool encrypted = pdf.isEncrypted(R, P);
        BlockPipeline out(write);
        // The file whose encryption a CopyFrom write takes; the writer reads it while it writes.
        std::unique_ptr<QPDF> from;
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        const Rights r = RightsOf(change.permissions);
        if (change.mode == QpdfSecurityChange::KeepPasswords) {
            // Only the permission word and the metadata flag change: the passwords' entries stay
            // valid as they are, since this format derives none of them from the word.
            if (!encrypted || R < 5 || !pdf.ownerPasswordMatched())
                return QStringLiteral("The file's own security cannot be kept with new permissions.");
            std::string perms;
            if (!MakePermsBlock(pdf.getEncryptionKey(), change.permissions, change.encryptMetadata, perms))
                return QStringLiteral("The permissions could not be sealed.");
            QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
            encrypt.replaceKey("/P", QPDFObjectHandle::newInteger(change.permissions));
            encrypt.replaceKey("/Perms", QPDFObjectHandle::newString(perms));
            encrypt.replaceKey("/EncryptMetadata", QPDFObjectHandle::newBool(change.encryptMetadata));
            writer.setPreserveEncryption(true);
        } else if (change.mode == QpdfSecurityChange::CopyFrom) {
            if (!change.from || change.from->Empty())
                return QStringLiteral("There is no protection to copy.");
            from = std::make_unique<QPDF>();
            MakeQuiet(*from);
            from->processMemoryFile("protection", change.from->pdf.constData(), size_t(change.from->pdf.size()),
                                    change.from->password.constData());
            writer.copyEncryptionParameters(*from);
        } else {
            const char* user = change.userPassword.constData();
            const char* owner = change.ownerPassword.constData();
            switch (change.algorithm) {
            case 3:
                writer.setR6EncryptionParameters(user, owner, r.accessibility, r.extract, r.assemble, r.annotate,
                                                 r.fill, r.modify, r.print, change.encryptMetadata);
                break;
            case 1:
            case 2:
                // The older formats name the metadata choice only from revision 4 on.
                writer.setR4EncryptionParametersInsecure(user, owner, r.accessibility, r.extract, r.assemble,
                                                         r.annotate, r.fill, r.modify, r.print, change.encryptMetadata,
                                                         change.algorithm == 2);
                break;
            default:
                return QStringLiteral("Unknown encryption algorithm.");
            }
        }
        writer.write();
        return {};
    } catch (const WriteStopped&) {
        return QStringLiteral("The file could not be written.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QpdfOpenPassword qpdfmodule::FindOpenPassword(const QString& path, const QByteArray& ownerPassword)
{
    QpdfOpenPassword result;
    const QByteArray in = QFile::encodeName(path);
    try {
        QPDF pdf;
        MakeQuiet(pdf);
        pdf.processFile(in.constData(), ownerPassword.constData());
        int R = 0, P = 0;
        if (!pdf.isEncrypted(R, P) || !pdf.ownerPasswordMatched())
            return result;
        result.readable = true;
        // The empty password opens the file as its user: it has no open password. (Where the owner
        // password is the empty one, the empty password opens the file as its owner only.)
        try {
            QPDF empty;
            MakeQuiet(empty);
            empty.processFile(in.constData(), "");
            if (empty.userPasswordMatched())
                return result;
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() != qpdf_e_password)
                return QpdfOpenPassword{};
        }
        result.exists = true;
        if (R < 5) {
            const std::string user = pdf.getTrimmedUserPassword();
            result.known = !user.empty();
            result.password = QByteArray(user.data(), qsizetype(user.size()));
        } else {
            result.keepable = true;
        }
    } catch (const std::exception&) {
        return QpdfOpenPassword{};
    }
    return result;
}

QpdfSecurityTemplate qpdfmodule::CaptureSecurity(const QString& path, const QByteArray& password, QString* error)
{
    QpdfSecurityTemplate result;
    const QByteArray in = QFile::encodeName(path);
    try {
        QPDF source;
        MakeQuiet(source);
        source.processFile(in.constData(), password.constData());
        int R = 0, P = 0;
        if (!source.isEncrypted(R, P))
            return result;
        // A document without pages that carries the source's encryption, its identifier and its
        // key: the writer copies all of them from it later, as from the source itself.
        QPDF shell;
        MakeQuiet(shell);
        shell.emptyPDF();
        QPDFWriter writer(shell);
        writer.setOutputMemory();
        writer.copyEncryptionParameters(source);
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        result.pdf = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        memset(buffer->getBuffer(), 0, buffer->getSize());
        result.password = password;
        result.revision = R;
        result.permissions = P;
        result.ownerAccess = source.ownerPasswordMatched();
        return result;
    } catch (const std::exception& e) {
        result.Wipe();
        if (error)
            *error = QString::fromUtf8(e.what());
        return result;
    }
}
