#pragma once
// Tools by name, compared without case as the application's tool registry finds them.

class IAppServices;
class IPDFTool;

bool IsToolNamed(const IPDFTool* tool, const char* name);
// Whether the host's current tool is the one of that name.
bool IsCurrentTool(IAppServices* host, const char* name);
