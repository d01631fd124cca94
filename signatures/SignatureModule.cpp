/*
 * Creates the place-signature tool, hands it the host and registers it in three roles, keeping it
 * until the module is destroyed.
 */
#include "signatures/SignatureModule.h"

#include "app/AppServices.h"
#include "signatures/PlaceSignTool.h"

void CSignatureModule::Init()
{
    // Without a host nothing happens, and a second call must not register another tool.
    if (m_pTool || !m_pHost)
        return;
    m_pTool = new CPlaceSignTool;
    m_pTool->SetHost(m_pHost);
    m_pHost->RegisterTool(m_pTool);
    m_pHost->RegisterDocEventSink(m_pTool);
    m_pHost->RegisterSignatureFileSink(m_pTool);
}

CSignatureModule::~CSignatureModule()
{
    if (m_pTool)
        m_pTool->Release(); // by hand: the module owns its tool
}

IModule* CreateSignatureModule(IAppServices* host)
{
    auto* module = new CSignatureModule;
    module->SetHost(host);
    return module;
}
