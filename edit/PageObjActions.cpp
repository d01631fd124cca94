/*
 * Carries out the user's operations on page objects: changing, deleting, ordering, adding, copying
 * and pasting them. Changes to an existing object mostly run through Modify, which checks,
 * captures the old state, changes, captures the new state, records undo, selects and refreshes.
 * Deleting, ordering and adding follow a similar path with undo items of their own. Callers that
 * change an object themselves put the work between BeginModify and EndModify.
 */
#include "edit/PageObjActions.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PageRefresh.h"
#include "docview/PdfView.h"
#include "edit/ObjectClipboard.h"
#include "edit/PageObjSelItem.h"
#include "edit/PageObjUndo.h"
#include "engine/EngineHandles.h"
#include "engine/EngineXml.h"
#include "platform/ExternalOpener.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <cmath>

namespace pageobj {

namespace {

QString ImageFilter() { return LoadLangString(IDS_IMAGE_FILTER_EXPORT); }

void OpenFolder(const QString& path) { RevealFileFolder(path); }
// SetRevealFile can swap this function; passing null there brings back OpenFolder, so the pointer
// is never null.
void (*g_reveal)(const QString&) = OpenFolder;

// These three helpers pass a null page on as null, which lets callers test the result instead of
// the page first.
IDocServices* Doc(CBrxEdtPage* page) { return page ? page->GetDocServices() : nullptr; }
IPdfEnginePage* Engine(CBrxEdtPage* page) { return page ? page->GetEnginePage() : nullptr; }
CUndoManager* Undo(CBrxEdtPage* page) { return Doc(page) ? Doc(page)->GetUndoManager() : nullptr; }

CWnd* Owner(CBrxEdtPage* page)
{
    IPDFViewSite* site = GetViewSite(page);
    return site ? site->GetView() : nullptr;
}

bool Editable(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    // The null tests come first because the later calls go through these pointers. A negative
    // index means the object is not in this page's list.
    return page && Engine(page) && Doc(page) && object && !object->IsExcluded() &&
           Engine(page)->GetObjectIndex(object) >= 0;
}

void Changed(CBrxEdtPage* page)
{
    // Callers have already made sure that the page and its document exist; neither is tested here.
    page->SetEditFlags(page->GetEditFlags() | 2);
    Doc(page)->SetModified(1);
    RefreshChangedPage(page);
}

void ShowError(CBrxEdtPage* page, const QString& text)
{
    MessageBox(Owner(page), text, QString(), MB_OK | MB_ICONERROR);
}

// A modify item around one change made by `change`; the item is dropped when nothing changed.
template <class F> bool Modify(CBrxEdtPage* page, IPdfEnginePageObject* object, F&& change)
{
    if (!Editable(page, object) || !MayModify(page))
        return false;
    // Built before the change, while the object still has its old state. On failure the reference
    // releases the item and the undo list stays as it was.
    EngineRef<CPageObjModifyUndo> item(new CPageObjModifyUndo(Doc(page), page, object));
    if (!change())
        return false;
    // The new state is captured before the item is handed over; release() then leaves the undo
    // manager as its owner.
    item->CaptureAfter(object);
    Undo(page)->AddItem(item.release());
    Select(page, object);
    Changed(page);
    return true;
}

} // namespace

void SetRevealFile(void (*reveal)(const QString& path)) { g_reveal = reveal ? reveal : OpenFolder; }

bool MayModify(CBrxEdtPage* page, CWnd* owner)
{
    // A result of 0 is a refusal. Without an owner window the page's view is used.
    return Doc(page) && CheckDocPermission(Doc(page), DocPermission::Modify, owner ? owner : Owner(page)) != 0;
}

bool MayCopy(CBrxEdtPage* page, CWnd* owner)
{
    return Doc(page) && CheckDocPermission(Doc(page), DocPermission::Copy, owner ? owner : Owner(page)) != 0;
}

bool IsSelected(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    IDocServices* doc = Doc(page);
    return doc && object && doc->IsSelected(object);
}

void Select(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    if (!Doc(page) || !object || IsSelected(page, object))
        return;
    // The entry is a local passed by address, so it is gone once this function returns.
    CPageObjSelItem entry(object, page);
    Doc(page)->AddToSelection(&entry);
}

void ClearObjectSelection(IDocServices* doc)
{
    if (!doc)
        return;
    // Goes backwards, since removing an entry shifts those after it: with three entries, 2, 1 and
    // 0 are each visited once. Entries of other kinds stay selected.
    for (int i = doc->GetSelectionCount() - 1; i >= 0; --i)
        if (ISelItem* item = doc->GetSelectionItem(i); CPageObjSelItem::IsPageObjEntry(item))
            doc->RemoveFromSelection(item);
}

void SelectOnly(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    // Every entry goes, not just the first one.
    if (Doc(page))
        Doc(page)->ClearSelection();
    Select(page, object);
}

bool Delete(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    if (!Editable(page, object) || !MayModify(page))
        return false;
    // Made while the object is still on the page, as undo has to bring it back.
    EngineRef<CPageObjDeleteUndo> item(new CPageObjDeleteUndo(Doc(page), page, object));
    // The entry refers to the object, so it leaves the selection before the object leaves the
    // page. Select adds no object twice, so the search stops at the first match.
    for (int i = 0; i < Doc(page)->GetSelectionCount(); ++i)
        if (ISelItem* e = Doc(page)->GetSelectionItem(i); e && e->GetObject() == object) {
            Doc(page)->RemoveFromSelection(e);
            break;
        }
    if (!Engine(page)->RemoveObject(object))
        return false;
    page->SetHotPageObject(nullptr);
    Undo(page)->AddItem(item.release());
    Changed(page);
    return true;
}

bool Translate(CBrxEdtPage* page, IPdfEnginePageObject* object, float dx, float dy)
{
    // A move by nothing would otherwise leave an undo entry without effect.
    if (dx == 0 && dy == 0)
        return false;
    return Modify(page, object, [&] { return object->Translate(dx, dy) != 0; });
}

bool Rotate(CBrxEdtPage* page, IPdfEnginePageObject* object, int quarterTurns)
{
    return Modify(page, object, [&] { return object->Rotate(quarterTurns) != 0; });
}

bool SetSize(CBrxEdtPage* page, IPdfEnginePageObject* object, float width, float height)
{
    // Written as !(x > 0) so that NaN is refused as well; infinity is caught by isfinite.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    return Modify(page, object, [&] {
        const PdfRectF b = object->GetBounds();
        // Guards the divisions below: an object without width or height has no scale that could
        // give it one.
        if (!(b.Width() > 0) || !(b.Height() > 0))
            return false;
        // The image bar shows two decimals, so a smaller difference is only rounding. A width of
        // 100.004 shown as "100.00" and confirmed with Enter stays as it is.
        if (std::fabs(b.Width() - width) < 0.005f && std::fabs(b.Height() - height) < 0.005f)
            return false;
        // The offsets hold the corner in place. Going from 200 to 100 wide with the left edge at
        // 50, sx is 0.5 and the offset 50 - 25 = 25: the left edge maps to 25 + 25 = 50 and the
        // right edge from 250 to 150. Width and height scale independently.
        const float sx = width / b.Width(), sy = height / b.Height();
        // Scale about the lower-left corner.
        return object->Transform(PdfMatrixF{sx, 0, 0, sy, b.left - b.left * sx, b.bottom - b.bottom * sy}) != 0;
    });
}

