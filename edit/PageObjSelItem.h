#pragma once
// A page object (image or path) as an entry of the document's selection. The entry names the
// engine object and finds the page view's page through the engine page's handle each time, so it
// stays valid when the view rebuilds its pages (after a save, for instance). Its kind is read once,
// when the user selects the object (an image stays an image), so naming the entry never asks for
// the document (docs/ARCHITECTURE.md, "Threads and locks").

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"

class CPageObjSelItem : public ISelItem {
public:
    CPageObjSelItem(IPdfEnginePageObject* object, CBrxEdtPage* page)
        : m_object(object), m_doc(page ? page->GetDocServices() : nullptr),
          m_handle(page && page->GetEnginePage() ? page->GetEnginePage()->GetHandle() : nullptr),
          m_kind(KindOf(object, page))
    {
    }

    void GetOwnerName(QString& name) const override { name = OwnerName(); }
    void* GetObject() const override { return m_object; }
    int GetKind() const override { return m_kind; }
    void GetName(QString& name) const override { name = OwnerName(); }
    ISelItem* Clone() const override { return new CPageObjSelItem(*this); }
    CBrxEdtPage* GetPage() const override
    {
        return m_doc && m_handle ? m_doc->FindPageByEnginePage(m_handle) : nullptr;
    }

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
    // 1 for an image, 2 for a path; read with the page's recordings called off (a selection is
    // made by a user's click or an undo step).
    static int KindOf(IPdfEnginePageObject* object, CBrxEdtPage* page)
    {
        IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
        RecordingsCalledOff off(engine ? engine->GetDocument() : nullptr);
        return object && object->GetType() == kPdfObjectImage ? 1 : 2;
    }

    IPdfEnginePageObject* m_object;
    IDocServices* m_doc;
    PdfPageHandle m_handle;
    int m_kind;
};
