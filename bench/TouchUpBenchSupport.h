#pragma once
// What the touch-up benchmarks share: an application object without a frame, a document template
// that hands out the one open document, and the touch-up tool registered as the program does it.

#include "app/AppFactories.h"
#include "app/AppServicesImpl.h"
#include "docview/InputFactories.h"
#include "edit/EditModule.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "platform/WinApp.h"

namespace bench {

class TouchUpApp : public CWinApp, public CAppServices {
public:
    TouchUpApp() : CWinApp(QStringLiteral("VorelPDFBench")) {}
};

class OneDocument : public IDocumentTemplate {
public:
    explicit OneDocument(IDocServices* doc) : m_doc(doc) {}
    IDocServices* GetActiveDocument() override { return m_doc; }
    IDocServices* OpenDocumentFile(const QString&) override { return nullptr; }
    IDocServices* OpenEngineDocument(IPdfEngineDocument*, const QString&, bool) override { return nullptr; }

private:
    IDocServices* m_doc;
};

// The hand tool as the default and the content-editing module (with "EditPara") registered; the
// engine must be loaded.
inline void InstallTouchUpTool(TouchUpApp& app)
{
    MuInstallTextAndAnnotMakers();
    AppFactories factories;
    FillInputFactories(factories);
    IPDFTool* hand = factories.handTool(&app);
    auto base = factories.baseSink(&app);
    app.RegisterTool(hand);
    app.RegisterViewEventSink(base.get());
    app.SetDefaultToolAndSink(hand, std::move(base));
    IModule* module = CreateEditContentModule(&app);
    app.RegisterModule(module);
    module->Init();
}

} // namespace bench