bool Crop(CBrxEdtPage* page, IPdfEnginePageObject* object, const PdfRectF& rect)
{
    // AsImage gives null for an object that is not an image, which ends the crop here.
    IPdfEngineImageObject* image = object ? object->AsImage() : nullptr;
    if (!image)
        return false;
    return Modify(page, object, [&] { return image->SetCrop(rect) != 0; });
}

bool ReplaceImage(CBrxEdtPage* page, IPdfEnginePageObject* object, const QString& path)
{
    if (!object || !object->AsImage())
        return false;
    QString error;
    // The engine fills in the error. When Modify's own checks refuse, the engine is not reached,
    // the text stays empty and no message is shown here.
    const bool done = Modify(page, object, [&] { return Engine(page)->ReplaceImageObject(object, path, &error) != 0; });
    if (!done && !error.isEmpty())
        ShowError(page, TranslateEngineReason(error));
    // Modify only adds the object to the selection; this makes it the sole entry.
    if (done)
        SelectOnly(page, object);
    return done;
}

bool ExportImage(CBrxEdtPage* page, IPdfEnginePageObject* object, const QString& path)
{
    IPdfEngineImageObject* image = object ? object->AsImage() : nullptr;
    // Export leaves the page as it is, so it asks for the right to copy, not to modify.
    if (!image || path.isEmpty() || !MayCopy(page))
        return false;
    if (!image->Export(path)) {
        ShowError(page, LoadLangString(IDS_IMAGE_NOT_WRITTEN).arg(path));
        return false;
    }
    g_reveal(path);
    return true;
}

