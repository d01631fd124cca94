// The engine's qpdf calls, made through the PDF rewriting module loaded on first use.
#include "engine/QpdfModule.h"
#include "platform/ProgramModule.h"

namespace {

// The one module object shared by every call below; it is built on the first call, and C++ lets
// just one thread build it when several arrive together.
CProgramModule& Module()
{
    static CProgramModule module(kQpdfModuleFile, kQpdfModuleEntry);
    return module;
}

IQpdfModule* Qpdf() { return Module().Open<IQpdfModule>(); }

// Opens the module a second time just to have `why` filled in, so it is meant for use after Qpdf()
// has given null.
QString Missing()
{
    QString why;
    Module().Open<IQpdfModule>(&why, QStringLiteral("it is of another version"));
    return QStringLiteral("The PDF rewriting module is not available: %1").arg(why);
}

} // namespace

QpdfRewriteResult QpdfRewriteCompressed(const QString& source, const QByteArray& password, const QString& target,
                                        const std::function<bool(int)>& progress)
{
    if (IQpdfModule* qpdf = Qpdf())
        return qpdf->RewriteCompressed(source, password, target, progress);
    // `ok` and `cancelled` both stay false, so the caller sees a failure and not a stop asked for
    // through `progress`.
    QpdfRewriteResult failed;
    failed.error = Missing();
    return failed;
}

// An empty string means success, so a missing module has to answer with text; `write` is then
// never called.
QString QpdfRewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                            const std::function<bool(const char*, size_t)>& write)
{
    IQpdfModule* qpdf = Qpdf();
    return qpdf ? qpdf->RewriteSecurity(source, openWith, change, write) : Missing();
}

QpdfOpenPassword QpdfFindOpenPassword(const QString& path, const QByteArray& ownerPassword)
{
    // Without the module nothing is learnt, as for a file qpdf cannot read.
    IQpdfModule* qpdf = Qpdf();
    return qpdf ? qpdf->FindOpenPassword(path, ownerPassword) : QpdfOpenPassword{};
}

QpdfSecurityTemplate QpdfCaptureSecurity(const QString& path, const QByteArray& password, QString* error)
{
    if (IQpdfModule* qpdf = Qpdf())
        return qpdf->CaptureSecurity(path, password, error);
    // An unencrypted file also yields an empty template but leaves `error` untouched, so only this
    // text tells the two apart.
    if (error)
        *error = Missing();
    return {};
}
