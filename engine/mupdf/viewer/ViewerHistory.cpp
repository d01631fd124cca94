/*
 * Keeps visited view positions on two stacks for stepping back and forth, and expresses a
 * coordinate relative to a span so that it can be restored after the span changes size.
 */
#include "engine/mupdf/viewer/ViewerHistory.h"
#include "platform/Rounding.h"

#include <cmath>
#include <cstdlib>

namespace vorel::viewer {

SpanAnchor AnchorIn(int64_t pos, int64_t a, int64_t b)
{
    if (pos < a)
        return {0.0, pos - a};
    // Also catches an empty span (a == b), so the division below never has a zero divisor.
    if (pos >= b)
        return {1.0, pos - b};
    return {double(pos - a) / double(b - a), 0};
}

int64_t FromAnchor(const SpanAnchor& anchor, int64_t a, int64_t b)
{
    // Position 150 in 100..300 has fraction 0.25, which gives 200 in 100..500.
    return a + RoundToInt64(anchor.fraction * double(b - a)) + anchor.pixels;
}

bool ViewerPosition::SamePlace(const ViewerPosition& o) const
{
    return page == o.page && dx == o.dx && dy == o.dy && std::abs(fx - o.fx) < 1e-9 && std::abs(fy - o.fy) < 1e-9 &&
           zoom == o.zoom && zoomMode == o.zoomMode;
}

void ViewerHistory::Push(const ViewerPosition& here)
{
    if (!back_.empty() && back_.back().SamePlace(here))
        return;
    back_.push_back(here);
    if (int(back_.size()) > kMaxSteps)
        back_.erase(back_.begin());
    forward_.clear();
}

bool ViewerHistory::step(std::vector<ViewerPosition>& from, std::vector<ViewerPosition>& to, const ViewerPosition& here,
                         ViewerPosition& out)
{
    if (from.empty())
        return false;
    // Saved before out is written, so here and out may be the same object.
    to.push_back(here);
    out = from.back();
    from.pop_back();
    return true;
}

} // namespace vorel::viewer
