#include "engine/mupdf/MuPage.h"

#include "engine/PdfMatrix.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPageExtensions.h"
#include "engine/mupdf/MuPageFacts.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <cmath>

MuPage::MuPage(MuDocument& doc, int objectNumber) : m_doc(doc), m_objectNumber(objectNumber) {}

MuPage::~MuPage() { DropParsed(); }

MuDocMutex& MuPage::DocMutex() const { return m_doc.Mutex(); }

void MuPage::AddRef() { ++m_refs; }

void MuPage::Release()
{
    // The window thread lets go of pages while a worker may hold the document for seconds: the
    // parsed page then stays until its next user or the document's close drops it.
    std::unique_lock lock(m_doc.Mutex(), std::try_to_lock);
    if (m_refs > 0 && --m_refs == 0 && lock.owns_lock())
        DropParsed();
}

void MuPage::DropParsed() const
{
    // After the engine was unloaded nothing can be dropped any more (and nothing needs to be).
    fz_context* ctx = mu::BaseContext() ? mu::Ctx() : nullptr;
    if (m_page && ctx)
        fz_drop_page(ctx, &m_page->super); // by hand: dropped by whichever thread ends it
    if (m_ref && ctx)
        pdf_drop_obj(ctx, m_ref); // by hand: dropped by whichever thread ends it
    m_page = nullptr;
    m_ref = nullptr;
    m_parsedGeneration = 0;
}

void MuPage::SetObjectNumber(int num)
{
    DropParsed();
    ForgetGeometry();
    m_objectNumber = num;
}

void MuPage::Detach()
{
    DropParsed();
    ForgetGeometry();
    m_objectNumber = 0;
}

pdf_obj* MuPage::PageObject() const
{
    pdf_document* doc = m_doc.Pdf();
    if (!doc || Detached())
        return nullptr;
    fz_context* ctx = mu::Ctx();
    if (!m_ref)
        mu::TryCall(ctx, [&] { m_ref = pdf_new_indirect(ctx, doc, m_objectNumber, 0); });
    if (!m_ref || !pdf_is_dict(ctx, m_ref))
        return nullptr;
    return m_ref;
}

int MuPage::GetIndex() const
{
    // Beside the lock while the document's generation is the one the index was found in.
    const unsigned generation = m_doc.Generation();
    {
        std::lock_guard guard(m_geometryGuard);
        if (m_indexGeneration != 0 && m_indexGeneration == generation && !Detached())
            return m_cachedIndex;
    }
    if (!Detached() && m_doc.Mutex().RecordingMayHold() && m_doc.PlaceFromDirectory(*this)) {
        std::lock_guard guard(m_geometryGuard);
        if (m_indexGeneration == generation)
            return m_cachedIndex;
    }
    DocLock lock(m_doc.Mutex());
    pdf_document* doc = m_doc.Pdf();
    if (!doc || Detached())
        return -1;
    const int index = PageObject() ? m_doc.PageIndexOf(m_objectNumber) : -1;
    std::lock_guard guard(m_geometryGuard);
    m_cachedIndex = index;
    m_indexGeneration = generation;
    return index;
}

bool MuPage::EnsureParsed() const
{
    if (m_doc.Writing())
        return false;
    if (m_page && m_parsedGeneration == m_doc.Generation())
        return true;
    DropParsed();
    const int index = GetIndex();
    pdf_document* doc = m_doc.Pdf();
    if (index < 0 || !doc)
        return false;
    fz_context* ctx = mu::Ctx();
    pdf_page* page = nullptr;
    if (!mu::TryCall(ctx, [&] { page = pdf_load_page(ctx, doc, index); }))
        return false;
    m_page = page;
    m_parsedGeneration = m_doc.Generation();
    return true;
}

pdf_page* MuPage::Pdf() const { return EnsureParsed() ? m_page : nullptr; }

fz_page* MuPage::Fz() const { return EnsureParsed() ? &m_page->super : nullptr; }

