/*
 * Gives a new annotation its starting properties from its type's stored settings, then finishes it
 * once its shape is drawn. StampNewAnnot writes only to the annotation, while CompleteNewAnnot
 * also changes what surrounds it: pop-up, undo entry, page view and selection. ClearToolSelection
 * stands apart and works on the active document.
 */
#include "annot/AnnotNewDefaults.h"

#include "annot/AnnotDocument.h"
#include "annot/AnnotNames.h"
#include "annot/AnnotPopup.h"
#include "annot/AnnotSelItem.h"
#include "annot/AnnotSettings.h"
#include "annot/AnnotUndo.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"

void StampNewAnnot(IAppServices* host, IPdfEngineAnnot* annot, const NewAnnotStamp& stamp)
{
    if (!annot)
        return;
    const int type = annot->GetType();
    const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(type);
    annot->SetFlags(kPdfAnnotFlagPrint);
    const int chosen = host ? host->GetSetting(type) : -1;
    // Black is COLORREF 0, so the test is >= 0; only a negative value, as with no host, falls back
    // to the stored colour.
    annot->SetColor(chosen >= 0 ? COLORREF(chosen) : AnnotToolColour(*rec, type));
    if (stamp.fill && rec->fillColor != kNoAnnotFill)
        annot->SetInteriorColor(rec->fillColor);
    annot->SetBorderWidth(float(rec->borderWidth));
    annot->SetBorderStyle(rec->borderEffect);
    annot->SetOpacity(rec->opacity);
    if (type == kPdfAnnotLine || type == kPdfAnnotPolyline)
        annot->SetLineEndings(rec->lineStartStyle, rec->lineEndStyle);
    annot->SetAuthor(rec->author);
    annot->SetSubject(rec->subject);
    annot->SetName(NewAnnotName());
    // One reading of the clock serves both dates, so they cannot differ by a second.
    const QByteArray now = FormatPdfDateNow();
    annot->SetDate(now, kPdfAnnotCreationDate);
    if (stamp.modificationDate)
        annot->SetDate(now, kPdfAnnotModDate);
}

void CompleteNewAnnot(CBrxEdtPage* page, IPdfEngineAnnot* annot, bool withPopup, bool select)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !annot)
        return;
    // The new annotation's appearance, pop-up and undo entry are changes: recordings called off.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    annot->UpdateAppearance();
    doc->SetModified(TRUE);
    // Comes before the undo entry, so that the entry is built from an annotation that already has
    // its pop-up.
    if (withPopup)
        CreateAnnotPopup(annot, page);
    // Recorded with the annotation's own page, whichever page is current.
    doc->GetUndoManager()->AddItem(NewAnnotItem<CAnnotAddUndo>(doc, page, annot));
    IPDFViewSite* site = GetViewSite(page);
    if (site)
        site->NotifyAnnotAdded(page, annot);
    // Runs even when select is false, so earlier entries are dropped in either case.
    doc->ClearSelection();
    if (select) {
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(annot, page);
        doc->AddToSelection(&entry);
    }
    if (site)
        site->Invalidate();
}

void ClearToolSelection(IAppServices* host)
{
    IDocServices* doc = host ? host->GetActiveDocument() : nullptr;
    if (!doc)
        return;
    // Read before the clearing, which would otherwise hide whether there was anything to repaint.
    const int count = doc->GetSelectionCount();
    doc->ClearSelection();
    int index = -1;
    if (count > 0)
        if (IPDFViewSite* site = GetViewSite(doc->GetCurrentPage(&index)))
            site->Invalidate();
}
