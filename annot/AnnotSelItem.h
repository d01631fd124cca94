#pragma once
// The entry with which an annotation stands in a document's selection: owner "Annot", named after
// the selection handler of its type.

#include "app/interfaces/SelItem.h"

class IPdfEngineAnnot;

class CAnnotSelItem : public ISelItem {
public:
    CAnnotSelItem(IPdfEngineAnnot* annot, CBrxEdtPage* page) : m_annot(annot), m_page(page) {}
    // Named with GetAnnotTypeSelName of the annotation's type.
    static CAnnotSelItem ForAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page);

    void GetOwnerName(QString& name) const override;
    void* GetObject() const override;
    int GetKind() const override;
    void GetName(QString& name) const override { name = m_name; }
    ISelItem* Clone() const override;
    CBrxEdtPage* GetPage() const override { return m_page; }
    void SetName(const QString& name) { m_name = name; }

    IPdfEngineAnnot* Annot() const { return m_annot; }

private:
    IPdfEngineAnnot* m_annot; // owned by the page's annotation list
    QString m_name;
    CBrxEdtPage* m_page;
};

// The annotation of a selection entry owned by "Annot", else null.
IPdfEngineAnnot* AnnotOfEntry(const ISelItem* entry);