int MuPage::Load()
{
    DocLock lock(m_doc.Mutex());
    return EnsureParsed() ? 1 : 0;
}

int MuPage::IsLoaded() const
{
    // Beside the lock while the page's index is known (asked before every find step).
    return m_doc.IsLoaded() && !Detached() && GetIndex() >= 0 ? 1 : 0;
}

IPdfEngineDocument* MuPage::GetDocument() const { return &m_doc; }

fz_matrix MuPage::PageToFz() const
{
    pdf_obj* obj = PageObject();
    fz_rect box = fz_unit_rect;
    fz_matrix ctm = fz_identity;
    if (obj) {
        fz_context* ctx = mu::Ctx();
        mu::TryCall(ctx, [&] { pdf_page_obj_transform(ctx, obj, &box, &ctm); });
    }
    return ctm;
}

fz_rect MuPage::FzBounds() const
{
    pdf_obj* obj = PageObject();
    fz_rect box = fz_empty_rect;
    fz_matrix ctm = fz_identity;
    if (obj) {
        fz_context* ctx = mu::Ctx();
        mu::TryCall(ctx, [&] { pdf_page_obj_transform(ctx, obj, &box, &ctm); });
    }
    return fz_transform_rect(box, ctm);
}

template <class T, class Read> T MuPage::KeptFor(T& kept, unsigned& keptGeneration, Read read) const
{
    const unsigned generation = m_doc.Generation();
    {
        std::lock_guard guard(m_geometryGuard);
        if (keptGeneration != 0 && keptGeneration == generation)
            return kept;
    }
    // A recording holds the document, or is about to, for the rest of its page (seconds on a heavy
    // one): a paint, a hover or a click takes the page as the directory knows it, or else as it was
    // read before the last change, rather than wait. Only a change to the pages moves a box, and the
    // paint that follows the recording's end reads again; a user's action that changes the document
    // calls the recordings off first and so reads afresh.
    if (m_doc.Mutex().RecordingMayHold()) {
        m_doc.PlaceFromDirectory(*this);
        std::lock_guard guard(m_geometryGuard);
        if (keptGeneration != 0)
            return kept;
    }
    DocLock lock(m_doc.Mutex());
    const T value = read();
    std::lock_guard guard(m_geometryGuard);
    kept = value;
    // Kept under the generation read first: had the document changed meanwhile, the next reader reads again.
    keptGeneration = generation;
    return value;
}

MuPage::Geometry MuPage::CachedGeometry() const
{
    return KeptFor(m_geometry, m_geometryGeneration, [this] { return Geometry{PageToFz(), FzBounds()}; });
}

void MuPage::ForgetGeometry() const
{
    std::lock_guard guard(m_geometryGuard);
    m_geometryGeneration = 0;
    m_factsGeneration = 0;
    m_indexGeneration = 0;
}

float MuPage::GetWidth() const
{
    const fz_rect b = CachedGeometry().bounds;
    return fz_is_empty_rect(b) ? 0.f : b.x1 - b.x0;
}

float MuPage::GetHeight() const
{
    const fz_rect b = CachedGeometry().bounds;
    return fz_is_empty_rect(b) ? 0.f : b.y1 - b.y0;
}

MuPageFacts MuPage::CachedFacts() const
{
    return KeptFor(m_facts, m_factsGeneration, [this] { return MuReadPageFacts(mu::Ctx(), PageObject()); });
}

void MuPage::KnowPlace(unsigned generation, int index, const Geometry& geometry, const MuPageFacts& facts) const
{
    std::lock_guard guard(m_geometryGuard);
    if (m_geometryGeneration != generation) {
        m_geometry = geometry;
        m_geometryGeneration = generation;
    }
    if (m_factsGeneration != generation) {
        m_facts = facts;
        m_factsGeneration = generation;
    }
    if (m_indexGeneration != generation) {
        m_cachedIndex = index;
        m_indexGeneration = generation;
    }
}

int MuPage::GetRotation() const { return CachedFacts().rotation; }