namespace {

bool Reorder(CBrxEdtPage* page, IPdfEnginePageObject* object, int mode)
{
    if (!Editable(page, object) || !MayModify(page))
        return false;
    // Mode 1 sends to the back, any other value brings to the top. The item is made while the
    // object is still at its old place in the order.
    EngineRef<CPageObjOrderUndo> item(new CPageObjOrderUndo(Doc(page), page, object, mode));
    const int done = mode == 1 ? Engine(page)->SendObjectToBack(object) : Engine(page)->BringObjectToTop(object);
    if (!done)
        return false;
    Undo(page)->AddItem(item.release());
    Changed(page);
    return true;
}

} // namespace

bool BringToTop(CBrxEdtPage* page, IPdfEnginePageObject* object) { return Reorder(page, object, 2); }

bool SendToBack(CBrxEdtPage* page, IPdfEnginePageObject* object) { return Reorder(page, object, 1); }

IPdfEnginePageObject* AddImage(CBrxEdtPage* page, const QString& path, const PdfRectF& rect)
{
    IPdfEnginePage* engine = Engine(page);
    if (!engine || !Doc(page) || path.isEmpty() || !MayModify(page))
        return nullptr;
    QString error;
    IPdfEnginePageObject* object = engine->AddImageObject(path, rect, &error);
    if (!object) {
        // The engine's own reason is preferred; the general message serves when it gave none.
        ShowError(page, error.isEmpty() ? LoadLangString(IDS_IMAGE_NOT_ADDED) : TranslateEngineReason(error));
        return nullptr;
    }
    // Unlike the other items, this one is made after the change, because the object does not exist
    // before it. No step after this can fail, so a plain pointer is enough.
    auto* item = new CPageObjAddUndo(Doc(page), page, object);
    Undo(page)->AddItem(item);
    SelectOnly(page, object);
    Changed(page);
    return object;
}

bool Copy(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    // The clipboard is readable by every program of the session.
    if (!object || !MayCopy(page))
        return false;
    EngineRef<IPdfEngineXmlElement> xml(object->ToXml());
    if (!xml)
        return false;
    // The first call, without a buffer, only asks for the size and the second fills the buffer. A
    // differing count means incomplete XML, which is not put on the clipboard.
    const int size = xml->Serialize(nullptr, 0);
    if (size <= 0)
        return false;
    QByteArray bytes(size, '\0');
    if (xml->Serialize(bytes.data(), size) != size)
        return false;
    return objclip::Write(bytes);
}

