/*
 * Places signatures on pages and lets the user select, move, resize, copy and remove them. While
 * the tool is armed, mouse moves carry a preview along, and the next press places the chosen file
 * and disarms. The selection is held as document, page handle and object id, without an object
 * pointer, and is looked up anew for each use. Every edit ends in Changed, which marks the page,
 * and OnBeforeSave regenerates marked pages. User actions call recordings off to reach the
 * document; painting and hovering use it only when it is free.
 */
#include "signatures/PlaceSignTool.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PageRefresh.h"
#include "docview/PdfView.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPageObject.h"
#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"
#include "signatures/SignEditPane.h"
#include "signatures/SignListPane.h"
#include "signatures/SignatureGeometry.h"
#include "signatures/SignatureStore.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr QRgb kSelectionColour = qRgb(0, 0, 0xFF);
constexpr QRgb kFeedbackColour = qRgb(0, 0x7D, 0xFF);
constexpr int kHitPixels = 2;
// Dragging a signature below this size in pixels is not taken.
constexpr int kSmallestSide = 4;
// Where a copy lands, in points right and down of its original.
constexpr float kCopyOffset = 10;

bool ShiftDown(UINT flags) { return (flags & MK_SHIFT) || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); }

// Measures how far 100 screen pixels reach on the page. Taking the length of the difference, not
// just its x part, keeps the result right on a page turned by 90 degrees. If 100 pixels span 50
// points, the result is 0.5.
float PointsPerPixel(CBrxEdtPage* page)
{
    const PdfPointF a = page->DeviceToPage(CPoint(0, 0));
    const PdfPointF b = page->DeviceToPage(CPoint(100, 0));
    return std::hypot(b.x - a.x, b.y - a.y) / 100;
}

// Handle numbers run round the frame, so opposite handles differ by 4 and share a cursor: 0 and 4
// are corners on one diagonal, 1 and 5 are edges that move up and down. With no handle (-1) the
// arrow is shown.
Qt::CursorShape CursorFor(int handle)
{
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    case signgeom::kMoveHandle:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void DrawFrame(QPainter& p, const CRect& rc, QRgb colour, Qt::PenStyle style)
{
    p.setPen(QPen(QColor(colour), 1, style));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1));
    for (const CRect& h : signgeom::HandleRects(rc))
        p.fillRect(h.ToQt(), QColor(colour));
}

} // namespace

CPlaceSignTool::CPlaceSignTool() : m_pSigner(PDSDK_CreateSigner()) {}

CPlaceSignTool::~CPlaceSignTool() = default;

void CPlaceSignTool::SetHost(IAppServices* host)
{
    m_pHost = host;
    // The newest signature is ready to place the first time the tool is used.
    m_strSignPath = CSignatureStore().Newest();
}

// The tool deletes itself, so it must have been created with new, and the caller must not use it
// afterwards.
void CPlaceSignTool::Release()
{
    HideEditPane();
    delete m_pEditPane.data();
    delete m_pListPane.data();
    delete this;
}

void CPlaceSignTool::LoadPreview()
{
    // Cleared first, so a file that cannot be rendered leaves a null preview, and an armed press
    // then places nothing.
    m_preview = QImage();
    if (m_strSignPath.isEmpty())
        return;
    if (const EngineRef<IPdfEngineBitmap> bitmap = RenderSignaturePreview(m_strSignPath, kPreviewWidth, kPreviewHeight))
        m_preview = bitmap->ToImage();
}

int CPlaceSignTool::Activate(int)
{
    LoadPreview();
    if (!m_pListPane) {
        m_pListPane = new CSignListPane(m_pHost);
        m_pListPane->Create(IDD_SIGN_LIST_PANE, nullptr);
        m_pListPane->SetToolButtonId(ID_PLACE_SIGNATURE);
        if (m_pHost)
            m_pHost->SetToolButtonPopup(ID_PLACE_SIGNATURE, m_pListPane);
    }
    return 1;
}

