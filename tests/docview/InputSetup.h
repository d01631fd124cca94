#pragma once
// The input subsystem registered on an application object as start-up does, and a document
// template that hands out the one open document: shared by the tests and the benchmarks that
// drive a real page view (so it holds nothing of a test framework).

#include "app/AppFactories.h"
#include "app/AppServicesImpl.h"
#include "docview/InputFactories.h"

#include <functional>
#include <memory>

namespace inputsetup {

// The "Hand" tool as the default and current tool, the "Base" sink, and the input's modules made
// and started; `more` adds the factories of further subsystems, whose modules start after them.
inline void InstallInputTools(CAppServices& app, const std::function<void(AppFactories&)>& more = {})
{
    AppFactories factories;
    FillInputFactories(factories);
    if (more)
        more(factories);
    IPDFTool* hand = factories.handTool(&app);
    auto base = factories.baseSink(&app);
    app.RegisterTool(hand);
    app.RegisterViewEventSink(base.get());
    app.SetDefaultToolAndSink(hand, std::move(base));
    app.SetCurrentToolObject(hand, 1);
    for (auto& make : factories.modules) {
        IModule* module = make(&app);
        app.RegisterModule(module);
        module->Init();
    }
}

// The document template of a window of one document: the document `*doc` points to is the
// active one (null while none is open).
class OneDocumentTemplate : public IDocumentTemplate {
public:
    explicit OneDocumentTemplate(IDocServices** doc) : m_doc(doc) {}
    IDocServices* GetActiveDocument() override { return *m_doc; }
    IDocServices* OpenDocumentFile(const QString&) override { return nullptr; }
    IDocServices* OpenEngineDocument(IPdfEngineDocument*, const QString&, bool) override { return nullptr; }

private:
    IDocServices** m_doc;
};

} // namespace inputsetup
