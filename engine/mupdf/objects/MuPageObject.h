#pragma once
// The engine's page objects. An object of a page names its page and id and finds its model entry
// on every call, so it never points into a model that was rebuilt; a clone owns a copy.

#include "engine/PdfPageObject.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include <memory>

class MuPage;

class MuPageObject final : public IPdfEnginePageObject, public IPdfEngineImageObject, public IPdfEnginePathObject {
public:
    MuPageObject(MuPage* page, unsigned id) : m_page(page), m_id(id) {}
    explicit MuPageObject(mupm::Object copy) : m_own(std::make_unique<mupm::Object>(std::move(copy))), m_id(m_own->id)
    {
    }

    // IPdfEnginePageObject
    void Release() override;
    int GetType() const override;
    unsigned GetId() const override;
    PdfRectF GetBounds() const override;
    PdfQuadF GetQuad() const override;
    int IsExcluded() const override;
    QString GetExcludedReason() const override;
    int Translate(float dx, float dy) override;
    int Transform(const PdfMatrixF& m) override;
    int Rotate(int quarterTurns) override;
    IPdfEngineImageObject* AsImage() override;
    IPdfEnginePathObject* AsPath() override;
    IPdfEnginePageObject* Clone() const override;
    int CopyFrom(const IPdfEnginePageObject* from) override;
    IPdfEngineXmlElement* ToXml() const override;

    // IPdfEngineImageObject
    int GetPixelWidth() const override;
    int SetCrop(const PdfRectF& rect) override;
    int Export(const QString& path) const override;
    int IsJpeg() const override;

    // The model entry (with the document lock held for page objects); null when gone.
    const mupm::Object* Data() const;

private:
    mupm::Object* Edit();
    void Touched();
    int ApplyPageMatrix(const fz_matrix& m);

    MuPage* m_page = nullptr;
    std::unique_ptr<mupm::Object> m_own;
    unsigned m_id = 0;
};

// Image helpers shared by the page and its objects (document lock held).
namespace muimg {
// Largest image accepted from a file or the clipboard, in pixels.
constexpr double kMaxPixels = 50e6;
// Loads an image file; null with the reason in `error`.
fz_image* LoadFile(fz_context* ctx, const QString& path, QString* error);
fz_image* LoadBuffer(fz_context* ctx, const QByteArray& bytes, QString* error);
// The image written as PNG (alpha kept), or the stored JPEG bytes when `jpegOk` and it is one.
QByteArray Encode(fz_context* ctx, fz_image* image, bool jpegOk, bool* isJpeg);
bool IsPlainJpeg(fz_context* ctx, fz_image* image);
} // namespace muimg
