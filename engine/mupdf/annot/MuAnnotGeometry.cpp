// Annotation geometry: rectangle, points of each type, hit tests and moving. Everything is
// written in PDF user space, which is what the engine calls page points.

#include "engine/mupdf/annot/MuAnnot.h"

#include "engine/mupdf/annot/MuAnnotScope.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reads, writes, moves and hit-tests the shape of an annotation, choosing the dictionary key by
// type: /L for lines, /Vertices for polygons and polylines, /InkList for ink, /QuadPoints for text
// markup, and /Rect for the rest. GetVertexCount and GetVertices flatten these into one list of
// points, and HitTest and GetMarkupEnds build on them. SetPoints writes the points first and then
// sets /Rect around them, so the two stay in step. Move shifts all the keys in one edit.
constexpr float kHitSlop = 3.0f; // points added around strokes for hit tests

// These four types keep their shape as quads of four points in /QuadPoints.
bool IsTextMarkup(int code)
{
    return code == kPdfAnnotHighlight || code == kPdfAnnotUnderline || code == kPdfAnnotSquiggly ||
           code == kPdfAnnotStrikeOut;
}

void PutPoints(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* key, const PdfPointF* p, int n)
{
    pdf_obj* array = pdf_new_array(ctx, doc, 2 * n);
    // The array goes into the dictionary before it is filled, which hands over ownership: if a
    // later push throws, nothing leaks. An older value under the key is replaced.
    pdf_dict_put_drop(ctx, dict, key, array);
    for (int i = 0; i < n; ++i) {
        pdf_array_push_real(ctx, array, p[i].x);
        pdf_array_push_real(ctx, array, p[i].y);
    }
}

// Adds (dx, dy) to the coordinate pairs of a number array, or of each array in an array.
void ShiftPairs(fz_context* ctx, pdf_obj* array, float dx, float dy)
{
    // A missing key gives length 0, so callers can pass the result of a lookup unchecked.
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i < n; ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        // /InkList holds one array per stroke, hence the recursion.
        if (pdf_is_array(ctx, item)) {
            ShiftPairs(ctx, item, dx, dy);
            continue;
        }
        // Skipped items still count in the index, so x and y keep their even and odd places.
        if (!pdf_is_number(ctx, item))
            continue;
        // Even places take dx, odd ones dy: [10 20 30 40] moved by (5, -1) becomes [15 19 35 39].
        pdf_array_put_drop(ctx, array, i, pdf_new_real(ctx, pdf_to_real(ctx, item) + ((i % 2) ? dy : dx)));
    }
}

// Reads p[0] before the loop, so n must be at least 1. The points (4, 9) and (1, 2) with pad 1
// give left 0, bottom 1, right 5, top 10.
PdfRectF Bounds(const PdfPointF* p, int n, float pad)
{
    PdfRectF r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        r.left = std::min(r.left, p[i].x);
        r.right = std::max(r.right, p[i].x);
        r.bottom = std::min(r.bottom, p[i].y);
        r.top = std::max(r.top, p[i].y);
    }
    r.left -= pad;
    r.bottom -= pad;
    r.right += pad;
    r.top += pad;
    return r;
}

// Projects p on the segment and clamps to its ends. For a segment from (0, 0) to (10, 0), the
// point (5, 3) is at distance 3; (14, 3) has t = 1.4, clamped to 1, and is at distance 5. A
// segment of no length is measured from its one point.
float SegmentDistance(PdfPointF p, PdfPointF a, PdfPointF b)
{
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

bool NearPolyline(PdfPointF p, const std::vector<PdfPointF>& pts, float slop, bool closed)
{
    // One point has no segment, so it is tested as a dot. An empty list falls through to false.
    if (pts.size() == 1)
        return std::hypot(p.x - pts[0].x, p.y - pts[0].y) <= slop;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        if (SegmentDistance(p, pts[i], pts[i + 1]) <= slop)
            return true;
    }
    // Tests the edge from the last point back to the first; with two points that would be the same
    // segment again.
    return closed && pts.size() > 2 && SegmentDistance(p, pts.back(), pts.front()) <= slop;
}

