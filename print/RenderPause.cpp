#include "print/RenderPause.h"

#include <chrono>

CRenderPause::CRenderPause()
    : m_clock([] {
          using namespace std::chrono;
          return static_cast<std::uint32_t>(
              duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
      })
{
}

void CRenderPause::Start(std::uint32_t intervalMs)
{
    m_start = m_clock();
    m_interval = intervalMs;
}

int CRenderPause::NeedToPause()
{
    // Unsigned difference: a wrap of the clock between Start and now still gives the true time.
    const std::uint32_t elapsed = m_clock() - m_start;
    return elapsed > m_interval ? 1 : 0;
}
