// The entry of the PDF rewriting module (built apart from the engine, see engine/QpdfModule.h).
#include "engine/QpdfModule.h"
#include "platform/ProgramModule.h"

namespace {

// Holds no state: each member hands its arguments to the qpdfmodule function of the same name,
// where exceptions derived from std::exception are caught and turned into result values.
class CQpdfModule final : public IQpdfModule {
public:
    QpdfRewriteResult RewriteCompressed(const QString& source, const QByteArray& password, const QString& target,
                                        const std::function<bool(int)>& progress) override
    {
        // The qualifier is needed: the bare name would find this member first and call itself
        // without end.
        return qpdfmodule::RewriteCompressed(source, password, target, progress);
    }
    QString RewriteSecurity(const QString& source, const QByteArray& openWith, const QpdfSecurityChange& change,
                            const std::function<bool(const char*, size_t)>& write) override
    {
        return qpdfmodule::RewriteSecurity(source, openWith, change, write);
    }
    QpdfOpenPassword FindOpenPassword(const QString& path, const QByteArray& ownerPassword) override
    {
        return qpdfmodule::FindOpenPassword(path, ownerPassword);
    }
    QpdfSecurityTemplate CaptureSecurity(const QString& path, const QByteArray& password, QString* error) override
    {
        return qpdfmodule::CaptureSecurity(path, password, error);
    }
};

} // namespace

// Looked up by the string in kQpdfModuleEntry, so renaming one without the other still compiles
// but leaves the engine without its module.
VOREL_MODULE_ENTRY IQpdfModule* VorelQpdfModule(int version)
{
    return ModuleInterfaceFor<IQpdfModule, CQpdfModule>(version);
}
