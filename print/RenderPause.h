#pragma once
// The time slice after which a long rendering step hands control back, on a monotonic clock.

#include "engine/EngineCallbacks.h"

#include <cstdint>
#include <functional>

class CRenderPause : public IEnginePause {
public:
    // Milliseconds of a monotonic clock; wraps at 2^32.
    using Clock = std::function<std::uint32_t()>;
    CRenderPause();
    explicit CRenderPause(Clock clock) : m_clock(std::move(clock)) {}

    void Start(std::uint32_t intervalMs);
    // 1 once more than the interval has passed since Start (and until the next Start), else 0.
    int NeedToPause() override;

    static constexpr std::uint32_t kSliceMs = 70;

private:
    Clock m_clock;
    std::uint32_t m_interval = 0;
    std::uint32_t m_start = 0;
};