// Even-odd test: counts the edges that a ray going right from p crosses. In a square from 0 to 10,
// the point (5, 5) has only the edge at x = 10 to its right, one crossing, so it is inside.
bool InsidePolygon(PdfPointF p, const std::vector<PdfPointF>& pts)
{
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        // One end must lie above p.y and the other not, which also rules out level edges and so
        // keeps the division below from having a zero divisor.
        if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
            p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            inside = !inside;
    }
    return inside;
}

// Kept out of line: it runs inside the library's setjmp frame.
[[gnu::noinline]] bool InkHit(fz_context* ctx, pdf_obj* ink, PdfPointF p, float slop)
{
    for (int s = 0; s < pdf_array_len(ctx, ink); ++s) {
        pdf_obj* stroke = pdf_array_get(ctx, ink, s);
        // Two numbers make a point; an odd one at the end is ignored.
        const int n = pdf_array_len(ctx, stroke) / 2;
        for (int i = 0; i < n; ++i) {
            const PdfPointF a{pdf_array_get_real(ctx, stroke, 2 * i), pdf_array_get_real(ctx, stroke, 2 * i + 1)};
            // The last point is paired with itself, so a stroke of a single point can still be
            // hit.
            const int j = i + 1 < n ? i + 1 : i;
            const PdfPointF b{pdf_array_get_real(ctx, stroke, 2 * j), pdf_array_get_real(ctx, stroke, 2 * j + 1)};
            if (SegmentDistance(p, a, b) <= slop)
                return true;
        }
    }
    return false;
}
} // namespace

// Returns the corners sorted, whatever order the file stores them in, so callers can rely on left
// <= right and bottom <= top. On failure the output is left untouched.
int MuAnnot::GetRect(PdfRectF* rect) const
{
    if (!rect)
        return 0;
    fz_rect r = fz_empty_rect;
    if (!Read([&](fz_context* ctx, pdf_document*) { r = pdf_dict_get_rect(ctx, m_obj, PDF_NAME(Rect)); }))
        return 0;
    *rect = PdfRectF{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
    return 1;
}

int MuAnnot::SetRect(const PdfRectF& rect)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    // Corners may come in any order, as when SetPoints passes two opposite ones; they are sorted
    // before being stored.
    const fz_rect r{std::min(rect.left, rect.right), std::min(rect.bottom, rect.top), std::max(rect.left, rect.right),
                    std::max(rect.bottom, rect.top)};
    return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_rect(ctx, m_obj, PDF_NAME(Rect), r); }) ? 1 : 0;
}

// Tests the drawn shape where there is one and falls back to the rectangle. A line or polygon
// without usable points also ends at the rectangle test, while ink is decided by its strokes
// alone.
int MuAnnot::HitTest(float x, float y) const
{
    const PdfPointF p{x, y};
    PdfRectF rect;
    if (!Shown() || !GetRect(&rect))
        return 0;
    // Half the width reaches the edge of the ink, and the slop is added to that: a border of 4
    // gives 5 points.
    const float slop = std::max(GetBorderWidth() / 2, 0.0f) + kHitSlop;
    std::vector<PdfPointF> pts(size_t(std::max(GetVertexCount(), 0)));
    // Cut to the number really filled, so that no zero points left over from the allocation are
    // tested.
    if (!pts.empty())
        pts.resize(size_t(GetVertices(pts.data(), int(pts.size()))));
    switch (m_code) {
    case kPdfAnnotLine:
    case kPdfAnnotPolyline:
        if (!pts.empty())
            return NearPolyline(p, pts, slop, false) ? 1 : 0;
        break;
    case kPdfAnnotPolygon:
        if (!pts.empty())
            return (InsidePolygon(p, pts) || NearPolyline(p, pts, slop, true)) ? 1 : 0;
        break;
    case kPdfAnnotInk: {
        bool hit = false;
        // Walks the strokes one by one. The flattened points would join the end of one stroke to
        // the start of the next.
        Read([&](fz_context* ctx, pdf_document*) {
            hit = InkHit(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(InkList)), p, slop);
        });
        return hit ? 1 : 0;
    }
    default:
        if (IsTextMarkup(m_code) && pts.size() >= 4) {
            // Each quad is tested by its bounding box, so the space between two marked lines of
            // text does not count as a hit, though it lies within the annotation's rectangle.
            for (size_t q = 0; q + 3 < pts.size(); q += 4) {
                const PdfRectF b = Bounds(&pts[q], 4, 0);
                if (x >= b.left && x <= b.right && y >= b.bottom && y <= b.top)
                    return 1;
            }
            return 0;
        }
        break;
    }
    return (x >= rect.left && x <= rect.right && y >= rect.bottom && y <= rect.top) ? 1 : 0;
}