void CPlaceSignTool::Deactivate(IPDFTool*)
{
    // The repaints are asked for before the fields are reset, because the selection's view is
    // found through the document and page that DropSelection clears.
    if (m_previewView)
        m_previewView->update();
    InvalidateSelectionView();
    m_preview = QImage();
    DropSelection();
    m_previewView = nullptr;
    m_previewPage = nullptr;
    m_strSignPath.clear();
    HideEditPane();
    if (m_pListPane) {
        if (m_pHost)
            m_pHost->SetToolButtonPopup(ID_PLACE_SIGNATURE, nullptr);
        m_pListPane->hide();
        // The host has let go of the pane by now. deleteLater destroys it once control is back in
        // the event loop, so a handler of the pane that is still running does not lose its widget.
        m_pListPane->deleteLater();
        m_pListPane = nullptr;
    }
}

// Also ends a drag, as -1 means that no handle is held. It asks for no repaint: a caller that
// wants the frame wiped must invalidate the view first, while the selection can still be found.
void CPlaceSignTool::DropSelection()
{
    m_pSelDoc = nullptr;
    m_selPage = nullptr;
    m_selId = 0;
    m_selKept = false;
    m_hotId = 0;
    m_rcFeedback = CRect();
    m_nHandle = -1;
}

// A null page or object clears the selection, which is how a press beside all signatures
// deselects. Otherwise the bounds are read at once, so that painting need not do it.
void CPlaceSignTool::Select(CBrxEdtPage* page, IPdfEnginePageObject* object)
{
    IPdfEnginePage* engine = page && object ? page->GetEnginePage() : nullptr;
    if (!engine) {
        DropSelection();
        return;
    }
    m_pSelDoc = page->GetDocServices();
    m_selPage = engine->GetHandle();
    m_selId = object->GetId();
    if (m_hotId == m_selId)
        m_hotId = 0;
    const RecordingsCalledOff off(engine->GetDocument());
    KeepSelectionBounds();
}

CBrxEdtPage* CPlaceSignTool::GetSelectionPage() const
{
    return m_pSelDoc && m_selPage ? m_pSelDoc->FindPageByEnginePage(m_selPage) : nullptr;
}

IPdfEnginePageObject* CPlaceSignTool::GetSelection() const
{
    CBrxEdtPage* page = GetSelectionPage();
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    // Asked for a user's action: the page's recording gives the document back for the look-up.
    const RecordingsCalledOff off(engine ? engine->GetDocument() : nullptr);
    return FindSelection(engine);
}

// An id of 0 means no selection. The object found is tested again, so an id that no longer leads
// to a signature counts as no selection. The caller sees to it that the document can be read.
IPdfEnginePageObject* CPlaceSignTool::FindSelection(IPdfEnginePage* engine) const
{
    IPdfEnginePageObject* object = engine && m_selId ? engine->GetObjectById(m_selId) : nullptr;
    return object && m_pSigner && m_pSigner->IsSignature(engine, object) ? object : nullptr;
}

// Call it only when the document can be read: Select and Changed call the recordings off first,
// and SelectionRect holds the document. If the object is gone, m_selKept turns false and
// SelectionRect returns an empty rectangle.
void CPlaceSignTool::KeepSelectionBounds() const
{
    CBrxEdtPage* page = GetSelectionPage();
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    // The edition first: a change made meanwhile makes the bounds be read again.
    const unsigned edition = engine ? engine->GetContentEdition() : 0;
    IPdfEnginePageObject* object = FindSelection(engine);
    m_selKept = object != nullptr;
    m_selBounds = object ? object->GetBounds() : PdfRectF{};
    m_selEdition = edition;
}

bool CPlaceSignTool::IsSelectionPage(CBrxEdtPage* page) const
{
    return page && m_selPage && page->GetDocServices() == m_pSelDoc && page->GetEnginePage() &&
           page->GetEnginePage()->GetHandle() == m_selPage;
}

void CPlaceSignTool::InvalidateSelectionView() const
{
    if (CBrxEdtPage* page = GetSelectionPage())
        if (IPDFViewSite* site = GetViewSite(page))
            site->Invalidate();
}

void CPlaceSignTool::OnSignatureFileChosen(const QString& path)
{
    InvalidateSelectionView();
    DropSelection();
    m_strSignPath = path;
    if (path.isEmpty())
        m_preview = QImage();
    else
        LoadPreview();
}

