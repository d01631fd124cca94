#pragma once
// The changes a user makes to page objects (images and paths): each checks the document's modify
// right, records an undo item, changes the engine page, regenerates and repaints the page and
// marks the document modified. false when nothing changed (refused, cancelled or failed; a
// failure the user must know about has been shown).

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QString>

class CBrxEdtPage;
class CWnd;
class IDocServices;
class IPdfEnginePageObject;
class CPageObjModifyUndo;

namespace pageobj {

// The document's modify right, asked at every change (prompts for the permission password).
bool MayModify(CBrxEdtPage* page, CWnd* owner = nullptr);
// The document's copy right, asked before an object leaves it (the clipboard, an exported picture).
bool MayCopy(CBrxEdtPage* page, CWnd* owner = nullptr);

// Selection of page objects.
void SelectOnly(CBrxEdtPage* page, IPdfEnginePageObject* object);
void Select(CBrxEdtPage* page, IPdfEnginePageObject* object);
bool IsSelected(CBrxEdtPage* page, IPdfEnginePageObject* object);
void ClearObjectSelection(IDocServices* doc);

bool Delete(CBrxEdtPage* page, IPdfEnginePageObject* object);
bool Translate(CBrxEdtPage* page, IPdfEnginePageObject* object, float dx, float dy);
bool Rotate(CBrxEdtPage* page, IPdfEnginePageObject* object, int quarterTurns);
bool BringToTop(CBrxEdtPage* page, IPdfEnginePageObject* object);
bool SendToBack(CBrxEdtPage* page, IPdfEnginePageObject* object);
// Width and height in points, lower-left corner kept; sizes <= 0 are refused.
bool SetSize(CBrxEdtPage* page, IPdfEnginePageObject* object, float width, float height);
// Shows only `rect` (page points) of the image; an empty rect removes the crop.
bool Crop(CBrxEdtPage* page, IPdfEnginePageObject* object, const PdfRectF& rect);
bool ReplaceImage(CBrxEdtPage* page, IPdfEnginePageObject* object, const QString& path);
// Writes the image; on failure tells the user. true when written.
bool ExportImage(CBrxEdtPage* page, IPdfEnginePageObject* object, const QString& path);
// A new image from a file shown in `rect` (page points), on top and selected. Null on failure
// (shown to the user).
IPdfEnginePageObject* AddImage(CBrxEdtPage* page, const QString& path, const PdfRectF& rect);

// The object clipboard.
bool Copy(CBrxEdtPage* page, IPdfEnginePageObject* object);
// Cut removes the object only after the clipboard holds it.
bool Cut(CBrxEdtPage* page, IPdfEnginePageObject* object);
bool CanPaste();
// Pastes centred on the page's visible centre (or the page centre), selected, with undo.
IPdfEnginePageObject* Paste(CBrxEdtPage* page);

// Dialog commands of the image menu and bar.
void ReplaceWithDialog(CBrxEdtPage* page, IPdfEnginePageObject* object);
void ExportWithDialog(CBrxEdtPage* page, IPdfEnginePageObject* object);

// Shows a written file in the desktop's file manager (tests replace it).
void SetRevealFile(void (*reveal)(const QString& path));

// Modify items of drags: made before the first change, completed at the end.
CPageObjModifyUndo* BeginModify(CBrxEdtPage* page, IPdfEnginePageObject* object);
void EndModify(CBrxEdtPage* page, CPageObjModifyUndo* item, IPdfEnginePageObject* object);

} // namespace pageobj
