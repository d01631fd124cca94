#pragma once
// The "SelectText" module: contributes the select-text tool.

#include "app/ToolInterfaces.h"

class CSelectTextTool;

class CSelectTextModule : public IModule {
public:
    const char* GetName() const override { return "SelectText"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    void Init() override;

protected:
    ~CSelectTextModule() override;

private:
    IAppServices* m_host = nullptr;
    CSelectTextTool* m_tool = nullptr; // owned; released with the module
};
