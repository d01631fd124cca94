#pragma once
// The annotation module ("module_annotation"): makes and registers the drawing tools, the per-type
// annotation handlers and the "Annot" view-event sink, and owns them.

#include "app/ToolInterfaces.h"

#include <memory>
#include <vector>

class CAnnotEventSink;
class CAnnotHandlerBase;
struct AppFactories;

class CAnnotModule : public IModule {
public:
    static IModule* Create(IAppServices* host);

    const char* GetName() const override { return "module_annotation"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    void Init() override;

protected:
    ~CAnnotModule() override;

private:
    void AddTool(IPDFTool* tool);
    void AddHandler(std::unique_ptr<CAnnotHandlerBase> handler);

    IAppServices* m_host = nullptr;
    std::vector<IPDFTool*> m_tools; // released with the module
    std::vector<std::unique_ptr<CAnnotHandlerBase>> m_handlers;
    std::unique_ptr<CAnnotEventSink> m_sink;
};

// Adds the module to the application's module table.
void FillAnnotFactories(AppFactories& factories);
