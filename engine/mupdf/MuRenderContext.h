#pragma once
// The render context, open to this folder's wrappers so they can add their own drawings
// (an annotation, for instance) next to whole pages.

#include "engine/PdfRender.h"
#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <functional>
#include <vector>

class MuPage;

namespace mu {

// Draws a page's contents and/or annotations through `dev` under `pageToDevice` (page points to
// device pixels). Call with the page's document lock held.
void RunPage(fz_context* ctx, MuPage& page, fz_device* dev, fz_matrix pageToDevice, int content, fz_cookie* cookie);

// Draws into a QImage of format RGB888, RGB32 or ARGB32_Premultiplied over its current pixels.
// `draw` gets the context and a draw device whose pixel (0, 0) is the image's top left.
bool DrawIntoImage(fz_context* ctx, QImage& image, const std::function<void(fz_device*)>& draw);

} // namespace mu

class MuRenderContext final : public IPdfEngineRenderContext {
public:
    // Runs with the document lock held; `runMatrix` maps the library's page space to pixels.
    using Drawing = std::function<void(fz_context* ctx, fz_device* dev, fz_matrix runMatrix, fz_cookie* cookie)>;

    ~MuRenderContext() override;
    void Release() override { delete this; }
    int AddPage(IPdfEnginePage* page, const IPdfEngineMatrix* matrix, int content) override;
    int Render(IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix, const PdfRenderOptions& options) override;
    // Adds a custom drawing of `page` (kept referenced until the context is released).
    void AddDrawing(MuPage& page, const IPdfEngineMatrix* matrix, Drawing drawing);

private:
    struct Item {
        MuPage* page;
        bool hasMatrix;
        fz_matrix matrix;
        int content;
        Drawing drawing;
    };
    std::vector<Item> m_items;
};
