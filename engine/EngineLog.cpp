#include "engine/EngineLog.h"

#include <mutex>

Q_LOGGING_CATEGORY(lcEngine, "vorel.engine")

namespace {
struct LogState {
    std::mutex mutex;
    EngineLogHook hook;
};
LogState& State()
{
    static LogState state;
    return state;
}
} // namespace

EngineLogHook SetEngineLogHook(EngineLogHook hook)
{
    std::lock_guard lock(State().mutex);
    std::swap(State().hook, hook);
    return hook;
}

void EngineLogMessage(EngineLogLevel level, const std::string& message)
{
    EngineLogHook hook;
    {
        std::lock_guard lock(State().mutex);
        hook = State().hook;
    }
    if (hook) {
        hook(level, message);
        return;
    }
    if (level == EngineLogLevel::Error)
        qCWarning(lcEngine, "pdf engine error: %s", message.c_str());
    else
        qCInfo(lcEngine, "pdf engine warning: %s", message.c_str());
}
