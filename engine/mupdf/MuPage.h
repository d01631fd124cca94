#pragma once
// The engine page. Owned by its MuDocument (so its handle stays valid); follows its page
// dictionary through moves and re-binding. The accessors below are for the wrappers of this
// folder (text pages, annotation lists, rendering): call them with the document lock held.

#include "engine/PdfPage.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuKeptObject.h"
#include "engine/mupdf/MuPageFacts.h"
#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class MuDocument;
class MuPageObject;

class MuPage final : public IPdfEnginePage {
public:
    MuPage(MuDocument& doc, int objectNumber);
    ~MuPage() override;

    // IPdfEnginePage
    void AddRef() override;
    void Release() override;
    int Load() override;
    int IsLoaded() const override;
    IPdfEngineDocument* GetDocument() const override;
    int GetIndex() const override;
    PdfPageHandle GetHandle() const override { return const_cast<MuPage*>(this); }
    float GetWidth() const override;
    float GetHeight() const override;
    int GetRotation() const override;
    PdfRectF GetMediaBox() const override;
    PdfRectF GetCropBox() const override;
    PdfRectF GetPageBox(int box) const override;
    int SetPageBox(int box, const PdfRectF& rect) override;
    float GetUnitScale() const override;
    void GetDisplayMatrix(IPdfEngineMatrix* matrix, int left, int top, int width, int height,
                          int rotation) const override;
    int Regenerate() override;
    // The same, writing `content` when the model has changes: its serialisation, made by a caller
    // that needed the text itself.
    int Regenerate(std::shared_ptr<const std::string> content);
    IPdfEngineTextPage* GetTextPage() override;
    IPdfEngineAnnotList* GetAnnotList() override;
    int GetObjectCount() override;
    IPdfEnginePageObject* GetObject(int index) override;
    int GetObjectIndex(const IPdfEnginePageObject* object) override;
    void GetObjectBounds(IPdfEnginePageObject* const* objects, int count, PdfRectF* bounds, bool* present) override;
    IPdfEnginePageObject* GetObjectById(unsigned id) override;
    IPdfEnginePageObject* GetObjectAt(float x, float y, float tolerance) override;
    int RemoveObject(IPdfEnginePageObject* object) override;
    IPdfEnginePageObject* InsertObject(int index, const IPdfEnginePageObject* object) override;
    IPdfEnginePageObject* AddImageObject(const QString& path, const PdfRectF& rect, QString* error) override;
    int ReplaceImageObject(IPdfEnginePageObject* object, const QString& path, QString* error) override;
    int BringObjectToTop(IPdfEnginePageObject* object) override;
    int SendObjectToBack(IPdfEnginePageObject* object) override;
    int MoveObjectTo(IPdfEnginePageObject* object, int index) override;
    int IsContentModified() override;
    int RemoveObjects(IPdfEnginePageObject* const* objects, int count) override;
    IPdfEngineContentState* CaptureContent() override;
    int RestoreContent(const IPdfEngineContentState* state) override;
    int IsContentAt(const IPdfEngineContentState* state) override;
    unsigned GetContentEdition() const override { return m_contentEdition.load(std::memory_order_acquire); }

    // The page's object model, parsed on demand and kept while the content is what it stands
    // for (also across re-binding); null when the page is gone or its content cannot be read.
    // With `cookie` (a read done as a recording) a parse is called off once its abort is raised,
    // and null is answered.
    mupm::Model* ObjectModel(fz_cookie* cookie = nullptr);
    // The object model, handed over (its document closes: MuClosingDocument.h); null when none.
    std::unique_ptr<mupm::Model> TakeModel();
    // Gives `o` a resource for its image on this page when it has none here (document lock held).
    bool EnsureImageResource(mupm::Object& o);
    // Puts an image under a new name in the page's own resources; the name, or empty.
    std::string AddImageResource(fz_image* image);
    // Puts an XObject under a new name made from `prefix` in the page's own resources; the name,
    // or empty. Names no object uses any more leave the resources when the page is written.
    std::string AddXObjectResource(pdf_obj* ref, const char* prefix);

    // Placed signatures (engine/PdfSigner.h). `placement` maps the form's space to the page.
    IPdfEnginePageObject* AddSignature(pdf_obj* form, const fz_rect& formBox, const fz_matrix& placement,
                                       QString* error);
    IPdfEnginePageObject* SignatureAt(float x, float y, float tolerance);
    bool IsSignature(const IPdfEnginePageObject* object);
    int RemoveSignature(IPdfEnginePageObject* object);
    // A copy moved by `shift` (page space).
    IPdfEnginePageObject* CopySignature(IPdfEnginePageObject* object, const fz_matrix& shift);

