#pragma once
// The "EditContent" module: the touch-up tool ("EditPara") and the add-image tool ("AddImage").

#include "app/Listeners.h"
#include "app/ToolInterfaces.h"

#include <memory>

class CEditContentModule : public IModule {
public:
    const char* GetName() const override { return "EditContent"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    void Init() override;

protected:
    ~CEditContentModule() override;

private:
    IAppServices* m_host = nullptr;
    IPDFTool* m_touchUp = nullptr;
    IPDFTool* m_addImage = nullptr;
    std::unique_ptr<ISelectionHandler> m_imageHandler, m_pathHandler;
    std::unique_ptr<IDocEventSink> m_docNotices;
};

// The module's factory for start-up.
IModule* CreateEditContentModule(IAppServices* host);
