#pragma once
// One log for every warning and error the PDF library reports. Messages go to Qt's log under the
// category "vorel.engine" (errors as warnings, the library's warnings as info; filter them with
// QT_LOGGING_RULES="vorel.engine.info=false") unless a hook is installed (tests install one to
// fail on unexpected warnings).

#include <QLoggingCategory>

#include <functional>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

enum class EngineLogLevel { Warning, Error };

using EngineLogHook = std::function<void(EngineLogLevel level, const std::string& message)>;

// Installs a hook (empty restores the default); returns the previous one. Thread-safe; the hook
// may be called from any thread that uses the engine.
EngineLogHook SetEngineLogHook(EngineLogHook hook);

// Routes one message through the current hook.
void EngineLogMessage(EngineLogLevel level, const std::string& message);
