#pragma once
// Where the viewer has been: positions kept as page-relative anchors (so they survive zoom and
// layout changes) in a back and a forward list, as a browser keeps them.

#include <cstdint>
#include <vector>

namespace vorel::viewer {

// Where a document coordinate lies against a page's span [a, b): a fraction of the span inside
// it, or a pixel distance from the nearer edge outside it (margins and gaps do not scale).
struct SpanAnchor {
    double fraction = 0;
    int64_t pixels = 0;
};

SpanAnchor AnchorIn(int64_t pos, int64_t a, int64_t b);
int64_t FromAnchor(const SpanAnchor& anchor, int64_t a, int64_t b);

struct ViewerPosition {
    int page = 0;
    // The client's top-left corner against the page: fractions of it, or pixels outside it.
    double fx = 0, fy = 0;
    int64_t dx = 0, dy = 0;
    double zoom = 1;
    int zoomMode = 1;

    bool SamePlace(const ViewerPosition& other) const;
};

class ViewerHistory {
public:
    static constexpr int kMaxSteps = 64;

    bool CanGoBack() const { return !back_.empty(); }
    bool CanGoForward() const { return !forward_.empty(); }
    // A jump away from `here`: it becomes the step to go back to; the forward steps are dropped.
    // Jumping from where the last jump started adds no step.
    void Push(const ViewerPosition& here);
    // The position to show instead of `here`, which is kept for the way back; false when there is
    // none.
    bool Back(const ViewerPosition& here, ViewerPosition& to) { return step(back_, forward_, here, to); }
    bool Forward(const ViewerPosition& here, ViewerPosition& to) { return step(forward_, back_, here, to); }

private:
    static bool step(std::vector<ViewerPosition>& from, std::vector<ViewerPosition>& to, const ViewerPosition& here,
                     ViewerPosition& out);

    std::vector<ViewerPosition> back_, forward_;
};

} // namespace vorel::viewer
