#pragma once
// What the simple annotation tools share: the host they were given, deletion on Release, and no
// event sink of their own (the page view's input reaches them through the tool calls).

#include "app/ToolInterfaces.h"

class CAnnotToolBase : public IPDFTool {
public:
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    IViewEventSink* GetEventSink() override { return nullptr; }

protected:
    ~CAnnotToolBase() override = default;
    IAppServices* m_host = nullptr;
};
