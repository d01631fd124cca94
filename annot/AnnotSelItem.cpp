/*
 * Implements the selection entry that wraps an annotation pointer, and the way back from a general
 * entry to its annotation, with the owner name as the link between the two.
 */
#include "annot/AnnotSelItem.h"

#include "annot/AnnotTypes.h"
#include "engine/PdfAnnot.h"

namespace {
const QString kOwner = QStringLiteral("Annot");
}

CAnnotSelItem CAnnotSelItem::ForAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page)
{
    CAnnotSelItem item(annot, page);
    if (annot)
        item.SetName(GetAnnotTypeSelName(annot->GetType()));
    return item;
}

void CAnnotSelItem::GetOwnerName(QString& name) const { name = kOwner; }

void* CAnnotSelItem::GetObject() const { return m_annot; }

int CAnnotSelItem::GetKind() const { return m_annot ? m_annot->GetType() : 0; }

ISelItem* CAnnotSelItem::Clone() const
{
    auto* copy = new CAnnotSelItem(m_annot, m_page);
    // The constructor leaves the name empty, so it is carried over separately.
    copy->SetName(m_name);
    return copy;
}

IPdfEngineAnnot* AnnotOfEntry(const ISelItem* entry)
{
    if (!entry)
        return nullptr;
    QString owner;
    entry->GetOwnerName(owner);
    // GetObject returns an untyped pointer, so the owner must match before the cast.
    return owner == kOwner ? static_cast<IPdfEngineAnnot*>(entry->GetObject()) : nullptr;
}
