#pragma once
// A recorded page drawing of the engine: rasterised into QImages, or run into another device
// (the sheet writer).

#include "engine/PdfRender.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOpaqueGround.h"
#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/MuStore.h"
#include <memory>

class MuDisplayList final : public PdfDisplayList {
public:
    // `store`: the store of the page's document, where drawing the list keeps its decoded pictures.
    MuDisplayList(fz_display_list* list, fz_matrix pageToFz, fz_rect bounds, std::shared_ptr<mu::Store> store)
        : m_list(list), m_pageToFz(pageToFz), m_bounds(bounds), m_store(std::move(store)),
          m_ground(mu::OpaqueGround(mu::Ctx(), list))
    {
    }
    ~MuDisplayList() override
    {
        if (!mu::BaseContext())
            return;
        const mu::StoreScope scope(m_store);
        fz_drop_display_list(mu::Ctx(), m_list); // by hand: dropped by whichever thread ends it
    }
    QRectF Bounds() const override
    {
        return QRectF(m_bounds.x0, m_bounds.y0, m_bounds.x1 - m_bounds.x0, m_bounds.y1 - m_bounds.y0);
    }
    QImage Rasterise(const IPdfEngineMatrix* matrix, const QRect& region, const std::atomic<int>* abort) const override;
    bool RasteriseInto(QImage& target, const IPdfEngineMatrix* matrix, QPoint origin,
                       const std::atomic<int>* abort) const override;
    fz_display_list* List() const { return m_list; }
    fz_matrix PageToFz() const { return m_pageToFz; }
    const std::shared_ptr<mu::Store>& Store() const { return m_store; }

private:
    fz_display_list* m_list;
    fz_matrix m_pageToFz;
    fz_rect m_bounds;
    std::shared_ptr<mu::Store> m_store;
    fz_rect m_ground; // what the page's first fill covers opaquely (empty when none)
};