    // For this folder's wrappers (document lock held).
    MuDocument& Doc() const { return m_doc; }
    MuDocMutex& DocMutex() const;
    // The page dictionary; null once the page left its document.
    pdf_obj* PageObject() const;
    // The parsed page, loaded on demand; null when the page is gone or cannot be parsed.
    pdf_page* Pdf() const;
    fz_page* Fz() const;
    // Map from PDF user space (y up) to the library's page space (y down, rotated, origin at the
    // top left of the visible box), and the page's bounds in that space.
    fz_matrix PageToFz() const;
    fz_rect FzBounds() const;
    // Page points -> device for the display rectangle (what GetDisplayMatrix fills).
    fz_matrix DisplayMatrix(int left, int top, int width, int height, int rotation) const;
    // PageToFz and FzBounds together.
    struct Geometry {
        fz_matrix pageToFz;
        fz_rect bounds;
    };
    // The page's geometry as last computed for the current document generation. Callable without the
    // document lock: it waits for the lock only when the geometry has to be computed afresh, so the window
    // thread converting coordinates does not stall behind a worker recording the page.
    Geometry CachedGeometry() const;
    // The index, geometry and facts read elsewhere for `generation` (the document's page directory),
    // each kept unless the page already knows it.
    void KnowPlace(unsigned generation, int index, const Geometry& geometry, const MuPageFacts& facts) const;
    // What the window reads of the page's dictionary, kept beside the document lock for the
    // document's current generation: read without the lock when known, computed under it otherwise
    // (a change to the page's boxes or rotation bumps the generation or forgets them).
    MuPageFacts CachedFacts() const;
    int ObjectNumber() const { return m_objectNumber; }
    // An id for a new object of this page's model.
    unsigned NewObjectId() { return m_nextObjectId++; }
    void SetObjectNumber(int num);
    // Drops the parsed page (it reloads on next use).
    void DropParsed() const;
    // True once the page was deleted from its document.
    bool Detached() const { return m_objectNumber <= 0; }
    void Detach();

private:
    bool EnsureParsed() const;

    MuDocument& m_doc;
    std::atomic<int> m_objectNumber; // read without the lock by Detached
    std::atomic<int> m_refs{0};
    mutable pdf_page* m_page = nullptr;
    mutable pdf_obj* m_ref = nullptr; // indirect reference to the page dictionary
    mutable unsigned m_parsedGeneration = 0;
    mutable int m_cachedIndex = -1;
    std::unique_ptr<mupm::Model> m_model;
    unsigned m_modelGeneration = 0;
    // GetContentEdition: bumped when m_model is replaced, and by the model on every change.
    std::atomic<unsigned> m_contentEdition{1};
    // m_model becomes `model` (may be null), counted as a change.
    void AdoptModel(std::unique_ptr<mupm::Model> model);
    unsigned m_nextObjectId = 1;
    std::map<unsigned, std::unique_ptr<MuPageObject>> m_objects;

    MuPageObject* Wrap(unsigned id);
    bool WriteModel(std::shared_ptr<const std::string> content = nullptr);
    // A copy of object `num` of the document, shared by the captures of the page that hold it.
    std::shared_ptr<const mu::KeptObject> KeptCopy(int num);
    const pdf_document* m_keptFrom = nullptr; // and the document generation the copies were made in
    unsigned m_keptGeneration = 0;
    std::map<int, std::weak_ptr<const mu::KeptObject>> m_kept;
    int RegenerateFrom(std::shared_ptr<const std::string> content);
    mutable unsigned m_indexGeneration = 0;

    // `kept` if it was read in the document's current generation, else read() under the lock and
    // kept (the caches below, under m_geometryGuard); `kept` from an earlier generation while a
    // recording holds the lock, not called off.
    template <class T, class Read> T KeptFor(T& kept, unsigned& keptGeneration, Read read) const;

    void ForgetGeometry() const;
    mutable std::mutex m_geometryGuard; // guards the two caches and the index below
    mutable Geometry m_geometry{};
    mutable unsigned m_geometryGeneration = 0; // 0: not computed
    mutable MuPageFacts m_facts{};
    mutable unsigned m_factsGeneration = 0; // 0: not computed
};
