#include "annot/ShapeToolClick.h"

#include "annot/AnnotHandlerBase.h"
#include "annot/panes/AnnotEditPane.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "engine/PdfAnnot.h"

bool CShapeToolClick::OnClick(IAppServices* host, CBrxEdtPage* page, int type, CPoint pt)
{
    IDocServices* doc = page && host ? page->GetDocServices() : nullptr;
    for (int i = 0; doc && i < doc->GetSelectionCount(); ++i) {
        ISelItem* entry = doc->GetSelectionItem(i);
        QString owner;
        if (entry)
            entry->GetOwnerName(owner);
        auto* annot = entry && entry->GetPage() == page && owner == QLatin1String("Annot")
                          ? static_cast<IPdfEngineAnnot*>(entry->GetObject())
                          : nullptr;
        if (!annot || annot->GetType() != type)
            continue;
        auto* handler = dynamic_cast<CAnnotHandlerBase*>(host->FindAnnotHandler(owner, annot));
        if (!handler || !handler->HitTest(page, annot, &pt))
            continue;
        // The second release of a quick double click takes the bar away again.
        if (m_last.isValid() && m_last.elapsed() < kToggleMs) {
            handler->ClosePane();
            m_last.invalidate();
        } else {
            handler->OpenEditPane(page, annot, pt);
            m_last.start();
        }
        return true;
    }
    return false;
}
