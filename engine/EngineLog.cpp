/*
 * Hands each message to one shared hook, or to Qt's log when none is set.
 */
#include "engine/EngineLog.h"

#include <mutex>

Q_LOGGING_CATEGORY(lcEngine, "vorel.engine")

namespace {
struct LogState {
    std::mutex mutex;
    EngineLogHook hook;
};
LogState& SharedLogState()
{
    static LogState state;
    return state;
}
} // namespace

EngineLogHook SetEngineLogHook(EngineLogHook hook)
{
    std::lock_guard lock(SharedLogState().mutex);
    std::swap(SharedLogState().hook, hook);
    return hook;
}

void EngineLogMessage(EngineLogLevel level, const std::string& message)
{
    // The hook is copied under the lock and called after it is released, so it may itself log or
    // install another without deadlocking on the mutex.
    EngineLogHook hook;
    {
        std::lock_guard lock(SharedLogState().mutex);
        hook = SharedLogState().hook;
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
