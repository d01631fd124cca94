#pragma once
// The "Signature" module: makes the place-signature tool and registers it as a tool, a
// document-event sink and a signature-file sink.

#include "app/ToolInterfaces.h"

class CPlaceSignTool;

class CSignatureModule : public IModule {
public:
    const char* GetName() const override { return "Signature"; }
    void SetHost(IAppServices* host) override { m_pHost = host; }
    void Release() override { delete this; }
    void Init() override;

protected:
    ~CSignatureModule() override;

private:
    CPlaceSignTool* m_pTool = nullptr;
    IAppServices* m_pHost = nullptr;
};

// The module's factory for start-up.
IModule* CreateSignatureModule(IAppServices* host);