int MuAnnot::Move(float dx, float dy)
{
    // The appearance is placed by /Rect, so it moves along without being rebuilt (which would
    // lose appearances the library cannot make itself).
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   fz_rect r = pdf_dict_get_rect(ctx, m_obj, PDF_NAME(Rect));
                   r = fz_translate_rect(r, dx, dy);
                   pdf_dict_put_rect(ctx, m_obj, PDF_NAME(Rect), r);
                   // Keys the annotation lacks are passed over, so no choice by type is needed
                   // here.
                   ShiftPairs(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(QuadPoints)), dx, dy);
                   ShiftPairs(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(Vertices)), dx, dy);
                   ShiftPairs(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(L)), dx, dy);
                   ShiftPairs(ctx, pdf_dict_gets(ctx, m_obj, "CL"), dx, dy);
                   ShiftPairs(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(InkList)), dx, dy);
               },
               false)
               ? 1
               : 0;
}

int MuAnnot::SetPoints(const PdfPointF* points, int count, int)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    if (!points || count <= 0)
        return 0;
    // Read before the edit, for the rectangle that is set around the new points at the end.
    const float pad = std::max(GetBorderWidth(), 1.0f);
    bool ok = false;
    switch (m_code) {
    case kPdfAnnotLine:
        if (count < 2)
            return 0;
        // Further points are ignored; the rectangle below is likewise built from the first two.
        ok = Edit([&](fz_context* ctx, pdf_document* doc) { PutPoints(ctx, doc, m_obj, PDF_NAME(L), points, 2); });
        break;
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyline:
        ok = Edit(
            [&](fz_context* ctx, pdf_document* doc) { PutPoints(ctx, doc, m_obj, PDF_NAME(Vertices), points, count); });
        break;
    case kPdfAnnotInk:
        ok = Edit([&](fz_context* ctx, pdf_document* doc) {
            // A fresh list replaces the strokes there were, so the annotation ends up with a
            // single stroke.
            pdf_obj* strokes = pdf_dict_put_array(ctx, m_obj, PDF_NAME(InkList), 1);
            pdf_obj* stroke = pdf_array_push_array(ctx, strokes, 2 * count);
            for (int i = 0; i < count; ++i) {
                pdf_array_push_real(ctx, stroke, points[i].x);
                pdf_array_push_real(ctx, stroke, points[i].y);
            }
        });
        break;
    default:
        if (IsTextMarkup(m_code)) {
            // Keeps whole quads: 10 points are cut to 8, and fewer than 4 are refused.
            const int n = count - count % 4;
            if (n == 0)
                return 0;
            ok = Edit([&](fz_context* ctx, pdf_document* doc) {
                PutPoints(ctx, doc, m_obj, PDF_NAME(QuadPoints), points, n);
            });
            if (ok)
                SetRect(Bounds(points, n, 0));
            return ok ? 1 : 0;
        }
        if (count < 2)
            return 0;
        // For the remaining types, the first two points are opposite corners of the rectangle.
        return SetRect(PdfRectF{points[0].x, points[0].y, points[1].x, points[1].y});
    }
    // Lines, polygons and ink: the rectangle follows the points until the appearance is rebuilt.
    if (ok)
        SetRect(Bounds(points, m_code == kPdfAnnotLine ? 2 : count, pad * 3));
    return ok ? 1 : 0;
}

