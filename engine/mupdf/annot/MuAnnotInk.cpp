// Ink strokes: hit test, erasing with a rectangle, and fitting into a rectangle.

#include "engine/mupdf/annot/MuAnnot.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// No clamping here: the parameters come from Clip, which keeps them within 0 and 1.
PdfPointF Lerp(PdfPointF a, PdfPointF b, float t) { return PdfPointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The part of segment a-b inside the rectangle as parameters t0 <= t1 (Liang-Barsky).
std::optional<std::pair<float, float>> Clip(PdfPointF a, PdfPointF b, const PdfRectF& r)
{
    // The interval starts as the whole segment, and each side of the rectangle can only narrow it,
    // so a result always lies within 0 and 1.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - r.left, r.right - a.x, a.y - r.bottom, r.top - a.y};
    // For a = (0, 0), b = (10, 0) and a rectangle from x 4 to 6 and y -1 to 1, the left side gives
    // -4 / -10 = 0.4 for t0 and the right side 6 / 10 = 0.6 for t1. The other two sides are
    // parallel to the segment and change nothing.
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, or a and b are the same point: there is no crossing to divide
        // for, and the sign of q alone tells whether the segment is outside. This lets callers
        // test a single point by passing it twice.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equal parameters pass, so a segment that only touches an edge or corner counts as
        // inside.
        if (t0 > t1)
            return std::nullopt;
    }
    return std::make_pair(t0, t1);
}

} // namespace

MuAnnot::Strokes MuAnnot::ReadInk() const
{
    Strokes strokes;
    if (m_code != kPdfAnnotInk)
        return strokes;
    MuAnnotScope s(m_list);
    if (!s.ok)
        return strokes;
    int count = 0;
    pdf_obj* ink = nullptr;
    if (!mu::TryCall(s.ctx, [&] {
            ink = pdf_dict_get(s.ctx, m_obj, PDF_NAME(InkList));
            count = pdf_array_len(s.ctx, ink);
        }))
        return strokes;
    // The vectors grow outside the library calls, since a library error jumps out of the call
    // without running destructors.
    strokes.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int n = 0;
        pdf_obj* stroke = nullptr;
        // The result is not checked: a stroke that cannot be read stays in the list as an empty
        // one, so the indexes still match /InkList.
        mu::TryCall(s.ctx, [&] {
            stroke = pdf_array_get(s.ctx, ink, i);
            // Coordinates come in pairs, and an odd last number is ignored: five numbers give two
            // points.
            n = pdf_array_len(s.ctx, stroke) / 2;
        });
        std::vector<PdfPointF>& pts = strokes[size_t(i)];
        pts.resize(size_t(n));
        mu::TryCall(s.ctx, [&] {
            for (int k = 0; k < n; ++k)
                pts[size_t(k)] =
                    PdfPointF{pdf_array_get_real(s.ctx, stroke, 2 * k), pdf_array_get_real(s.ctx, stroke, 2 * k + 1)};
        });
    }
    return strokes;
}

bool MuAnnot::WriteInk(const Strokes& strokes)
{
    // The rectangle follows the strokes until the appearance is rebuilt.
    const float pad = std::max(GetBorderWidth(), 1.0f);
    PdfRectF bounds{};
    bool any = false;
    for (const auto& stroke : strokes) {
        for (const PdfPointF& p : stroke) {
            if (!any) {
                bounds = PdfRectF{p.x, p.y, p.x, p.y};
                any = true;
            }
            bounds = PdfRectF{std::min(bounds.left, p.x), std::min(bounds.bottom, p.y), std::max(bounds.right, p.x),
                              std::max(bounds.top, p.y)};
        }
    }
    const bool ok = Edit([&](fz_context* ctx, pdf_document*) {
        // This puts a new array in place of the old one, so the caller has to pass every stroke
        // that is to remain.
        pdf_obj* list = pdf_dict_put_array(ctx, m_obj, PDF_NAME(InkList), int(strokes.size()));
        for (const auto& stroke : strokes) {
            pdf_obj* array = pdf_array_push_array(ctx, list, int(2 * stroke.size()));
            for (const PdfPointF& p : stroke) {
                pdf_array_push_real(ctx, array, p.x);
                pdf_array_push_real(ctx, array, p.y);
            }
        }
        // Without a single point there are no bounds, and the old /Rect stays.
        if (any)
            pdf_dict_put_rect(ctx, m_obj, PDF_NAME(Rect),
                              fz_rect{bounds.left - pad, bounds.bottom - pad, bounds.right + pad, bounds.top + pad});
    });
    return ok && UpdateAppearance();
}

int MuAnnot::HitsInkRect(const PdfRectF& rect) const
{
    if (!Shown())
        return 0;
    const PdfRectF r = rect.Normalised();
    for (const auto& stroke : ReadInk()) {
        for (size_t i = 0; i < stroke.size(); ++i) {
            const PdfPointF a = stroke[i];
            // The last point is paired with itself, so a stroke of one point can be hit too.
            const PdfPointF b = i + 1 < stroke.size() ? stroke[i + 1] : a;
            if (Clip(a, b, r))
                return 1;
        }
    }
    return 0;
}

