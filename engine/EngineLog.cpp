#include "engine/EngineLog.h"

#include <QtGlobal>
#include <mutex>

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
        qWarning("pdf engine error: %s", message.c_str());
    else
        qInfo("pdf engine warning: %s", message.c_str());
}