int MuAnnot::GetVertexCount() const
{
    int n = 0;
    Read([&](fz_context* ctx, pdf_document*) {
        switch (m_code) {
        case kPdfAnnotLine:
            // A line needs all four numbers; a shorter array counts as no points.
            n = pdf_array_len(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(L))) >= 4 ? 2 : 0;
            break;
        case kPdfAnnotPolygon:
        case kPdfAnnotPolyline:
            n = pdf_array_len(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(Vertices))) / 2;
            break;
        case kPdfAnnotInk: {
            pdf_obj* ink = pdf_dict_get(ctx, m_obj, PDF_NAME(InkList));
            for (int s = 0; s < pdf_array_len(ctx, ink); ++s)
                n += pdf_array_len(ctx, pdf_array_get(ctx, ink, s)) / 2;
            break;
        }
        default:
            // Eight numbers make one quad of four points: an array of 20 holds 2 whole quads and
            // gives 8. The other types answer 2, for the corners of their rectangle.
            n = IsTextMarkup(m_code) ? (pdf_array_len(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(QuadPoints))) / 8) * 4 : 2;
            break;
        }
    });
    return n;
}

// Fills at most count points and returns how many were written. Ink strokes follow one another
// with no mark between them; GetStrokeCounts is the call that takes counts per stroke.
int MuAnnot::GetVertices(PdfPointF* points, int count) const
{
    if (!points || count <= 0)
        return 0;
    int filled = 0;
    auto put = [&](float x, float y) {
        // The one guard against writing past the caller's buffer, shared by all the types.
        if (filled < count)
            points[filled++] = PdfPointF{x, y};
    };
    Read([&](fz_context* ctx, pdf_document*) {
        auto pairs = [&](pdf_obj* array, int maxPairs) {
            const int n = std::min(pdf_array_len(ctx, array) / 2, maxPairs);
            for (int i = 0; i < n; ++i)
                put(pdf_array_get_real(ctx, array, 2 * i), pdf_array_get_real(ctx, array, 2 * i + 1));
        };
        switch (m_code) {
        case kPdfAnnotLine:
            pairs(pdf_dict_get(ctx, m_obj, PDF_NAME(L)), 2);
            break;
        case kPdfAnnotPolygon:
        case kPdfAnnotPolyline:
            pairs(pdf_dict_get(ctx, m_obj, PDF_NAME(Vertices)), count);
            break;
        case kPdfAnnotInk: {
            pdf_obj* ink = pdf_dict_get(ctx, m_obj, PDF_NAME(InkList));
            for (int s = 0; s < pdf_array_len(ctx, ink); ++s)
                pairs(pdf_array_get(ctx, ink, s), count);
            break;
        }
        default:
            if (IsTextMarkup(m_code)) {
                pdf_obj* qp = pdf_dict_get(ctx, m_obj, PDF_NAME(QuadPoints));
                // Limited to whole quads by the same sum as in GetVertexCount, so both agree on
                // the number.
                pairs(qp, (pdf_array_len(ctx, qp) / 8) * 4);
            } else {
                const fz_rect r = pdf_dict_get_rect(ctx, m_obj, PDF_NAME(Rect));
                // Lower-left corner first, then upper-right, a pair that SetPoints accepts back.
                put(std::min(r.x0, r.x1), std::min(r.y0, r.y1));
                put(std::max(r.x0, r.x1), std::max(r.y0, r.y1));
            }
            break;
        }
    });
    return filled;
}

int MuAnnot::GetMarkupEnds(PdfPointF* first, PdfPointF* last) const
{
    if (!IsTextMarkup(m_code))
        return 0;
    const int n = GetVertexCount();
    if (n < 4)
        return 0;
    std::vector<PdfPointF> q(static_cast<size_t>(n));
    if (GetVertices(q.data(), n) < 4)
        return 0;
    const PdfPointF* a = &q[0];
    // The last quad: with 8 points it starts at index 4. With a single quad, both ends come from
    // the same one.
    const PdfPointF* b = &q[size_t(n - 4)];
    // Points 0 and 2 are taken as the left side of a quad, 1 and 3 as the right. For (10, 20),
    // (90, 20), (10, 8), (90, 8) the ends are (10, 14) and (90, 14), halfway up the text. Either
    // output may be null.
    if (first)
        *first = PdfPointF{(a[0].x + a[2].x) / 2, (a[0].y + a[2].y) / 2};
    if (last)
        *last = PdfPointF{(b[1].x + b[3].x) / 2, (b[1].y + b[3].y) / 2};
    return 1;
}
