/*
 * Matches a tool's Latin-1 name against a given one; a null tool or host counts as no match.
 */
#include "docview/ToolNames.h"

#include "app/AppServices.h"
#include "app/ToolInterfaces.h"

#include <QString>

bool IsToolNamed(const IPDFTool* tool, const char* name)
{
    return tool && QString::fromLatin1(tool->GetName()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsCurrentTool(IAppServices* host, const char* name) { return host && IsToolNamed(host->GetCurrentTool(), name); }