int MuAnnot::EraseInkRect(const PdfRectF& rect)
{
    if (m_code != kPdfAnnotInk)
        return 0;
    const PdfRectF r = rect.Normalised();
    Strokes kept;
    // Ends the current piece. Fewer than two points make no line and are dropped; clearing the run
    // lets the next piece start afresh.
    auto flush = [&](std::vector<PdfPointF>& run) {
        if (run.size() >= 2)
            kept.push_back(run);
        run.clear();
    };
    bool changed = false;
    for (const auto& stroke : ReadInk()) {
        std::vector<PdfPointF> run;
        // A dot has no segments for the loop below, so it is tested by itself and either kept
        // whole or removed.
        if (stroke.size() == 1) {
            const PdfPointF p = stroke[0];
            if (p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top)
                changed = true;
            else
                kept.push_back(stroke);
            continue;
        }
        for (size_t i = 0; i + 1 < stroke.size(); ++i) {
            const PdfPointF a = stroke[i], b = stroke[i + 1];
            const auto inside = Clip(a, b, r);
            // True at the start of a stroke and after a segment that ended inside the rectangle.
            // The point added here is taken off again below if it lies inside as well.
            if (run.empty())
                run.push_back(a);
            if (!inside) {
                run.push_back(b);
                continue;
            }
            changed = true;
            // Keep what lies before and after the rectangle, cutting the stroke there.
            if (inside->first > 0)
                run.push_back(Lerp(a, b, inside->first));
            else
                run.pop_back();
            flush(run);
            if (inside->second < 1) {
                run.push_back(Lerp(a, b, inside->second));
                run.push_back(b);
            }
        }
        flush(run);
    }
    // Nothing was touched, so neither the dictionary nor the appearance is rewritten. If
    // everything was erased, an empty list is still written.
    if (!changed)
        return 0;
    return WriteInk(kept) ? 1 : 0;
}

int MuAnnot::ScaleToRect(const PdfRectF& rect)
{
    Strokes strokes = ReadInk();
    bool any = false;
    PdfRectF from{};
    for (const auto& stroke : strokes) {
        for (const PdfPointF& p : stroke) {
            from = any ? PdfRectF{std::min(from.left, p.x), std::min(from.bottom, p.y), std::max(from.right, p.x),
                                  std::max(from.top, p.y)}
                       : PdfRectF{p.x, p.y, p.x, p.y};
            any = true;
        }
    }
    if (!any)
        return 0;
    // The strokes fill the target inside the room their line width needs.
    const PdfRectF to = rect.Normalised();
    // Half the line width on each side, but at most half the target's width or height, so the
    // sizes below cannot become negative.
    const float inset = std::min({std::max(GetBorderWidth(), 1.0f) / 2, to.Width() / 2, to.Height() / 2});
    // With a target 100 wide and a border of 2 the inset is 1, so strokes 49 wide are scaled by 98
    // / 49 = 2. A vertical line has no width to divide by and keeps scale 1. The axes scale
    // separately, so proportions may change.
    const float sx = from.Width() > 0 ? (to.Width() - 2 * inset) / from.Width() : 1;
    const float sy = from.Height() > 0 ? (to.Height() - 2 * inset) / from.Height() : 1;
    for (auto& stroke : strokes) {
        for (PdfPointF& p : stroke)
            p = PdfPointF{to.left + inset + (p.x - from.left) * sx, to.bottom + inset + (p.y - from.bottom) * sy};
    }
    return WriteInk(strokes) ? 1 : 0;
}

int MuAnnot::GetStrokeCounts(int* counts, int max) const
{
    // The return value is the full number of strokes even if `counts` is null or `max` is smaller,
    // so a caller can ask for the size first.
    const Strokes strokes = ReadInk();
    for (int i = 0; counts && i < max && i < int(strokes.size()); ++i)
        counts[i] = int(strokes[size_t(i)].size());
    return int(strokes.size());
}

int MuAnnot::SetInkStrokes(const PdfPointF* points, const int* counts, int strokes)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    if (m_code != kPdfAnnotInk || !points || !counts || strokes <= 0)
        return 0;
    Strokes out;
    // The points of all strokes lie one after another, so `points` must hold as many as the counts
    // add up to.
    const PdfPointF* p = points;
    for (int i = 0; i < strokes; ++i) {
        // A negative count would move the pointer backwards; the whole call is refused before
        // anything is written.
        if (counts[i] < 0)
            return 0;
        if (counts[i] >= 2)
            out.emplace_back(p, p + counts[i]);
        // Skipped strokes advance it too, or the next stroke would start at the wrong points.
        p += counts[i];
    }
    // If no stroke has two points, the ink already there is left alone.
    return !out.empty() && WriteInk(out) ? 1 : 0;
}