bool Cut(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    // Checked before copying, so a cut that is refused here leaves the clipboard untouched.
    if (!Editable(page, object) || !MayModify(page))
        return false;
    // The object is deleted only after the copy has succeeded, so a failed copy loses nothing.
    return Copy(page, object) && Delete(page, object);
}

bool CanPaste() { return objclip::HasData(); }

IPdfEnginePageObject* Paste(CBrxEdtPage* page)
{
    IPdfEnginePage* engine = Engine(page);
    if (!engine || !Doc(page) || !MayModify(page))
        return nullptr;
    const QByteArray bytes = objclip::Read();
    if (bytes.isEmpty())
        return nullptr;
    EngineRef<IPdfEngineXmlElement> xml(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
    const PdfRectF box = engine->GetCropBox();
    // The middle of the crop box is the fallback when no part of the page is in view.
    PdfPointF centre{(box.left + box.right) / 2, (box.bottom + box.top) / 2};
    CRect shown;
    IPDFViewSite* site = GetViewSite(page);
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (view) {
        CRect pageRect;
        page->GetDeviceRect(&pageRect);
        const CRect client(0, 0, view->width(), view->height());
        // Pastes where the user is looking. A page at (0, -300) to (600, 500) in an 800 x 400 view
        // shows (0, 0) to (600, 400), so the device point (300, 200) is converted to page
        // coordinates.
        if (shown.IntersectRect(pageRect, client))
            centre = page->DeviceToPage(shown.CenterPoint());
    }
    // XML that could not be parsed, or that makes no object, ends the paste without changing the
    // page.
    EngineRef<IPdfEnginePageObject> made(xml ? PDSDK_NewPageObjectFromXML(xml.get(), engine, centre.x, centre.y)
                                             : nullptr);
    if (!made)
        return nullptr;
    // Inserting at the object count appends to the list. From here on the returned object is used
    // for undo and selection, not the one built from the XML.
    IPdfEnginePageObject* placed = engine->InsertObject(engine->GetObjectCount(), made.get());
    if (!placed)
        return nullptr;
    Undo(page)->AddItem(new CPageObjAddUndo(Doc(page), page, placed));
    SelectOnly(page, placed);
    Changed(page);
    return placed;
}

void ReplaceWithDialog(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    // Asked before the dialog opens, so nobody picks a file for a change that is then refused.
    // ReplaceImage checks again after it closes.
    if (!Editable(page, object) || !MayModify(page))
        return;
    const QString path = AskOpenFileName(Owner(page), LoadLangString(IDS_REPLACE_IMAGE), ImageFilter());
    if (!path.isEmpty())
        ReplaceImage(page, object, path);
}

void ExportWithDialog(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    if (!object || !object->AsImage() || !MayCopy(page))
        return;
    // The suggested extension follows the image's own kind.
    const QString name =
        object->AsImage()->IsJpeg() ? QStringLiteral("ExportImg.jpg") : QStringLiteral("ExportImg.png");
    const QString path = AskSaveFileName(Owner(page), LoadLangString(IDS_EXPORT_IMAGE), name, ImageFilter());
    if (!path.isEmpty())
        ExportImage(page, object, path);
}

CPageObjModifyUndo* BeginModify(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    if (!Editable(page, object))
        return nullptr;
    // The item holds the state before the change, so this call must come first. The caller owns it
    // until EndModify passes it to the undo manager.
    return new CPageObjModifyUndo(Doc(page), page, object);
}

void EndModify(CBrxEdtPage* page, CPageObjModifyUndo* item, IPdfEnginePageObject* object)
{
    // Accepts the null that BeginModify returns for an object that cannot be edited.
    if (!item)
        return;
    // Unlike Modify, this records the item without testing whether anything changed, so it is
    // meant for a change that did take place.
    item->CaptureAfter(object);
    Undo(page)->AddItem(item);
    Changed(page);
}

} // namespace pageobj
