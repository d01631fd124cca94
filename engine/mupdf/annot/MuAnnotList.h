#pragma once
// The annotation list of a page, kept over the page's /Annots array itself (the library's own
// iteration leaves out links and pop-ups). Annotation objects are keyed by the object number of
// their dictionary, which is also their id, and live as long as the list.

#include "engine/PdfAnnot.h"
#include "engine/mupdf/MuPdf.h"
#include <map>
#include <memory>
#include <vector>

class MuPage;
class MuAnnot;

class MuAnnotList final : public IPdfEngineAnnotList {
public:
    explicit MuAnnotList(MuPage& page);

    void Release() override;
    int GetCount() override;
    IPdfEngineAnnot* GetAt(int index) override;
    IPdfEngineAnnot* Create(int type) override;
    int Remove(IPdfEngineAnnot* annot) override;
    IPdfEngineAnnot* GetById(int id) override;
    int RemoveById(int id) override;
    int ReinsertById(int position, int id) override;
    int IndexOf(const IPdfEngineAnnot* annot) override;
    int Add(IPdfEngineAnnot* annot) override;

    MuPage& Page() const { return m_page; }
    // The document the list was made for; its objects mean nothing in any other. A list made while
    // another thread held the document is bound at its first use under the lock.
    pdf_document* BoundDocument() const { return m_doc; }
    void BindOnFirstUse() const; // document lock held
    // The wrapper of an annotation dictionary (made on first use); document lock held.
    MuAnnot* Wrap(fz_context* ctx, pdf_obj* obj);

private:
    ~MuAnnotList() override;
    // Re-reads the order from /Annots unless it is unchanged since the last read; document lock
    // held. Painting and hit testing walk the list by index, so re-reading on every call would
    // make them quadratic in the number of annotations.
    void Sync(fz_context* ctx);
    // Re-reads the order whatever the cached state says.
    void Resync(fz_context* ctx);
    MuAnnot* Own(const IPdfEngineAnnot* annot) const;

    MuPage& m_page;
    mutable bool m_bound = false;
    mutable pdf_document* m_doc = nullptr;
    std::map<int, std::unique_ptr<MuAnnot>> m_byId;
    std::vector<MuAnnot*> m_order;
    // What /Annots looked like when m_order was read; never dereferenced.
    struct Snapshot {
        const pdf_obj* array = nullptr;
        int length = -1;
        int firstNum = 0;
        int lastNum = 0;
        unsigned edition = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Current(fz_context* ctx) const;
    Snapshot m_synced;
};

IPdfEngineAnnotList* MuNewAnnotList(MuPage& page);
