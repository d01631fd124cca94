/*
 * Implements the engine's matrix interface over one fz_matrix held by value. Other matrices are
 * read through ToFz, and so through GetValues, so they need not be of this class. PDSDK_NewMatrix
 * allocates the object and Release deletes it, after which the pointer must not be used.
 */
#include "engine/PdfMatrix.h"

#include "engine/mupdf/MuMatrix.h"
#include <algorithm>
#include <cmath>

namespace {

class MuMatrix final : public IPdfEngineMatrix {
public:
    explicit MuMatrix(fz_matrix m) : m_m(m) {}
    void Release() override { delete this; }
    void Set(float a, float b, float c, float d, float e, float f) override { m_m = fz_make_matrix(a, b, c, d, e, f); }
    void GetValues(float* a, float* b, float* c, float* d, float* e, float* f) const override
    {
        if (a)
            *a = m_m.a;
        if (b)
            *b = m_m.b;
        if (c)
            *c = m_m.c;
        if (d)
            *d = m_m.d;
        if (e)
            *e = m_m.e;
        if (f)
            *f = m_m.f;
    }
    // The operand goes on the right: points pass through the present matrix first, then through
    // `other`.
    void Concat(const IPdfEngineMatrix* other) override
    {
        if (other)
            m_m = fz_concat(m_m, mu::ToFz(other));
    }
    // Applied after what is there, offsets included: Translate(10, 0) then Scale(2, 2) takes x = 1
    // to 22.
    void Scale(float sx, float sy) override { m_m = fz_concat(m_m, fz_scale(sx, sy)); }
    void Translate(float dx, float dy) override { m_m = fz_concat(m_m, fz_translate(dx, dy)); }
    void Rotate(float degrees) override { m_m = fz_concat(m_m, fz_rotate(degrees)); }
    int SetInverse(const IPdfEngineMatrix* source) override
    {
        const fz_matrix s = source ? mu::ToFz(source) : m_m;
        const float det = s.a * s.d - s.b * s.c;
        // A refused inverse leaves the matrix as it was. A uniform scale of 1e-7 has determinant
        // 1e-14 and is refused.
        if (!std::isfinite(det) || std::fabs(det) < 1e-12f)
            return 0;
        m_m = fz_invert_matrix(s);
        return 1;
    }
    int SetRectToRect(const PdfRectF& to, const PdfRectF& from) override
    {
        const float fw = from.right - from.left, fh = from.top - from.bottom;
        // Only a near-zero side is refused; a negative one gives a mirrored scale.
        if (std::fabs(fw) < 1e-6f || std::fabs(fh) < 1e-6f)
            return 0;
        const float sx = (to.right - to.left) / fw, sy = (to.top - to.bottom) / fh;
        // With x from 50..150 to 10..210, sx is 2 and the offset 10 - 50 * 2 = -90, so 50 lands on
        // 10 and 150 on 210.
        m_m = fz_make_matrix(sx, 0, 0, sy, to.left - from.left * sx, to.bottom - from.bottom * sy);
        return 1;
    }
    int MapRectToRect(const PdfRectF& to, const PdfRectF& from) override { return SetRectToRect(to, from); }
    void TransformPoint(float* x, float* y) const override
    {
        if (!x || !y)
            return;
        const fz_point p = fz_transform_point_xy(*x, *y, m_m);
        *x = p.x;
        *y = p.y;
    }
    void TransformRect(PdfRectF* rect) const override
    {
        if (!rect)
            return;
        // All four corners are needed, since a turn can make any of them the extreme. The result
        // is their bounding box: 0..2 by 0..1 turned by 90 degrees becomes -1..0 by 0..2.
        const fz_point pts[4] = {
            fz_transform_point_xy(rect->left, rect->bottom, m_m), fz_transform_point_xy(rect->right, rect->bottom, m_m),
            fz_transform_point_xy(rect->left, rect->top, m_m), fz_transform_point_xy(rect->right, rect->top, m_m)};
        float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
        for (const fz_point& p : pts) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        *rect = PdfRectF{x0, y0, x1, y1};
    }
    void TransformQuad(PdfQuadF* q) const override
    {
        if (!q)
            return;
        // Corners keep their names, not their places: after a half turn `lt` lies at the lower
        // right.
        for (PdfPointF* p : {&q->lt, &q->rt, &q->lb, &q->rb})
            TransformPoint(&p->x, &p->y);
    }

private:
    fz_matrix m_m;
};

} // namespace

namespace mu {
fz_matrix ToFz(const IPdfEngineMatrix* m)
{
    if (!m)
        return fz_identity;
    fz_matrix r;
    m->GetValues(&r.a, &r.b, &r.c, &r.d, &r.e, &r.f);
    return r;
}
} // namespace mu

IPdfEngineMatrix* PDSDK_NewMatrix(float a, float b, float c, float d, float e, float f)
{
    return new MuMatrix(fz_make_matrix(a, b, c, d, e, f));
}
