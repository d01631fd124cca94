#pragma once
// The object under the pointer for one page-view event, as a selection entry for the sinks.

#include "app/interfaces/SelItem.h"

class CPageViewHitItem : public ISelItem {
public:
    CPageViewHitItem(void* object, CBrxEdtPage* page, const QString& ownerName)
        : m_object(object), m_page(page), m_owner(ownerName)
    {
    }
    void GetOwnerName(QString& name) const override { name = m_owner; }
    void* GetObject() const override { return m_object; }
    // The annotation's type for entries owned by "Annot", 0 otherwise.
    int GetKind() const override;
    void GetName(QString& name) const override { name = m_name; }
    ISelItem* Clone() const override { return new CPageViewHitItem(m_object, m_page, m_owner); }
    CBrxEdtPage* GetPage() const override { return m_page; }

private:
    void* m_object;
    CBrxEdtPage* m_page;
    QString m_owner;
    QString m_name;
};
