/*
 * Collects the engine's rectangles for a character range, grows them into lines in one pass and
 * can list the corner points of the result. Coordinates are page points with y growing upwards, so
 * top is the larger value. The order of the input matters: each rectangle is compared only with
 * the line being built, not with those already stored.
 */
#include "docview/TextMarkupQuads.h"

#include "engine/PdfTextPage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStepBackTolerance = 2.0f; // points

// A NaN or infinite edge would spoil the comparisons and unions that follow; zero width or height
// still passes.
bool IsUsable(const PdfRectF& r)
{
    return std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right) && std::isfinite(r.top) &&
           r.right >= r.left && r.top >= r.bottom;
}

// Inserts the line before the last element whose bottom is at or below its own, else at the end.
void StoreLine(std::vector<PdfRectF>& lines, const PdfRectF& line)
{
    // With bottoms 700 and 650 stored, a line at 680 goes before 650, giving 700, 680, 650.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->bottom <= line.bottom) {
            // base() points one past the element the reverse iterator names, so std::prev leads
            // back to it.
            lines.insert(std::prev(it.base()), line);
            return;
        }
    lines.push_back(line);
}

} // namespace

std::vector<PdfRectF> MergeTextMarkupLines(const std::vector<PdfRectF>& rects)
{
    std::vector<PdfRectF> lines;
    bool open = false;
    PdfRectF cur;
    for (const PdfRectF& r : rects) {
        if (!IsUsable(r))
            continue;
        if (!open) {
            cur = r;
            open = true;
            continue;
        }
        // For a rectangle from 680 up to 690, the current line ends only if its bottom is above
        // 695.
        const bool below = cur.bottom > r.top + r.Height() / 2;
        // If the line reaches 300, a rectangle starting at 298 still joins it and one at 297 does
        // not.
        const bool stepsBack = cur.right - kStepBackTolerance > r.left;
        if (below || stepsBack) {
            StoreLine(lines, cur);
            cur = r;
        } else {
            cur.left = std::min(cur.left, r.left);
            cur.bottom = std::min(cur.bottom, r.bottom);
            cur.right = std::max(cur.right, r.right);
            cur.top = std::max(cur.top, r.top);
        }
    }
    // The loop stores a line only when the next one begins, so the last is still pending here.
    if (open)
        StoreLine(lines, cur);
    return lines;
}

std::vector<PdfRectF> BuildTextMarkupQuads(IPdfEngineTextPage* text, int first, int last)
{
    if (!text || first < 0 || last < 0)
        return {};
    // GetRangeRect takes just an index, so this call must come first to set the range; a backward
    // selection 12 to 5 is asked for as 5 to 12.
    const int n = text->GetRangeRectCount(std::min(first, last), std::max(first, last));
    std::vector<PdfRectF> rects;
    rects.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i) {
        PdfRectF r;
        if (text->GetRangeRect(i, &r))
            rects.push_back(r);
    }
    return MergeTextMarkupLines(rects);
}

std::vector<PdfPointF> TextMarkupQuadPoints(const std::vector<PdfRectF>& lines)
{
    std::vector<PdfPointF> points;
    points.reserve(lines.size() * 4);
    for (const PdfRectF& r : lines) {
        points.push_back({r.left, r.top});
        points.push_back({r.right, r.top});
        points.push_back({r.left, r.bottom});
        points.push_back({r.right, r.bottom});
    }
    return points;
}
