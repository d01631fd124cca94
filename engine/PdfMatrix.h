#pragma once
// Affine matrix [a b c d e f] mapping x' = a x + c y + e, y' = b x + d y + f.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"

class IPdfEngineMatrix {
public:
    virtual void Release() = 0;
    virtual void Set(float a, float b, float c, float d, float e, float f) = 0;
    virtual void GetValues(float* a, float* b, float* c, float* d, float* e, float* f) const = 0;
    // The following append to the transformation built so far (applied after it).
    virtual void Concat(const IPdfEngineMatrix* other) = 0;
    virtual void Scale(float sx, float sy) = 0;
    virtual void Translate(float dx, float dy) = 0;
    virtual void Rotate(float degrees) = 0;
    // Becomes the inverse of `source` (which may be this matrix); 0 when it has none.
    virtual int SetInverse(const IPdfEngineMatrix* source) = 0;
    // Becomes the transformation that carries rectangle `from` onto rectangle `to`.
    virtual int SetRectToRect(const PdfRectF& to, const PdfRectF& from) = 0;
    virtual int MapRectToRect(const PdfRectF& to, const PdfRectF& from) = 0;
    virtual void TransformPoint(float* x, float* y) const = 0;
    // Transforms the four corners and stores their bounds (left <= right, bottom <= top).
    virtual void TransformRect(PdfRectF* rect) const = 0;
    virtual void TransformQuad(PdfQuadF* quad) const = 0;

protected:
    virtual ~IPdfEngineMatrix() = default;
};

// A new matrix [a b c d e f]; the caller gives it back with Release.
IPdfEngineMatrix* PDSDK_NewMatrix(float a = 1, float b = 0, float c = 0, float d = 1, float e = 0, float f = 0);
