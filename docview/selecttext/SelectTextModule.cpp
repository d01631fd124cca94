/*
 * Creates one tool, registers it with the host, and releases it at destruction.
 */
#include "docview/selecttext/SelectTextModule.h"

#include "app/AppServices.h"
#include "docview/selecttext/SelectTextTool.h"

CSelectTextModule::~CSelectTextModule()
{
    if (m_tool)
        m_tool->Release(); // by hand: the module owns its tool
}

void CSelectTextModule::Init()
{
    // A repeated call keeps the first tool.
    if (m_tool || !m_host)
        return;
    m_tool = new CSelectTextTool();
    m_tool->SetHost(m_host);
    m_host->RegisterTool(m_tool);
}
