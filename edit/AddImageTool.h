#pragma once
// The "AddImage" tool: a click on a page asks for a picture file and places it centred on the
// click, at one point per pixel (scaled down to fit the page), selected, with undo; the touch-up
// tool then takes over so the new image can be moved at once.

#include "app/ToolInterfaces.h"

class CAddImageTool : public IPDFTool {
public:
    const char* GetName() const override { return "AddImage"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    int Activate(int flag) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;

protected:
    ~CAddImageTool() override = default;

private:
    IAppServices* m_host = nullptr;
};
