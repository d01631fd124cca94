#pragma once
// A page object (image or path) as an entry of the document's selection. The entry names the
// engine object; the object stays its page's.

#include "docview/SelItem.h"
#include "engine/PdfPageObject.h"

class CPageObjSelItem : public ISelItem {
public:
    CPageObjSelItem(IPdfEnginePageObject* object, CBrxEdtPage* page) : m_object(object), m_page(page) {}

    void GetOwnerName(QString& name) const override { name = OwnerName(); }
    void* GetObject() const override { return m_object; }
    int GetKind() const override { return m_object && m_object->GetType() == kPdfObjectImage ? 1 : 2; }
    void GetName(QString& name) const override { name = OwnerName(); }
    ISelItem* Clone() const override { return new CPageObjSelItem(m_object, m_page); }
    CBrxEdtPage* GetPage() const override { return m_page; }

    IPdfEnginePageObject* Object() const { return m_object; }
    QString OwnerName() const { return GetKind() == 1 ? QStringLiteral("ImgObj") : QStringLiteral("PathObj"); }
    // True for entries of page objects (images and paths).
    static bool IsPageObjEntry(const ISelItem* item)
    {
        QString owner;
        if (item)
            item->GetOwnerName(owner);
        return owner == QLatin1String("ImgObj") || owner == QLatin1String("PathObj");
    }

private:
    IPdfEnginePageObject* m_object;
    CBrxEdtPage* m_page;
};
