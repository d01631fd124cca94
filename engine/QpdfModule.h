#pragma once
// The PDF rewriting module: qpdf and libcrypto sit behind it, loaded on the first rewrite rather
// than at every start. The engine's QpdfRewrite.h and QpdfSecurity.h calls go through this
// interface; the module's sources implement it.

#include "engine/QpdfRewrite.h"
#include "engine/QpdfSecurity.h"

class IQpdfModule {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 2;
    virtual QpdfRewriteResult RewriteCompressed(const QString& source, const QByteArray& password,
                                                const QString& target, const std::function<bool(int)>& progress) = 0;
    virtual QString RewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                                    const std::function<bool(const char*, size_t)>& write) = 0;
    virtual QpdfOpenPassword FindOpenPassword(const QString& path, const QByteArray& ownerPassword) = 0;
    virtual QpdfSecurityTemplate CaptureSecurity(const QString& path, const QByteArray& password, QString* error) = 0;

protected:
    ~IQpdfModule() = default;
};

// The module's file and its entry: IQpdfModule* VorelQpdfModule(int version), null for a version
// it does not speak.
inline constexpr const char* kQpdfModuleFile = "vorel_engine_qpdf.so";
inline constexpr const char* kQpdfModuleEntry = "VorelQpdfModule";

// Inside the module: the work behind each member.
namespace qpdfmodule {
QpdfRewriteResult RewriteCompressed(const QString& source, const QByteArray& password, const QString& target,
                                    const std::function<bool(int)>& progress);
QString RewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                        const std::function<bool(const char*, size_t)>& write);
QpdfOpenPassword FindOpenPassword(const QString& path, const QByteArray& ownerPassword);
QpdfSecurityTemplate CaptureSecurity(const QString& path, const QByteArray& password, QString* error);
} // namespace qpdfmodule