CRect CPlaceSignTool::SelectionRect(CBrxEdtPage* page) const
{
    if (!IsSelectionPage(page) || !m_selId)
        return CRect();
    IPdfEnginePage* engine = page->GetEnginePage();
    // A paint or a hover waits for no recording: while one holds the document, or is about to,
    // nothing is framed (the paint after the recording frames it; a press calls the recordings off).
    const DocumentHeldIfFree held(engine->GetDocument());
    if (!held)
        return CRect();
    // The page changed since the bounds were read (an undo, a save): read again.
    if (engine->GetContentEdition() != m_selEdition)
        KeepSelectionBounds();
    // The bounds are kept in page points and converted at each call, so the frame follows the
    // page's position and scale on screen without a new read.
    return m_selKept ? page->PageToDevice(m_selBounds) : CRect();
}

IPdfEnginePageObject* CPlaceSignTool::SignatureAt(CBrxEdtPage* page, CPoint pt) const
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !m_pSigner)
        return nullptr;
    const PdfPointF p = page->DeviceToPage(pt);
    // The reach is fixed on screen, not on the page: at 0.5 points per pixel the 2 pixels become 1
    // point.
    return m_pSigner->GetSignatureAt(engine, p.x, p.y, kHitPixels * PointsPerPixel(page));
}

// The edited object must already be the selection, since the last step reads the bounds from it;
// Place and CopySelected therefore call Select first. Bit 2 of the edit flags is what OnBeforeSave
// looks for.
void CPlaceSignTool::Changed(CBrxEdtPage* page)
{
    page->SetEditFlags(page->GetEditFlags() | 2);
    if (IDocServices* doc = page->GetDocServices())
        doc->SetModified(1);
    RefreshChangedPage(page);
    // The frame the paint draws follows the change (read once here, not by the paint).
    const RecordingsCalledOff off(page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    KeepSelectionBounds();
}

void CPlaceSignTool::UpdateCursor(CBrxEdtPage* page, int handle) const
{
    QWidget* view = page ? page->GetViewWnd() : nullptr;
    if (!view)
        return;
    const Qt::CursorShape shape = IsArmed() && !m_preview.isNull() ? Qt::CrossCursor : CursorFor(handle);
    if (view->cursor().shape() != shape)
        view->setCursor(shape);
}

void CPlaceSignTool::Place(CBrxEdtPage* page, CPoint pt)
{
    IPdfEnginePage* engine = page->GetEnginePage();
    IDocServices* doc = page->GetDocServices();
    CWnd* owner = GetViewSite(page) ? GetViewSite(page)->GetView() : nullptr;
    // Permission is asked for before the signature file is loaded, so a refusal costs nothing and
    // leaves the selection as it was.
    if (!engine || !doc || !m_pSigner || !CheckDocPermission(doc, DocPermission::Modify, owner))
        return;
    EngineDocumentRef signature(PDSDK_NewDocument());
    QString error;
    IPdfEnginePageObject* placed = nullptr;
    if (!signature || signature->Load(m_strSignPath, 0) != 0 || signature->GetPageCount() < 1) {
        error = LoadLangString(IDS_SIGN_UNREADABLE).arg(m_strSignPath);
    } else {
        float w = 0, h = 0;
        signature->GetPageSizes(1, &w, &h);
        const QSize size = signgeom::PlacedSize(w, h);
        const PdfPointF at = page->DeviceToPage(pt);
        placed = m_pSigner->PlaceSignature(engine, at.x, at.y, size.width(), size.height(), signature.get(), &error);
    }
    if (!placed) {
        MessageBox(owner, TranslateEngineReason(error), QString(), MB_OK | MB_ICONERROR);
        return;
    }
    Select(page, placed);
    m_rcFeedback = CRect();
    Changed(page);
}

int CPlaceSignTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    HideEditPane();
    m_ptPress = pt;
    if (!page || !page->GetEnginePage())
        return 0;
    if (IsArmed()) {
        if (!m_preview.isNull())
            Place(page, pt);
        // One press uses up the choice: preview and path are dropped whether or not placing
        // worked, so a further signature has to be chosen again.
        m_preview = QImage();
        m_strSignPath.clear();
        if (IPDFViewSite* site = GetViewSite(page))
            site->Invalidate();
        UpdateCursor(page, -1);
        return 1;
    }
    // The handles of the present selection are tried first, so they win over another signature
    // lying beneath them.
    if (IsSelectionPage(page)) {
        m_nHandle = signgeom::HitTestHandles(SelectionRect(page), pt);
        if (m_nHandle >= 0) {
            m_rcFeedback = CRect();
            UpdateCursor(page, m_nHandle);
            return 1;
        }
    }
    // The old frame's view must be asked to repaint while the selection still names its page. The
    // new selection may be in another view, which is repainted below.
    InvalidateSelectionView();
    // A press: the page's recording gives the document back for the look-up.
    const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
    IPdfEnginePageObject* hit = SignatureAt(page, pt);
    Select(page, hit);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    if (!hit)
        return 0;
    // Tested again with the new selection's frame, so a single press can select a signature and
    // start dragging it.
    m_nHandle = signgeom::HitTestHandles(SelectionRect(page), pt);
    m_rcFeedback = CRect();
    UpdateCursor(page, m_nHandle);
    return 1;
}

int CPlaceSignTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    m_ptLast = pt;
    if (!page || !page->GetEnginePage())
        return 0;
    IPDFViewSite* site = GetViewSite(page);
    if (IsArmed()) {
        if (!m_preview.isNull() && site) {
            // When the pointer has moved on to another view, the one it left is repainted to wipe
            // the preview off it.
            if (m_previewView && m_previewView != page->GetViewWnd())
                m_previewView->update();
            m_previewView = page->GetViewWnd();
            m_previewPage = page->GetEnginePage()->GetHandle();
            site->Invalidate();
        }
        UpdateCursor(page, -1);
        return 1;
    }
    if (m_nHandle >= 0 && (flags & MK_LBUTTON)) {
        UpdateCursor(page, m_nHandle);
        // The drag belongs to the selection's page, which need not be the page under the pointer.
        // If its rectangle is empty, as while a recording holds the document, this move is skipped
        // but the drag goes on.
        CBrxEdtPage* selPage = GetSelectionPage();
        const CRect rc = SelectionRect(selPage);
        if (rc.IsRectEmpty())
            return 0;
        if (m_nHandle == signgeom::kMoveHandle) {
            // Starts from the unmoved selection and adds the whole way since the press, so steps
            // do not pile up: from (100, 100) to (130, 90) the frame goes 30 right and 10 up.
            m_rcFeedback = rc;
            m_rcFeedback.OffsetRect(pt.x - m_ptPress.x, pt.y - m_ptPress.y);
        } else {
            m_rcFeedback = signgeom::ResizeRectByHandle(rc, m_nHandle, pt, ShiftDown(flags));
        }
        if (site)
            site->Invalidate();
        return 1;
    }
    // A hover: the signature under the pointer is looked up when that waits for nobody, else at
    // the next move.
    const DocumentHeldIfFree held(page->GetEnginePage()->GetDocument());
    IPdfEnginePageObject* hot = held ? SignatureAt(page, pt) : nullptr;
    // The selected signature does not count as hot. When the document was not free, the test below
    // keeps the old hot id, so a recording does not make it flicker.
    const unsigned hotId = hot && !(IsSelectionPage(page) && hot->GetId() == m_selId) ? hot->GetId() : 0;
    if (held && hotId != m_hotId) {
        m_hotId = hotId;
        if (site)
            site->Invalidate();
    }
    UpdateCursor(page, m_nHandle >= 0 ? m_nHandle : signgeom::HitTestHandles(SelectionRect(page), pt));
    return 1;
}

int CPlaceSignTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    // Taken into locals and reset first, so the drag is over whichever way the method returns.
    const int handle = m_nHandle;
    m_nHandle = -1;
    const CPoint press = m_ptPress;
    m_ptPress = CPoint(0, 0);
    CBrxEdtPage* selPage = GetSelectionPage();
    // A release: the move or resize reads and writes the page with its recordings called off.
    const RecordingsCalledOff off(selPage && selPage->GetEnginePage() ? selPage->GetEnginePage()->GetDocument()
                                                                      : nullptr);
    IPdfEnginePageObject* selected = GetSelection();
    if (!selected || !selPage)
        return handle >= 0 ? 1 : 0;
    // Has to come after the recordings are called off: while one holds the document SelectionRect
    // is empty, and the drag would be lost.
    const CRect old = SelectionRect(selPage);
    CRect now = old;
    if (handle == signgeom::kMoveHandle)
        now.OffsetRect(pt.x - press.x, pt.y - press.y);
    else if (handle >= 0)
        now = signgeom::ResizeRectByHandle(old, handle, pt, ShiftDown(flags));
    m_rcFeedback = CRect();
    // A click that moved nothing, or a drag down to 40 x 3 pixels (3 is below the limit of 4),
    // leaves the signature alone and only repaints to wipe the dotted frame.
    if (handle >= 0 && now != old && now.Width() >= kSmallestSide && now.Height() >= kSmallestSide) {
        // The signature is carried from where it is onto where it was dragged, in page points.
        const PdfRectF from = selected->GetBounds();
        const PdfRectF to = selPage->DeviceToPage(now);
        const EngineRef<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        // The matrix carries the old bounds onto the new ones, so moving and resizing need no
        // separate code: a signature 100 points wide dragged to 150 is scaled by 1.5 across, and a
        // pure move only shifts it.
        if (m && m->MapRectToRect(to, from)) {
            PdfMatrixF f;
            m->GetValues(&f.a, &f.b, &f.c, &f.d, &f.e, &f.f);
            if (selected->Transform(f))
                Changed(selPage);
        }
    } else if (IPDFViewSite* site = GetViewSite(selPage)) {
        site->Invalidate();
    }
    // Also reached on the release after placing: no handle is held then, but Place has made the
    // new signature the selection, so the pane opens for it.
    ShowEditPane(selPage, pt);
    return 1;
}

int CPlaceSignTool::OnLButtonDblClk(CBrxEdtPage*, UINT, CPoint)
{
    HideEditPane();
    return 0;
}

int CPlaceSignTool::OnRButtonDown(CBrxEdtPage*, UINT, CPoint)
{
    HideEditPane();
    return 0;
}

int CPlaceSignTool::OnRButtonUp(CBrxEdtPage* page, UINT, CPoint pt)
{
    if (!GetSelection() || !SelectionRect(page).PtInRect(pt))
        return 0;
    IPDFViewSite* site = GetViewSite(page);
    if (!site)
        return 0;
    CMenu menu;
    CMenu* sub = menu.LoadMenu(IDR_EDIT_SIGN) ? menu.GetSubMenu(0) : nullptr;
    if (!sub)
        return 0;
    TranslateMenu("VorelPDF", sub, IDR_EDIT_SIGN);
    CPoint at = pt;
    site->ClientToScreen(&at);
    // The choice comes back here, not through the view's commands (which know no Remove).
    if (sub->TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, nullptr) == ID_SIGN_REMOVE)
        RemoveSelected();
    return 1;
}

void CPlaceSignTool::Draw(CBrxEdtPage* page, CDC* dc)
{
    QPainter* p = dc ? dc->GetPainter() : nullptr;
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!p || !engine)
        return;
    // Page and view are both compared, so a page open in two views shows the preview only in the
    // one under the pointer.
    if (IsArmed() && !m_preview.isNull() && engine->GetHandle() == m_previewPage && page->GetViewWnd() == m_previewView)
        p->drawImage(QPoint(m_ptLast.x, m_ptLast.y), m_preview);
    if (!IsSelectionPage(page))
        return;
    const CRect rc = SelectionRect(page);
    if (!rc.IsRectEmpty())
        DrawFrame(*p, rc, kSelectionColour, Qt::SolidLine);
    if (!m_rcFeedback.IsRectEmpty())
        DrawFrame(*p, m_rcFeedback, kFeedbackColour, Qt::DotLine);
}

int CPlaceSignTool::OnKeyDown(UINT key, UINT)
{
    if (!m_pHost || !m_pHost->GetActiveDocument())
        return 0;
    if (key != VK_DELETE || !GetSelection())
        return 0;
    RemoveSelected();
    return 1;
}

