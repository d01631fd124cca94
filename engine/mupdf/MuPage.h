#pragma once
// The engine page. Owned by its MuDocument (so its handle stays valid); follows its page
// dictionary through moves and re-binding. The accessors below are for the wrappers of this
// folder (text pages, annotation lists, rendering): call them with the document lock held.

#include "engine/PdfPage.h"
#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <mutex>

class MuDocument;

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
    int HasTransparency() const override;
    int Regenerate() override;
    void BeginRender() override {}
    void EndRender() override {}
    IPdfEngineTextPage* GetTextPage() override;
    IPdfEngineAnnotList* GetAnnotList() override;

    // For this folder's wrappers (document lock held).
    MuDocument& Doc() const { return m_doc; }
    std::recursive_mutex& DocMutex() const;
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
    int ObjectNumber() const { return m_objectNumber; }
    void SetObjectNumber(int num);
    // Drops the parsed page (it reloads on next use).
    void DropParsed() const;
    // True once the page was deleted from its document.
    bool Detached() const { return m_objectNumber <= 0; }
    void Detach();

private:
    bool EnsureParsed() const;

    MuDocument& m_doc;
    int m_objectNumber;
    std::atomic<int> m_refs{0};
    mutable pdf_page* m_page = nullptr;
    mutable pdf_obj* m_ref = nullptr; // indirect reference to the page dictionary
    mutable unsigned m_parsedGeneration = 0;
    mutable int m_cachedIndex = -1;
    mutable unsigned m_indexGeneration = 0;
};
