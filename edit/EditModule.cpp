#include "edit/EditModule.h"

#include "app/AppServices.h"
#include "edit/AddImageTool.h"
#include "edit/PageObjSelectionHandler.h"
#include "edit/TouchUpTool.h"

CEditContentModule::~CEditContentModule()
{
    if (m_touchUp)
        m_touchUp->Release();
    if (m_addImage)
        m_addImage->Release();
}

void CEditContentModule::Init()
{
    if (m_touchUp || !m_host)
        return;
    m_touchUp = new CTouchUpTool();
    m_addImage = new CAddImageTool();
    for (IPDFTool* tool : {m_touchUp, m_addImage}) {
        tool->SetHost(m_host);
        m_host->RegisterTool(tool);
    }
    m_imageHandler = std::make_unique<CPageObjSelectionHandler>("ImgObj");
    m_pathHandler = std::make_unique<CPageObjSelectionHandler>("PathObj");
    m_host->RegisterSelectionHandler(m_imageHandler.get());
    m_host->RegisterSelectionHandler(m_pathHandler.get());
}

IModule* CreateEditContentModule(IAppServices* host)
{
    auto* module = new CEditContentModule();
    module->SetHost(host);
    return module;
}