PdfRectF MuPage::GetMediaBox() const { return GetPageBox(kPdfMediaBox); }
PdfRectF MuPage::GetCropBox() const { return GetPageBox(kPdfCropBox); }

PdfRectF MuPage::GetPageBox(int box) const
{
    if (box < kPdfMediaBox || box > kPdfArtBox)
        return {};
    return CachedFacts().boxes[box];
}

int MuPage::SetPageBox(int box, const PdfRectF& rect)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    changing.KeepOtherPages({ObjectNumber()});
    pdf_obj* obj = PageObject();
    pdf_obj* name = MuPageBoxName(box);
    if (!obj || !name || rect.IsEmpty() || !std::isfinite(rect.left) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top) || !std::isfinite(rect.bottom))
        return 0;
    fz_context* ctx = mu::Ctx();
    const bool ok = mu::TryCall(
        ctx, [&] { pdf_dict_put_rect(ctx, obj, name, fz_make_rect(rect.left, rect.bottom, rect.right, rect.top)); });
    DropParsed();
    ForgetGeometry();
    return ok ? 1 : 0;
}

float MuPage::GetUnitScale() const { return CachedFacts().unitScale; }

fz_matrix MuPage::DisplayMatrix(int left, int top, int width, int height, int rotation) const
{
    const Geometry geometry = CachedGeometry();
    const fz_matrix ctm = geometry.pageToFz;
    const fz_rect bounds = geometry.bounds;
    const fz_matrix rot = fz_rotate(90.f * float(((rotation % 4) + 4) % 4));
    const fz_rect turned = fz_transform_rect(bounds, rot);
    fz_matrix m = fz_concat(ctm, rot);
    m = fz_concat(m, fz_translate(-turned.x0, -turned.y0));
    const float w = turned.x1 - turned.x0;
    const float h = turned.y1 - turned.y0;
    const float sx = w > 0 ? float(width) / w : 1.f;
    const float sy = h > 0 ? float(height) / h : 1.f;
    m = fz_concat(m, fz_scale(sx, sy));
    return fz_concat(m, fz_translate(float(left), float(top)));
}

void MuPage::GetDisplayMatrix(IPdfEngineMatrix* matrix, int left, int top, int width, int height, int rotation) const
{
    if (!matrix)
        return;
    const fz_matrix m = DisplayMatrix(left, top, width, height, rotation);
    matrix->Set(m.a, m.b, m.c, m.d, m.e, m.f);
}

int MuPage::Regenerate() { return RegenerateFrom(nullptr); }

int MuPage::Regenerate(std::shared_ptr<const std::string> content) { return RegenerateFrom(std::move(content)); }

int MuPage::RegenerateFrom(std::shared_ptr<const std::string> content)
{
    DocChange change(m_doc.Mutex());
    if (m_model && m_model->Dirty()) {
        if (!WriteModel(std::move(content)))
            return 0;
        DropParsed();
    } else {
        // The content may have been changed by someone else: check before the model is used.
        m_modelGeneration = 0;
    }
    // A page nobody parsed has no annotation changes waiting to be drawn: nothing to update, and
    // a stamping run over every page of a long document neither parses nor keeps them.
    if (!(m_page && m_parsedGeneration == m_doc.Generation()))
        return m_doc.Pdf() && !Detached() ? 1 : 0;
    pdf_page* page = Pdf();
    if (!page)
        return 0;
    fz_context* ctx = mu::Ctx();
    return mu::TryCall(ctx, [&] { pdf_update_page(ctx, page); }) ? 1 : 0;
}

IPdfEngineTextPage* MuPage::GetTextPage()
{
    const MuPageExtensions ext = MuGetPageExtensions();
    return ext.newTextPage ? ext.newTextPage(*this) : nullptr;
}

IPdfEngineAnnotList* MuPage::GetAnnotList()
{
    const MuPageExtensions ext = MuGetPageExtensions();
    return ext.newAnnotList ? ext.newAnnotList(*this) : nullptr;
}