void CPlaceSignTool::RemoveSelected()
{
    CBrxEdtPage* page = GetSelectionPage();
    const RecordingsCalledOff off(page && page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    IPdfEnginePageObject* selected = GetSelection();
    if (!page || !selected || !m_pSigner)
        return;
    IPdfEnginePage* engine = page->GetEnginePage();
    IDocServices* doc = page->GetDocServices();
    CWnd* owner = GetViewSite(page) ? GetViewSite(page)->GetView() : nullptr;
    if (!engine || !doc || !CheckDocPermission(doc, DocPermission::Modify, owner))
        return;
    // The page has to let go of the object before it is removed, or it would keep pointing at
    // something that is gone.
    if (page->GetHotPageObject() == selected)
        page->SetHotPageObject(nullptr);
    const int removed = m_pSigner->RemoveSignature(engine, selected);
    // With the id at 0, Changed finds no object and empties the kept bounds, so no frame is drawn
    // where the signature was.
    m_selId = 0;
    m_hotId = 0;
    HideEditPane();
    if (removed)
        Changed(page);
    else if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
}

void CPlaceSignTool::CopySelected()
{
    CBrxEdtPage* page = GetSelectionPage();
    const RecordingsCalledOff off(page && page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    IPdfEnginePageObject* selected = GetSelection();
    if (!page || !selected || !m_pSigner)
        return;
    IPdfEnginePage* engine = page->GetEnginePage();
    IDocServices* doc = page->GetDocServices();
    CWnd* owner = GetViewSite(page) ? GetViewSite(page)->GetView() : nullptr;
    if (!engine || !doc || !CheckDocPermission(doc, DocPermission::Modify, owner))
        return;
    // The copy becomes the selection, so copying again goes on from it: three copies in a row lie
    // 10, 20 and 30 points right and down of the first signature.
    if (IPdfEnginePageObject* copy = m_pSigner->CopySignature(engine, selected, kCopyOffset, kCopyOffset)) {
        Select(page, copy);
        Changed(page);
    }
}

void CPlaceSignTool::ShowEditPane(CBrxEdtPage* page, CPoint pt)
{
    IPDFViewSite* site = GetViewSite(page);
    CWnd* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    // The pane is a child window of one view. When the selection is shown in another view, it is
    // deleted and built anew there.
    if (m_pEditPane && m_pEditPane->parentWidget() != view) {
        delete m_pEditPane.data();
        m_pEditPane = nullptr;
    }
    if (!m_pEditPane) {
        m_pEditPane = new CSignEditPane(view, this);
        m_pEditPane->Create(IDD_SIGN_EDIT_PANE, view);
    }
    m_pEditPane->PlaceAt(pt);
    m_pEditPane->ShowWindow(SW_SHOW);
    m_pEditPane->raise();
    // The bar takes clicks only: keys (Delete) stay with the page view.
    view->setFocus(Qt::OtherFocusReason);
}

void CPlaceSignTool::HideEditPane()
{
    if (m_pEditPane)
        m_pEditPane->ShowWindow(SW_HIDE);
}

// Only the selection goes. The chosen file and its preview stay, so a signature picked in one
// document can be placed in the next.
void CPlaceSignTool::OnDocumentActivated(IDocServices*)
{
    HideEditPane();
    DropSelection();
}

void CPlaceSignTool::OnDocumentClosing(IDocServices* doc)
{
    // Keeps m_pSelDoc from pointing at a document that is gone; closing another document leaves
    // the selection alone.
    if (doc && doc == m_pSelDoc) {
        HideEditPane();
        DropSelection();
    }
}

// Pages without bit 2, which Changed sets, are passed over, and so are marked pages whose content
// the engine does not report as modified. A null document ends the loop before its first step.
void CPlaceSignTool::OnBeforeSave(IDocServices* doc)
{
    // Pages whose signatures changed are written into the page before the file is.
    for (int i = 0; doc && i < doc->GetPageCount(); ++i)
        if (CBrxEdtPage* page = doc->GetPage(i); page && (page->GetEditFlags() & 2))
            if (IPdfEnginePage* engine = page->GetEnginePage(); engine && engine->IsContentModified())
                engine->Regenerate();
}
