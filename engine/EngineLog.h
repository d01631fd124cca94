#pragma once
// One log for every warning and error the PDF library reports. Messages go to Qt's log unless a
// hook is installed (tests install one to fail on unexpected warnings).

#include <functional>
#include <string>

enum class EngineLogLevel { Warning, Error };

using EngineLogHook = std::function<void(EngineLogLevel level, const std::string& message)>;

// Installs a hook (empty restores the default); returns the previous one. Thread-safe; the hook
// may be called from any thread that uses the engine.
EngineLogHook SetEngineLogHook(EngineLogHook hook);

// Routes one message through the current hook.
void EngineLogMessage(EngineLogLevel level, const std::string& message);
