#include "edit/TouchUpTool.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/NudgeKeys.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "edit/AddImageTool.h"
#include "edit/ContentSelection.h"
#include "edit/ImageEditPane.h"
#include "edit/LookAgain.h"
#include "edit/PageObjActions.h"
#include "edit/PageObjSelItem.h"
#include "edit/PageObjUndo.h"
#include "edit/ParaEditSession.h"
#include "edit/ParagraphFrames.h"
#include "edit/TextEditPane.h"
#include "engine/EngineXml.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/MenuStates.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <QImageReader>
#include <QKeySequence>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

#include <cmath>
#include <map>

namespace {

constexpr int kHitPixels = 3;
constexpr int kDragStartPixels = 2;
constexpr int kHandlePixels = 4; // object handles are 8 x 8 pixels

// Object handles, in the order top-left, left, bottom-left, bottom, bottom-right, right, top-right,
// top: squares centred on the corners and side midpoints of the object's frame in the view.
enum ObjectHandle : int {
    kTopLeft,
    kLeft,
    kBottomLeft,
    kBottom,
    kBottomRight,
    kRight,
    kTopRight,
    kTop,
    kObjectHandles
};

CRect ObjectFrame(CBrxEdtPage* page, const PdfRectF& b)
{
    const CPoint p = page->PageToDevice(PdfPointF{b.left, b.top});
    const CPoint q = page->PageToDevice(PdfPointF{b.right, b.bottom});
    return CRect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
}

void ObjectHandleRects(const CRect& f, CRect out[kObjectHandles])
{
    const int cx = f.left + f.Width() / 2, cy = f.top + f.Height() / 2;
    const CPoint points[kObjectHandles] = {{f.left, f.top},     {f.left, cy},  {f.left, f.bottom}, {cx, f.bottom},
                                           {f.right, f.bottom}, {f.right, cy}, {f.right, f.top},   {cx, f.top}};
    for (int i = 0; i < kObjectHandles; ++i)
        out[i] = CRect(points[i].x - kHandlePixels, points[i].y - kHandlePixels, points[i].x + kHandlePixels,
                       points[i].y + kHandlePixels);
}

Qt::CursorShape ObjectHandleCursor(int h)
{
    switch (h) {
    case kTopLeft:
    case kBottomRight:
        return Qt::SizeFDiagCursor;
    case kBottomLeft:
    case kTopRight:
        return Qt::SizeBDiagCursor;
    case kLeft:
    case kRight:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeVerCursor;
    }
}

// A key that types a character (a letter, digit or sign): its text comes to OnText after the key,
// and only when the key was not taken.
bool TypesCharacter(UINT key)
{
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == VK_OEM_PLUS || key == VK_OEM_MINUS;
}

float PointsPerPixel(CBrxEdtPage* page)
{
    const PdfPointF a = page->DeviceToPage(CPoint(0, 0));
    const PdfPointF b = page->DeviceToPage(CPoint(100, 0));
    return std::hypot(b.x - a.x, b.y - a.y) / 100.0f;
}

} // namespace

CTouchUpTool::CTouchUpTool()
    : m_para(std::make_shared<CParaEditSession>()), m_content(std::make_shared<CContentSelection>(m_para)),
      m_frames(std::make_shared<paraframe::CPageParagraphs>()),
      m_lookAgain(std::make_unique<CLookAgain>([this] { OnLookAgain(); })), m_applyNext(std::make_unique<QTimer>())
{
    m_applyNext->setSingleShot(true);
    m_applyNext->setInterval(0);
    QObject::connect(m_applyNext.get(), &QTimer::timeout, [this] { ApplyWaitingInput(); });
    m_para->SetLeaveNotice([this] { CloseTextBar(); });
    // The session's page read again after an undo: the input kept meanwhile follows, on a turn of
    // its own (the notice may come inside the undo).
    m_para->SetReadNotice([this] {
        if (!m_waiting.page && !m_waiting.input.empty())
            m_applyNext->start();
    });
    // A page the session enters was read on a worker for the press, which waited for it.
    m_para->SetReadPage([frames = std::weak_ptr<paraframe::CPageParagraphs>(m_frames)](CBrxEdtPage* page) {
        const auto kept = frames.lock();
        return kept ? kept->Take(page) : std::nullopt;
    });
    m_frames->SetListener([this](IDocServices* doc, PdfPageHandle page, paraframe::CPageParagraphs::Notice notice) {
        OnParagraphsNotice(doc, page, int(notice));
    });
}

CTouchUpTool::~CTouchUpTool()
{
    // The session may outlive the tool (undo entries hold it).
    m_para->SetLeaveNotice(nullptr);
    m_para->SetReadNotice(nullptr);
    m_para->SetReadPage(nullptr);
    m_frames->SetListener(nullptr);
    m_para->Leave();
    EndDrag(false);
    CloseImageBar();
    CloseTextBar();
}

void CTouchUpTool::OpenImageBar(CBrxEdtPage* page, IPdfEnginePageObject* image, CPoint release)
{
    IPDFViewSite* site = GetViewSite(page);
    if (!site || !site->GetView())
        return;
    if (m_bar && m_bar->parentWidget() != site->GetView())
        CloseImageBar();
    if (!m_bar) {
        auto* bar = new CImageEditPane(site->GetView());
        bar->SetTarget(page, image);
        if (!bar->Create()) {
            delete bar;
            return;
        }
        m_bar = bar;
        m_bar->SetCropHandler([this](CBrxEdtPage* p, IPdfEnginePageObject* o) {
            CloseImageBar();
            SetCropMode(p, o);
        });
    }
    m_bar->SetTarget(page, image);
    m_bar->UpdateSizeFields();
    CRect frame = page->PageToDevice(image->GetBounds());
    frame.NormalizeRect();
    m_bar->PlaceFor(frame, release);
    m_bar->ShowWindow(SW_SHOW);
}

void CTouchUpTool::CloseImageBar()
{
    if (m_bar)
        m_bar->deleteLater();
    m_bar = nullptr;
}

void CTouchUpTool::SetCropMode(CBrxEdtPage* page, IPdfEnginePageObject* image)
{
    CBrxEdtPage* old = CropPage();
    m_crop = Crop();
    if (page && page->GetEnginePage() && image) {
        // The user's choice of crop: the image is read now, so that the drag and the paints that
        // follow read no page.
        const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
        if (image->AsImage() && !image->IsExcluded()) {
            m_crop.doc = page->GetDocServices();
            m_crop.handle = page->GetEnginePage()->GetHandle();
            m_crop.image = image;
            m_crop.bounds = image->GetBounds();
        }
    }
    Repaint(old);
    Repaint(page);
}

CBrxEdtPage* CTouchUpTool::CropPage() const
{
    return m_crop.doc && m_crop.handle ? m_crop.doc->FindPageByEnginePage(m_crop.handle) : nullptr;
}

CRect CTouchUpTool::CropFrame() const
{
    CBrxEdtPage* page = CropPage();
    if (!page || !m_crop.image)
        return CRect();
    CRect frame = page->PageToDevice(m_crop.bounds);
    frame.NormalizeRect();
    return frame;
}

int CTouchUpTool::CropCornerAt(CPoint pt) const
{
    if (!m_crop.image)
        return 0;
    const CRect f = CropFrame();
    const int L = f.left, T = f.top, R = f.right, B = f.bottom;
    // Two bars of 4 pixels at each corner, outside the frame, 12 pixels along each side.
    const CRect bars[4][2] = {{{L - 4, T - 4, L + 12, T}, {L - 4, T, L, T + 12}},
                              {{L - 4, B - 12, L, B}, {L - 4, B, L + 12, B + 4}},
                              {{R - 12, B, R + 4, B + 4}, {R, B - 12, R + 4, B}},
                              {{R, T, R + 4, T + 12}, {R - 12, T - 4, R + 4, T}}};
    for (int i = 0; i < 4; ++i)
        for (const CRect& bar : bars[i])
            if (CRect(bar.left - 2, bar.top - 2, bar.right + 2, bar.bottom + 2).PtInRect(pt))
                return i + 1;
    return 0;
}

bool CTouchUpTool::OnCropPress(CPoint pt)
{
    m_crop.corner = CropCornerAt(pt);
    if (m_crop.corner == 0) {
        SetCropMode(nullptr, nullptr); // a press elsewhere ends crop mode without a crop
        return false;
    }
    m_crop.rect = CRect();
    return true;
}

bool CTouchUpTool::OnCropMove(CPoint pt)
{
    if (!m_crop.image || !m_crop.corner)
        return false;
    CRect r = CropFrame();
    switch (m_crop.corner) {
    case 1:
        r.left = pt.x, r.top = pt.y;
        break;
    case 2:
        r.left = pt.x, r.bottom = pt.y;
        break;
    case 3:
        r.right = pt.x, r.bottom = pt.y;
        break;
    case 4:
        r.right = pt.x, r.top = pt.y;
        break;
    }
    r.NormalizeRect();
    m_crop.rect = r;
    Repaint(CropPage());
    return true;
}

bool CTouchUpTool::OnCropRelease()
{
    if (!m_crop.image || !m_crop.corner)
        return false;
    const Crop crop = m_crop;
    CBrxEdtPage* page = CropPage();
    SetCropMode(nullptr, nullptr);
    if (page && !crop.rect.IsRectEmpty())
        pageobj::Crop(page, crop.image, page->DeviceToPage(crop.rect));
    return true;
}

int CTouchUpTool::Activate(int flag)
{
    // While the window is idle, before the first click on text (whose bar lists the faces); not as
    // the document opens, when reading them would slow the window's own text.
    if (m_host)
        m_host->ReadInstalledFacesAhead();
    // The frames of the paragraphs appear as the shown pages are read, on workers: the tool is
    // there at once, and each page's frames come when it is read.
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    for (int i = 0, n = doc ? doc->GetPageCount() : 0; i < n; ++i) {
        CBrxEdtPage* p = doc->GetPage(i);
        if (!p || !p->IsLoaded() || !p->GetEnginePage() || !p->GetViewWnd())
            continue;
        CRect shown;
        p->GetDeviceRect(&shown);
        if (!shown.ToQt().intersected(p->GetViewWnd()->rect()).isEmpty())
            ParagraphsOf(p);
    }
    int index = -1;
    Repaint(doc ? doc->GetCurrentPage(&index) : nullptr);
    return 1;
}

void CTouchUpTool::Deactivate(IPDFTool* next)
{
    m_waiting = Waiting(); // input for this tool does not go to the next
    EndDrag(true);
    m_box = BoxDrag();
    m_hover = Hover();
    m_hoverAgain.page = nullptr;
    m_lookAgain->Stop();
    m_frameLayers.clear();
    m_para->Leave();
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    int index = -1;
    if (CBrxEdtPage* page = doc ? doc->GetCurrentPage(&index) : nullptr) {
        if (QWidget* view = page->GetViewWnd())
            view->unsetCursor();
        Repaint(page); // the frames go
    }
    SetCropMode(nullptr, nullptr);
    CloseImageBar();
    CloseTextBar();
    m_sweep = Sweep();
    m_content->Clear();
    if (CBrxEdtPage* page = SelectionPage()) {
        pageobj::ClearObjectSelection(page->GetDocServices());
        Repaint(page);
    }
}

IPdfEnginePageObject* CTouchUpTool::HitObject(CBrxEdtPage* page, CPoint pt) const
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    const PdfPointF p = page->DeviceToPage(pt);
    IPdfEnginePageObject* hit = engine->GetObjectAt(p.x, p.y, kHitPixels * PointsPerPixel(page));
    return hit && (hit->GetType() == kPdfObjectImage || hit->GetType() == kPdfObjectPath) ? hit : nullptr;
}

std::vector<IPdfEnginePageObject*> CTouchUpTool::SelectedObjects(CBrxEdtPage* page) const
{
    std::vector<IPdfEnginePageObject*> out;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    for (int i = 0; doc && i < doc->GetSelectionCount(); ++i) {
        ISelItem* item = doc->GetSelectionItem(i);
        if (CPageObjSelItem::IsPageObjEntry(item) && item->GetPage() == page)
            out.push_back(static_cast<IPdfEnginePageObject*>(item->GetObject()));
    }
    return out;
}

CBrxEdtPage* CTouchUpTool::SelectionPage() const
{
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    for (int i = 0; doc && i < doc->GetSelectionCount(); ++i)
        if (ISelItem* item = doc->GetSelectionItem(i); CPageObjSelItem::IsPageObjEntry(item))
            return item->GetPage();
    return nullptr;
}

void CTouchUpTool::Repaint(CBrxEdtPage* page) const
{
    if (IPDFViewSite* site = page ? GetViewSite(page) : nullptr)
        site->Invalidate();
}

int CTouchUpTool::HandleAt(CBrxEdtPage* page, CPoint pt, IPdfEnginePageObject** object) const
{
    for (IPdfEnginePageObject* o : SelectedObjects(page)) {
        if (o->IsExcluded())
            continue;
        CRect handles[kObjectHandles];
        ObjectHandleRects(ObjectFrame(page, o->GetBounds()), handles);
        for (int i = 0; i < kObjectHandles; ++i) {
            CRect grab = handles[i];
            grab.right += 1; // the square's right and bottom pixels too
            grab.bottom += 1;
            if (grab.PtInRect(pt)) {
                *object = o;
                return i;
            }
        }
    }
    return -1;
}

void CTouchUpTool::ShowCursorFor(CBrxEdtPage* page, CPoint pt) const
{
    QWidget* view = page ? page->GetViewWnd() : nullptr;
    if (!view)
        return;
    // Corners: diagonal arrows (top-left and bottom-right one way, the others the other).
    Qt::CursorShape shape = Qt::ArrowCursor;
    IPdfEnginePageObject* sized = nullptr;
    const int crop = m_crop.image && CropPage() == page ? CropCornerAt(pt) : 0;
    const int corner = HandleAt(page, pt, &sized);
    const paraframe::Hit box = m_para->Page() == page
                                   ? paraframe::HitTest(paraframe::FrameRect(page, m_para->EnteredParagraph()), pt)
                                   : paraframe::Hit();
    // The handles of the entered paragraph's box, in handle order.
    static constexpr Qt::CursorShape kHandleCursors[paraframe::kHandleCount] = {
        Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor};
    if (m_box.page)
        return; // kept while the box is dragged
    if (box.handle >= 0)
        shape = kHandleCursors[box.handle];
    else if (box.band && !OtherParagraphAt(page, pt))
        shape = Qt::SizeAllCursor;
    else if (crop)
        shape = crop == 1 || crop == 3 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    else if (corner >= 0)
        shape = ObjectHandleCursor(corner);
    else if (ObjectsRead(page) && PickedObject(page, pt))
        shape = Qt::SizeAllCursor;
    else if (ParagraphAt(page, pt))
        shape = Qt::IBeamCursor;
    else if (m_mode == 1)
        shape = Qt::CrossCursor;
    if (view->cursor().shape() != shape)
        view->setCursor(shape);
}

bool CTouchUpTool::ObjectsRead(CBrxEdtPage* page) const
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    return engine && (m_para->AnalyserFor(page->GetDocServices(), engine->GetHandle()) || m_frames->IsRead(page));
}

IPdfEnginePageObject* CTouchUpTool::ObjectOverText(CBrxEdtPage* page, CPoint pt) const
{
    IPdfEngineParagraph* para = ParagraphAt(page, pt);
    if (!para)
        return nullptr;
    PdfPointF q[4];
    para->GetBounds(q);
    PdfRectF box{q[0].x, q[0].y, q[0].x, q[0].y};
    for (const PdfPointF& c : q) {
        box.left = std::min(box.left, c.x), box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y), box.top = std::max(box.top, c.y);
    }
    IPdfEnginePageObject* hit = nullptr;
    const PdfPointF p = page->DeviceToPage(pt);
    for (IPdfEnginePageObject* o : SelectedObjects(page)) {
        const PdfRectF b = o->GetBounds();
        const float slack = kHitPixels * PointsPerPixel(page);
        if (!o->IsExcluded() && p.x >= b.left - slack && p.x <= b.right + slack && p.y >= b.bottom - slack &&
            p.y <= b.top + slack) {
            hit = o;
            break;
        }
    }
    if (!hit) {
        hit = HitObject(page, pt);
        if (!hit)
            return nullptr;
        const int index = page->GetEnginePage()->GetObjectIndex(hit);
        const PdfRectF b = hit->GetBounds();
        const bool insideBox = b.left > box.left && b.right < box.right && b.bottom > box.bottom && b.top < box.top;
        if (index < para->GetObjectIndex() && !(hit->AsPath() && insideBox))
            return nullptr; // a background under the text
    }
    const float paraArea = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y) * std::hypot(q[3].x - q[0].x, q[3].y - q[0].y);
    const PdfRectF b = hit->GetBounds();
    return std::fabs(b.Width() * b.Height()) < paraArea ? hit : nullptr;
}

IPdfEnginePageObject* CTouchUpTool::PickedObject(CBrxEdtPage* page, CPoint pt) const
{
    return ParagraphAt(page, pt) ? ObjectOverText(page, pt) : HitObject(page, pt);
}

bool CTouchUpTool::IsWaitingForPage() const
{
    return m_waiting.page != nullptr || !m_waiting.input.empty() || m_para->IsReadingAgain();
}

bool CTouchUpTool::KeepForLater(std::function<void()> input)
{
    // Behind a page waited for, behind input kept, and while the session reads its page again
    // after an undo or a write: a key then would act on the paragraphs from before it, and an undo
    // or redo of the page's text with nothing entered would read the whole page here first.
    const bool keep =
        m_waiting.page || (!m_waiting.replaying && (!m_waiting.input.empty() || m_para->IsReadingAgain()));
    if (!keep)
        return false;
    m_waiting.input.push_back(std::move(input));
    return true;
}

namespace {

// Input kept for a page, given the page when it runs if it is still there (else none: a release
// still ends its press). A click runs as the view runs one, with the recordings called off.
std::function<void()> ForPage(CBrxEdtPage* page, std::function<void(CBrxEdtPage*)> input, bool click)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    const PdfPageHandle handle = page && page->GetEnginePage() ? page->GetEnginePage()->GetHandle() : nullptr;
    return [doc, handle, input = std::move(input), click] {
        CBrxEdtPage* p = doc && handle ? doc->FindPageByEnginePage(handle) : nullptr;
        if (p && !p->GetEnginePage())
            p = nullptr;
        const RecordingsCalledOff off(click && doc ? doc->GetEngineDocument() : nullptr);
        input(p);
    };
}

} // namespace

bool CTouchUpTool::KeepForLater(CBrxEdtPage* page, std::function<void(CBrxEdtPage*)> input, bool click)
{
    return KeepForLater(ForPage(page, std::move(input), click));
}

bool CTouchUpTool::WaitForParagraphs(CBrxEdtPage* page, std::function<void(CBrxEdtPage*)> press)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!engine || !doc)
        return false;
    // The entered paragraph's page is held by the session; any other page is taken from the
    // paragraphs read on a worker (PressAt reads a page again once nothing is entered in it).
    if ((m_para->IsEntered() && m_para->Page() == page) || m_frames->IsRead(page))
        return false;
    m_frames->For(page);
    m_waiting.doc = doc;
    m_waiting.page = engine->GetHandle();
    // First in line: input kept behind a press that now waits stays behind it.
    m_waiting.input.push_front(ForPage(page, std::move(press), true));
    return true;
}

void CTouchUpTool::OnParagraphsNotice(IDocServices* doc, PdfPageHandle page, int notice)
{
    if (notice == int(paraframe::CPageParagraphs::Notice::Gone)) {
        if (m_waiting.doc == doc)
            m_waiting = Waiting(); // the document goes: so does the input meant for it
        return;
    }
    // The page's frames appear.
    CBrxEdtPage* shown = doc->FindPageByEnginePage(page);
    Repaint(shown);
    if (shown && m_pointer.page == page) {
        m_hoverAgain = m_pointer;
        m_lookAgain->Soon();
    }
    if (m_waiting.doc != doc || m_waiting.page != page)
        return;
    m_waiting.page = nullptr;
    ApplyWaitingInput();
}

void CTouchUpTool::ApplyKeptKey(UINT key, UINT flags)
{
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    if (OnKeyDown(key, flags) || (!ctrl && TypesCharacter(key)))
        return; // taken, or its text follows
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    int index = -1;
    CBrxEdtPage* page = doc ? doc->GetCurrentPage(&index) : nullptr;
    QWidget* view = page ? page->GetViewWnd() : nullptr;
    auto* frame = view ? dynamic_cast<CWnd*>(view->window()) : nullptr;
    if (!frame)
        return;
    for (const AcceleratorEntry& e : LoadAcceleratorTable()) {
        const QKeySequence seq(e.key, QKeySequence::PortableText);
        if (seq.isEmpty())
            continue;
        const QKeyCombination combo = seq[0];
        const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
        if (VkFromQtKey(combo.key()) == key && mods.testFlag(Qt::ControlModifier) == ctrl &&
            mods.testFlag(Qt::ShiftModifier) == shift && !mods.testFlag(Qt::AltModifier)) {
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(int(e.id), 1), 0);
            return;
        }
    }
}

void CTouchUpTool::ApplyKeptInputNow(IDocServices* doc)
{
    CBrxEdtPage* page = m_para->Page();
    if (m_waiting.page || m_waiting.replaying || m_waiting.input.empty() || !page || page->GetDocServices() != doc)
        return;
    m_waiting.replaying = true;
    while (!m_waiting.page && !m_waiting.input.empty()) {
        m_para->FinishReadingHere();
        std::function<void()> input = std::move(m_waiting.input.front());
        m_waiting.input.pop_front();
        input();
    }
    m_waiting.replaying = false;
    m_para->FinishReadingHere();
}

void CTouchUpTool::ApplyWaitingInput()
{
    if (m_waiting.page || m_waiting.input.empty() || m_para->IsReadingAgain())
        return;
    // One input a turn of the event loop: a key's write on a heavy page takes a while, and the
    // window paints and takes new input (kept behind these) in between.
    std::function<void()> input = std::move(m_waiting.input.front());
    m_waiting.input.pop_front();
    m_waiting.replaying = true;
    input();
    m_waiting.replaying = false;
    if (!m_waiting.page && !m_waiting.input.empty())
        m_applyNext->start();
}

IPdfEngineStructAnalyser* CTouchUpTool::ParagraphsOf(CBrxEdtPage* page, bool ask) const
{
    // The page being edited is read by the editing session; hovering never leaves it.
    IPdfEngineStructAnalyser* analyser =
        page && page->GetEnginePage() ? m_para->AnalyserFor(page->GetDocServices(), page->GetEnginePage()->GetHandle())
                                      : nullptr;
    return analyser ? analyser : ask ? m_frames->For(page) : m_frames->Known(page);
}

IPdfEngineParagraph* CTouchUpTool::ParagraphAt(CBrxEdtPage* page, CPoint pt) const
{
    IPdfEngineStructAnalyser* analyser = ParagraphsOf(page);
    if (!analyser)
        return nullptr;
    const PdfPointF p = page->DeviceToPage(pt);
    return analyser->GetParagraphAt(p.x, p.y, 2 * PointsPerPixel(page));
}

bool CTouchUpTool::OtherParagraphAt(CBrxEdtPage* page, CPoint pt) const
{
    IPdfEngineParagraph* para = ParagraphAt(page, pt);
    return para && (m_para->Page() != page || para->GetId() != m_para->ParagraphId());
}

int CTouchUpTool::IsCapturing() { return m_drag.page || m_sweep.page || m_box.page || m_para->IsDragging() ? 1 : 0; }

CRect CTouchUpTool::BoxDrag::Frame() const
{
    const int dx = to.x - from.x, dy = to.y - from.y;
    if (handle >= 0)
        return paraframe::Resized(start, handle, dx, dy);
    CRect r = start;
    r.OffsetRect(dx, dy);
    return r;
}

bool CTouchUpTool::StartBoxDrag(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if ((flags & MK_CONTROL) || m_para->Page() != page)
        return false;
    IPdfEngineParagraph* para = m_para->EnteredParagraph();
    const CRect frame = paraframe::FrameRect(page, para);
    const paraframe::Hit hit = paraframe::HitTest(frame, pt);
    // The band gives way to text of another paragraph lying in it; the handles do not.
    if (hit.handle < 0 && (!hit.band || OtherParagraphAt(page, pt)))
        return false;
    m_box = BoxDrag{page, hit.handle, pt, pt, frame};
    return true;
}

void CTouchUpTool::EndBoxDrag(UINT flags)
{
    const BoxDrag box = m_box;
    m_box = BoxDrag();
    CBrxEdtPage* page = box.page;
    if (!page || m_para->Page() != page)
        return;
    if (std::abs(box.to.x - box.from.x) < kDragStartPixels && std::abs(box.to.y - box.from.y) < kDragStartPixels) {
        // A click on the band without a drag places the caret at the nearest character.
        if (box.handle < 0) {
            m_para->PlaceCaretNear(box.from);
            FillTextBar();
        }
        Repaint(page);
        return;
    }
    if (box.handle < 0) {
        const PdfPointF a = page->DeviceToPage(box.from), b = page->DeviceToPage(box.to);
        m_para->MoveParagraph(page, m_para->ParagraphId(), b.x - a.x, b.y - a.y);
    } else {
        m_para->ResizeParagraph(box.Frame());
    }
    Repaint(page);
}

void CTouchUpTool::HoverAt(CBrxEdtPage* page, CPoint pt)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    // A page the session reads again (after an undo) is asked about once it is read: the hover
    // below holds the document, which that worker needs to finish (and would read the page here
    // before the worker started).
    const bool reading = engine && m_para->IsReadingAgain();
    m_pointer = {engine ? engine->GetHandle() : nullptr, pt};
    const DocumentHeldIfFree held(engine && !reading ? engine->GetDocument() : nullptr);
    if (engine && !held) {
        m_hoverAgain.page = engine->GetHandle();
        m_hoverAgain.pt = pt;
        m_lookAgain->Soon();
        return;
    }
    m_hoverAgain.page = nullptr;
    UpdateHover(page, pt);
    ShowCursorFor(page, pt);
}

void CTouchUpTool::OnLookAgain()
{
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    // The frames of the selected objects, when a paint found the document held.
    if (m_objectFrames.stale) {
        m_objectFrames.stale = false;
        Repaint(SelectionPage());
        Repaint(CropPage());
    }
    // The hover only while the pointer still rests there: a press or a drag since has its own answer.
    CBrxEdtPage* page = doc && m_hoverAgain.page ? doc->FindPageByEnginePage(m_hoverAgain.page) : nullptr;
    if (!page || m_drag.page || m_box.page || m_sweep.page || m_para->IsDragging())
        return;
    HoverAt(page, m_hoverAgain.pt);
}

void CTouchUpTool::UpdateHover(CBrxEdtPage* page, CPoint pt)
{
    IPdfEngineParagraph* para = page && page->GetEnginePage() ? ParagraphAt(page, pt) : nullptr;
    if (para && m_para->Page() == page && para->GetId() == m_para->ParagraphId())
        para = nullptr; // the entered paragraph has its own frame
    const Hover now{para ? page->GetEnginePage()->GetHandle() : nullptr, para ? para->GetId() : 0};
    if (now.page == m_hover.page && now.id == m_hover.id)
        return;
    IPDFViewSite* site = page ? GetViewSite(page) : nullptr;
    IPdfEngineStructAnalyser* analyser = ParagraphsOf(page);
    auto repaint = [&](const Hover& h) {
        IPdfEngineParagraph* p =
            analyser && h.page == page->GetEnginePage()->GetHandle() ? analyser->GetParagraphById(h.id) : nullptr;
        const CRect area = paraframe::PaintedArea(paraframe::FrameRect(page, p));
        if (site && !area.IsRectEmpty())
            site->InvalidateRect(area.left, area.top, area.right, area.bottom);
        else if (site && h.page)
            site->Invalidate(); // on another page of the view, or gone
    };
    if (site) {
        repaint(m_hover);
        repaint(now);
    }
    m_hover = now;
}

bool CTouchUpTool::OnSweepRelease(CPoint pt)
{
    const Sweep sweep = m_sweep;
    m_sweep = Sweep(); // a band too small to select anything is dropped too
    CBrxEdtPage* page = sweep.page;
    if (!page || !page->GetEnginePage())
        return false;
    Repaint(page);
    if (sweep.movesContent) {
        const PdfPointF a = page->DeviceToPage(sweep.from), b = page->DeviceToPage(pt);
        if (pt != sweep.from)
            m_content->Move(b.x - a.x, b.y - a.y);
        return true;
    }
    const CRect band = Sweep{page, sweep.from, pt}.Rect();
    if (band.Width() > 10 && band.Height() > 10)
        m_content->AddInside(page, band);
    return true;
}

int CTouchUpTool::OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page || m_mode != 0)
        return 0;
    auto later = [this, flags, pt](CBrxEdtPage* p) { OnLButtonDblClk(p, flags, pt); };
    if (KeepForLater(page, later) || WaitForParagraphs(page, later))
        return 1;
    if (!m_para->IsEntered() || m_para->Page() != page)
        OnLButtonDown(page, flags, pt);
    if (m_para->IsEntered() && m_para->SelectWordAt(pt))
        FillTextBar();
    return 1;
}

int CTouchUpTool::OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt)
{
    CloseTextBar();
    if (!m_sweep.page || m_sweep.movesContent)
        return 0;
    m_sweep.from.y += delta;
    Repaint(m_sweep.page);
    return 1;
}

int CTouchUpTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    auto later = [this, flags, pt](CBrxEdtPage* p) { OnLButtonDown(p, flags, pt); };
    if (KeepForLater(page, later) || WaitForParagraphs(page, later))
        return 1;
    EndDrag(true);
    if (m_textBar)
        m_textBar->ShowWindow(SW_HIDE);
    if (m_mode == 1) {
        CloseImageBar();
        pageobj::ClearObjectSelection(page->GetDocServices());
        // The new paragraph takes the typing: the tool goes on as the text editor.
        if (m_para->AddParagraphAt(page, pt)) {
            m_mode = 0;
            ShowTextBar(pt);
        }
        return 1;
    }
    if (m_crop.image && CropPage() == page && OnCropPress(pt))
        return 1;
    SetCropMode(nullptr, nullptr);
    IDocServices* doc = page->GetDocServices();
    m_sweep = Sweep();
    if (flags & MK_CONTROL) {
        // Ctrl+click gathers paragraphs, images and paths to move or delete together.
        m_para->Leave();
        CloseImageBar();
        pageobj::ClearObjectSelection(doc);
        m_content->ToggleAt(page, pt);
        return 1;
    }
    if (const CContentSelection::Entry* entry = m_content->EntryAt(page, pt)) {
        // The band around an entry drags the whole selection; inside it the press goes on as usual.
        const CRect r = m_content->EntryRect(page, *entry);
        CRect inner = r;
        inner.DeflateRect(r.Width() >= 16 ? 4 : 0, r.Height() >= 16 ? 4 : 0);
        if (!inner.PtInRect(pt) || entry->kind != CContentSelection::kParagraph) {
            m_sweep = Sweep{page, pt, pt, true};
            return 1;
        }
    }
    m_content->Clear();
    IPdfEnginePageObject* sized = nullptr;
    const int corner = flags & MK_CONTROL ? -1 : HandleAt(page, pt, &sized);
    if (corner >= 0) {
        // Only the pressed object is resized.
        m_drag.page = page;
        m_drag.press = page->DeviceToPage(pt);
        m_drag.corner = corner;
        m_drag.startBounds = sized->GetBounds();
        m_drag.startState = sized->Clone();
        m_drag.objects.push_back({sized, nullptr});
        m_para->Leave();
        return 1;
    }
    if (StartBoxDrag(page, flags, pt)) {
        CloseImageBar();
        pageobj::ClearObjectSelection(doc);
        return 1;
    }
    // Text first: a paragraph is often drawn over a background path or image, and inside a
    // plot's frame. A smaller object above the text, or a path inside its box, takes the press.
    IPdfEnginePageObject* above = ObjectOverText(page, pt);
    if (!above && !(flags & MK_CONTROL)) {
        const CParaEditSession::Press press = m_para->PressAt(page, flags, pt);
        if (press != CParaEditSession::Press::None) {
            CloseImageBar();
            pageobj::ClearObjectSelection(doc);
            if (press == CParaEditSession::Press::Entered)
                ShowTextBar(pt);
            Repaint(page);
            return 1;
        }
    }
    m_para->Leave();
    IPdfEnginePageObject* hit = above ? above : HitObject(page, pt);
    if (!hit) {
        CloseImageBar();
        pageobj::ClearObjectSelection(doc);
        // Empty page area: a rubber band gathers what it covers.
        m_sweep = Sweep{page, pt, pt, false};
        Repaint(page);
        return 1;
    }
    if (!pageobj::IsSelected(page, hit))
        pageobj::SelectOnly(page, hit);
    m_drag.page = page;
    m_drag.press = page->DeviceToPage(pt);
    m_drag.applied = {};
    m_drag.moved = false;
    Repaint(page);
    return 1;
}

int CTouchUpTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (KeepForLater(
            page, [this, flags, pt](CBrxEdtPage* p) { OnMouseMove(p, flags, pt); }, false))
        return 1;
    if (OnCropMove(pt))
        return 1;
    if (m_box.page && m_para->Page() != m_box.page)
        m_box = BoxDrag(); // the paragraph was left meanwhile (its document went to the back)
    if (m_box.page) {
        // The dragged frame is drawn where it goes; only where it was and is gets painted.
        CRect area;
        area.UnionRect(paraframe::PaintedArea(m_box.Frame()), paraframe::PaintedArea(m_box.start));
        m_box.to = pt;
        area.UnionRect(area, paraframe::PaintedArea(m_box.Frame()));
        if (IPDFViewSite* site = GetViewSite(m_box.page))
            site->InvalidateRect(area.left, area.top, area.right, area.bottom);
        return 1;
    }
    if (m_para->IsDragging()) {
        m_para->DragTo(pt);
        return 1;
    }
    if (m_sweep.page) {
        m_sweep.to = pt;
        Repaint(m_sweep.page);
        return 1;
    }
    if (!m_drag.page) {
        HoverAt(page, pt);
        return 0;
    }
    CBrxEdtPage* dp = m_drag.page;
    // The drag moves or resizes objects: the page's recordings are called off for each step.
    const RecordingsCalledOff off(dp->GetEnginePage() ? dp->GetEnginePage()->GetDocument() : nullptr);
    const PdfPointF now = dp->DeviceToPage(pt);
    if (!m_drag.moved) {
        const CPoint start = dp->PageToDevice(m_drag.press);
        if (std::abs(pt.x - start.x) < kDragStartPixels && std::abs(pt.y - start.y) < kDragStartPixels)
            return 1;
        // The first movement is the change: the right is checked here, not only at the press.
        if (!pageobj::MayModify(dp)) {
            EndDrag(false);
            return 1;
        }
        m_drag.moved = true;
        if (m_drag.corner >= 0) {
            m_drag.objects.front().item = pageobj::BeginModify(dp, m_drag.objects.front().object);
        } else {
            for (IPdfEnginePageObject* o : SelectedObjects(dp))
                if (!o->IsExcluded())
                    m_drag.objects.push_back({o, pageobj::BeginModify(dp, o)});
        }
    }
    // From the press point and the total offset, so no step's rounding adds up.
    const PdfPointF total{now.x - m_drag.press.x, now.y - m_drag.press.y};
    if (m_drag.corner >= 0) {
        ResizeTo(total);
        RefreshObjectFrames();
        Repaint(dp);
        return 1;
    }
    const float dx = total.x - m_drag.applied.x, dy = total.y - m_drag.applied.y;
    for (const Moving& m : m_drag.objects)
        m.object->Translate(dx, dy);
    m_drag.applied = total;
    RefreshObjectFrames();
    Repaint(dp);
    return 1;
}

int CTouchUpTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (KeepForLater(page, [this, flags, pt](CBrxEdtPage* p) { OnLButtonUp(p, flags, pt); }))
        return 1;
    if (m_crop.corner) {
        OnCropMove(pt);
        return OnCropRelease() ? 1 : 0;
    }
    if (m_box.page) {
        m_box.to = pt;
        EndBoxDrag(flags);
        return 1;
    }
    if (m_para->IsDragging()) {
        m_para->DragTo(pt);
        m_para->EndPress();
        FillTextBar();
        return 1;
    }
    if (m_sweep.page)
        return OnSweepRelease(pt) ? 1 : 0;
    if (!m_drag.page)
        return 0;
    if (m_drag.moved)
        OnMouseMove(page, flags, pt);
    CBrxEdtPage* dp = m_drag.page;
    EndDrag(true);
    // The bar comes with a single selected image.
    const std::vector<IPdfEnginePageObject*> selected = SelectedObjects(dp);
    if (selected.size() == 1 && selected.front()->AsImage())
        OpenImageBar(dp, selected.front(), pt);
    else
        CloseImageBar();
    return 1;
}

void CTouchUpTool::ResizeTo(const PdfPointF& total)
{
    // The new box from the box at the press and the whole offset: a corner handle moves its two
    // edges (the opposite corner stays), a side handle its one edge.
    const PdfRectF b = m_drag.startBounds;
    PdfRectF r = b;
    const int h = m_drag.corner;
    const bool left = h == kTopLeft || h == kLeft || h == kBottomLeft;
    const bool right = h == kTopRight || h == kRight || h == kBottomRight;
    const bool top = h == kTopLeft || h == kTop || h == kTopRight;
    const bool bottom = h == kBottomLeft || h == kBottom || h == kBottomRight;
    if (left)
        r.left += total.x;
    if (right)
        r.right += total.x;
    if (top)
        r.top += total.y;
    if (bottom)
        r.bottom += total.y;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.bottom > r.top)
        std::swap(r.bottom, r.top);
    // Below a point the size stays as it was (and never reaches zero).
    if (r.Width() < 1 || r.Height() < 1 || b.Width() <= 0 || b.Height() <= 0)
        return;
    IPdfEnginePageObject* o = m_drag.objects.front().object;
    float sx = r.Width() / b.Width(), sy = r.Height() / b.Height();
    if ((m_bar && m_bar->GetKeepRatio()) || IsKeyDown(VK_SHIFT)) {
        const bool corner = (left || right) && (top || bottom);
        if (corner) {
            // The larger change wins, the opposite corner stays.
            const float s = std::max(sx, sy);
            sx = sy = s;
            const float w = b.Width() * s, hh = b.Height() * s;
            if (left)
                r.left = r.right - w;
            else
                r.right = r.left + w;
            if (top)
                r.top = r.bottom + hh;
            else
                r.bottom = r.top - hh;
        } else {
            // A side: its side follows the pointer, the opposite one moves as far the other way
            // and the other two by the same change in proportion, so the centre stays.
            const float cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
            const float grow = left ? -total.x : right ? total.x : top ? total.y : -total.y;
            const float s = (left || right) ? (b.Width() + 2 * grow) / b.Width() : (b.Height() + 2 * grow) / b.Height();
            if (!(s * b.Width() >= 1) || !(s * b.Height() >= 1))
                return;
            sx = sy = s;
            r = PdfRectF{cx - b.Width() * s / 2, cy - b.Height() * s / 2, cx + b.Width() * s / 2,
                         cy + b.Height() * s / 2};
        }
    }
    if (o->CopyFrom(m_drag.startState))
        o->Transform(PdfMatrixF{sx, 0, 0, sy, r.left - b.left * sx, r.bottom - b.bottom * sy});
    m_drag.applied = total;
}

void CTouchUpTool::EndDrag(bool keep)
{
    Drag drag = std::move(m_drag);
    m_drag = Drag();
    if (!drag.page)
        return;
    EngineRef<IPdfEnginePageObject> startState(drag.startState);
    const bool moved = drag.moved && (drag.applied.x != 0 || drag.applied.y != 0);
    CUndoManager* undo = drag.page->GetDocServices() ? drag.page->GetDocServices()->GetUndoManager() : nullptr;
    if (moved && keep && undo && drag.objects.size() > 1)
        undo->BeginGroup(QStringLiteral("MoveMulti"));
    for (const Moving& m : drag.objects) {
        if (moved && keep) {
            pageobj::EndModify(drag.page, m.item, m.object);
        } else {
            if (moved && startState)
                m.object->CopyFrom(startState.get());
            else if (moved)
                m.object->Translate(-drag.applied.x, -drag.applied.y);
            if (m.item)
                m.item->Release(); // by hand: a move taken back leaves no undo step
        }
    }
    if (moved && keep && undo && drag.objects.size() > 1)
        undo->EndGroup();
    Repaint(drag.page);
}

int CTouchUpTool::OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    auto later = [this, flags, pt](CBrxEdtPage* p) { OnRButtonDown(p, flags, pt); };
    if (page && (KeepForLater(page, later) || WaitForParagraphs(page, later)))
        return 1;
    // A right press ends every left-button gesture.
    CloseTextBar();
    m_sweep = Sweep();
    m_box = BoxDrag();
    SetCropMode(nullptr, nullptr);
    if (!page)
        return 0;
    if (HitObject(page, pt) && !m_content->EntryAt(page, pt))
        return 1;
    if (!m_content->EntryAt(page, pt))
        m_content->Clear();
    // The menu is about the paragraph under the pointer: another paragraph is entered first.
    IPdfEngineParagraph* para = ParagraphAt(page, pt);
    if (!para)
        m_para->Leave();
    else if (m_para->IsEntered() && (m_para->Page() != page || m_para->ParagraphId() != para->GetId())) {
        m_para->PressAt(page, 0, pt);
        m_para->EndPress();
    }
    return 1;
}

int CTouchUpTool::OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    if (KeepForLater(page, [this, flags, pt](CBrxEdtPage* p) { OnRButtonUp(p, flags, pt); }))
        return 1;
    if (IPdfEnginePageObject* hit = HitObject(page, pt); hit && !m_content->EntryAt(page, pt))
        return ShowObjectMenu(page, hit, pt);
    if (!m_content->IsEmpty()) {
        if (m_content->EntryAt(page, pt))
            ShowContentMenu(page, pt);
        return 1;
    }
    IPdfEngineParagraph* para = ParagraphAt(page, pt);
    const bool onEntered =
        para && m_para->IsEntered() && m_para->Page() == page && m_para->ParagraphId() == para->GetId();
    if (para && !onEntered) {
        // A paragraph not being edited: the menu acts on it as a selection of one.
        m_para->Leave();
        pageobj::ClearObjectSelection(page->GetDocServices());
        m_content->ToggleAt(page, pt);
        ShowContentMenu(page, pt);
        return 1;
    }
    ShowTextMenu(page, pt, onEntered);
    return 1;
}

UINT CTouchUpTool::TrackMenu(CBrxEdtPage* page, CPoint pt, UINT menuId, CMenuStates& states,
                             const std::vector<UINT>& removed)
{
    IPDFViewSite* site = GetViewSite(page);
    CMenu menu;
    if (!site || !menu.LoadMenu(menuId))
        return 0;
    TranslateMenu("VorelPDF", &menu, menuId);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    for (UINT id : removed)
        popup->DeleteMenu(id, MF_BYCOMMAND);
    // A separator left at the end goes too.
    const int last = popup->GetMenuItemCount() - 1;
    if (!removed.empty() && last >= 0 && popup->GetMenuItemID(last) == 0)
        popup->DeleteMenu(UINT(last), MF_BYPOSITION);
    CPoint screen = pt;
    site->ClientToScreen(&screen);
    const UINT chosen = popup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, &states);
    return chosen && states.enabled[chosen] ? chosen : 0;
}

void CTouchUpTool::ShowContentMenu(CBrxEdtPage* page, CPoint pt)
{
    CMenuStates states(GetViewSite(page) ? GetViewSite(page)->GetView() : nullptr);
    const bool active = !m_content->IsEmpty();
    states.enabled[ID_CONTENT_DELETE] = active;
    states.enabled[ID_CONTENT_SELECT_ALL] = true;
    states.enabled[ID_CONTENT_DESELECT_ALL] = active;
    switch (TrackMenu(page, pt, IDR_EDIT_CONTENT_SEL, states)) {
    case ID_CONTENT_DELETE:
        Delete(page);
        break;
    case ID_CONTENT_SELECT_ALL:
        SelectAll(page);
        break;
    case ID_CONTENT_DESELECT_ALL:
        m_content->Clear();
        break;
    default:
        break;
    }
}

void CTouchUpTool::ShowTextMenu(CBrxEdtPage* page, CPoint pt, bool onEntered)
{
    CMenuStates states(GetViewSite(page) ? GetViewSite(page)->GetView() : nullptr);
    const bool range = onEntered && m_para->HasRange();
    states.enabled[ID_TEXT_CUT] = states.enabled[ID_TEXT_COPY] = range;
    states.enabled[ID_TEXT_DELETE] = onEntered;
    states.enabled[ID_TEXT_PASTE] = true;
    states.enabled[ID_TEXT_SELECT_ALL] = !range;
    states.enabled[ID_TEXT_DESELECT_ALL] = range || !m_content->IsEmpty();
    states.enabled[ID_TEXT_ADD_TEXT] = states.enabled[ID_TEXT_ADD_IMAGE] = !onEntered;
    const std::vector<UINT> removed =
        onEntered ? std::vector<UINT>{ID_TEXT_ADD_TEXT, ID_TEXT_ADD_IMAGE} : std::vector<UINT>{};
    switch (TrackMenu(page, pt, IDR_EDIT_TEXT, states, removed)) {
    case ID_TEXT_CUT:
        Cut(page);
        break;
    case ID_TEXT_COPY:
        Copy(page);
        break;
    case ID_TEXT_PASTE:
        Paste(page);
        break;
    case ID_TEXT_DELETE:
        Delete(page);
        break;
    case ID_TEXT_SELECT_ALL:
        SelectAll(page);
        break;
    case ID_TEXT_DESELECT_ALL:
        if (m_para->IsEntered())
            m_para->CollapseRange();
        m_content->Clear();
        break;
    case ID_TEXT_ADD_TEXT:
        if (m_para->AddParagraphAt(page, pt))
            ShowTextBar(pt);
        break;
    case ID_TEXT_ADD_IMAGE:
        if (pageobj::MayModify(page)) {
            const QString path = CAddImageTool::AskImageFile();
            const QSize pixels = QImageReader(path).size();
            if (IPdfEnginePageObject* placed =
                    CAddImageTool::PlaceAt(page, path, pixels.isValid() ? pixels : QSize(100, 100), pt))
                pageobj::SelectOnly(page, placed);
        }
        break;
    default:
        break;
    }
}

int CTouchUpTool::ShowObjectMenu(CBrxEdtPage* page, IPdfEnginePageObject* hit, CPoint pt)
{
    if (!pageobj::IsSelected(page, hit))
        pageobj::SelectOnly(page, hit);
    Repaint(page);
    IPDFViewSite* site = GetViewSite(page);
    if (!site)
        return 1;
    const bool image = hit->AsImage() != nullptr;
    CMenuStates states(site->GetView());
    for (UINT id : {ID_OBJECT_CUT, ID_OBJECT_COPY, ID_OBJECT_DELETE, ID_OBJECT_TO_BACK, ID_OBJECT_TO_TOP})
        states.enabled[id] = true;
    states.enabled[ID_OBJECT_COPY] = states.enabled[ID_OBJECT_CUT] = !!EngineRef<IPdfEngineXmlElement>(hit->ToXml());
    for (UINT id : {ID_IMAGE_EXPORT, ID_IMAGE_REPLACE, ID_IMAGE_ROTATE_LEFT, ID_IMAGE_ROTATE_RIGHT})
        states.enabled[id] = image;
    states.enabled[ID_IMAGE_CROP] = image;
    if (const UINT chosen = TrackMenu(page, pt, IDR_EDIT_IMAGE, states))
        RunImageCommand(page, hit, chosen);
    return 1;
}

bool CTouchUpTool::RunImageCommand(CBrxEdtPage* page, IPdfEnginePageObject* object, UINT command)
{
    switch (command) {
    case ID_OBJECT_CUT:
        return pageobj::Cut(page, object);
    case ID_OBJECT_COPY:
        return pageobj::Copy(page, object);
    case ID_OBJECT_DELETE:
        return pageobj::Delete(page, object);
    case ID_IMAGE_CROP:
        CloseImageBar();
        SetCropMode(page, object);
        return true;
    case ID_IMAGE_EXPORT:
        pageobj::ExportWithDialog(page, object);
        return true;
    case ID_IMAGE_REPLACE:
        pageobj::ReplaceWithDialog(page, object);
        return true;
    case ID_IMAGE_ROTATE_LEFT:
        return pageobj::Rotate(page, object, -1);
    case ID_IMAGE_ROTATE_RIGHT:
        return pageobj::Rotate(page, object, 1);
    case ID_OBJECT_TO_BACK:
        return pageobj::SendToBack(page, object);
    case ID_OBJECT_TO_TOP:
        return pageobj::BringToTop(page, object);
    default:
        return false;
    }
}

IPdfEngineDocument* CTouchUpTool::KeyedDocument() const
{
    CBrxEdtPage* page = m_para->IsEntered()     ? m_para->Page()
                        : !m_content->IsEmpty() ? m_content->Page()
                                                : SelectionPage();
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    return engine ? engine->GetDocument() : nullptr;
}

int CTouchUpTool::OnText(const std::u32string& text, UINT flags)
{
    if (!(flags & MK_CONTROL) && KeepForLater([this, text, flags] { OnText(text, flags); }))
        return 1;
    if (!m_para->IsEntered() || (flags & MK_CONTROL))
        return 0;
    const RecordingsCalledOff off(KeyedDocument());
    return m_para->OnText(text);
}

int CTouchUpTool::OnKeyDown(UINT key, UINT flags)
{
    // With the touch-up tool current every key stops here, used or not, so that none scrolls or
    // pages the view under an edit. Three kinds go on: a key that types a character, whose text
    // then reaches OnText; a Ctrl combination, one of the program's commands; and Esc when there
    // was nothing to drop, so that the view still leaves full screen.
    // While a press waits for its page, keys wait behind it; a key that types gives its text to
    // OnText, which waits too. A shortcut (the view hands them to a tool that keeps input) waits
    // as well and then runs as the window would have run it.
    if (KeepForLater([this, key, flags] { ApplyKeptKey(key, flags); }))
        return !(flags & MK_CONTROL) && TypesCharacter(key) ? 0 : 1;
    const RecordingsCalledOff off(KeyedDocument());
    if (OnToolKey(key, flags)) {
        RefreshObjectFrames();
        return 1;
    }
    if (!(flags & MK_CONTROL) && (TypesCharacter(key) || key == VK_SPACE || key == VK_RETURN || key == VK_BACK) &&
        ExplainTypingOnObject())
        return 1;
    return TypesCharacter(key) || (flags & MK_CONTROL) || key == VK_ESCAPE ? 0 : 1;
}

bool CTouchUpTool::ExplainTypingOnObject()
{
    // Typing while a picture or shape is selected changes nothing: the user is told why, beside it.
    CBrxEdtPage* page = m_para->IsEntered() || !m_content->IsEmpty() ? nullptr : SelectionPage();
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(page);
    IPDFViewSite* site = page ? GetViewSite(page) : nullptr;
    if (objects.empty() || !site || !site->GetView())
        return false;
    CRect frame = ObjectFrame(page, objects.front()->GetBounds());
    QWidget* view = site->GetView();
    const QRect area = frame.ToQt().intersected(view->rect());
    const QPoint at = area.isEmpty() ? view->rect().center() : area.bottomLeft();
    QToolTip::showText(view->mapToGlobal(at), LoadLangString("VorelPDF", IDS_OBJECT_TYPING_HINT), view, QRect(), 6000);
    return true;
}

int CTouchUpTool::OnToolKey(UINT key, UINT flags)
{
    if (m_box.page) {
        // While the box is dragged the text stays as it is; Esc drops the drag.
        if (key == VK_ESCAPE) {
            CBrxEdtPage* page = m_para->Page() == m_box.page ? m_box.page : nullptr;
            m_box = BoxDrag();
            Repaint(page);
        }
        return 1;
    }
    if (m_para->IsEntered()) {
        if (key == VK_BACK || key == VK_RETURN)
            CloseTextBar();
        // Home and End move a caret to its line's ends; with a range they do nothing (Shift
        // with them still stretches the range).
        if ((key == VK_HOME || key == VK_END) && !(flags & MK_SHIFT) && m_para->HasRange())
            return 1;
        return m_para->OnKey(key, flags);
    }
    if (!m_content->IsEmpty())
        return OnContentKey(key);
    CBrxEdtPage* page = SelectionPage();
    if (!page || m_drag.page)
        return 0;
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(page);
    if (objects.empty())
        return 0;
    if (key == VK_DELETE) {
        CloseImageBar();
        return Delete(page);
    }
    if (key == VK_ESCAPE) {
        CloseImageBar();
        SetCropMode(nullptr, nullptr);
        pageobj::ClearObjectSelection(page->GetDocServices());
        Repaint(page);
        return 1;
    }
    float dx = 0, dy = 0; // one point a key, Shift or not
    if (!NudgeOfKey(key, &dx, &dy))
        return 0;
    CUndoManager* undo = page->GetDocServices()->GetUndoManager();
    if (objects.size() > 1)
        undo->BeginGroup(QStringLiteral("MoveMulti"));
    for (IPdfEnginePageObject* o : objects)
        pageobj::Translate(page, o, dx, dy);
    if (objects.size() > 1)
        undo->EndGroup();
    return 1;
}

int CTouchUpTool::OnContentKey(UINT key)
{
    const float step = 1.0f; // one point a key, Shift or not
    switch (key) {
    case VK_LEFT:
        m_content->Move(-step, 0);
        return 1;
    case VK_RIGHT:
        m_content->Move(step, 0);
        return 1;
    case VK_UP:
        m_content->Move(0, step);
        return 1;
    case VK_DOWN:
        m_content->Move(0, -step);
        return 1;
    case VK_DELETE:
        m_content->Delete();
        return 1;
    case VK_ESCAPE:
        m_content->Clear();
        return 1;
    default:
        return 0;
    }
}

int CTouchUpTool::Delete(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->OnKey(VK_DELETE, 0);
    if (!m_content->IsEmpty())
        return m_content->Delete() ? 1 : 0;
    CBrxEdtPage* p = SelectionPage();
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(p);
    if (objects.empty())
        return 0;
    CUndoManager* undo = p->GetDocServices()->GetUndoManager();
    if (objects.size() > 1)
        undo->BeginGroup(QStringLiteral("Delete Selected Content"));
    for (IPdfEnginePageObject* o : objects)
        pageobj::Delete(p, o);
    if (objects.size() > 1)
        undo->EndGroup();
    return 1;
}

int CTouchUpTool::Copy(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->Copy();
    CBrxEdtPage* p = SelectionPage();
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(p);
    if (objects.empty())
        return 0;
    // Taken, also when refused: a refusal has asked and said why, and the document's selection
    // handlers must not ask again.
    pageobj::Copy(p, objects.back());
    return 1;
}

int CTouchUpTool::Cut(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->Cut();
    CBrxEdtPage* p = SelectionPage();
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(p);
    if (objects.empty())
        return 0;
    pageobj::Cut(p, objects.back()); // taken, also when refused, as a copy is
    return 1;
}

int CTouchUpTool::Paste(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->Paste();
    return page && pageobj::Paste(page) ? 1 : 0;
}

int CTouchUpTool::SelectAll(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->SelectAll();
    // Nothing entered: every paragraph, image and path of the page.
    if (!page)
        return 0;
    pageobj::ClearObjectSelection(page->GetDocServices());
    CloseImageBar();
    return m_content->SelectAll(page) ? 1 : 0;
}

void CTouchUpTool::Draw(CBrxEdtPage* page, CDC* dc)
{
    // Frames come from the objects' state each time, so they follow moves, undo and zoom.
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!doc || !painter)
        return;
    DrawParagraphFrames(doc, painter);
    m_para->Draw(page, painter);
    const CPoint offset = m_sweep.page == page && m_sweep.movesContent
                              ? CPoint(m_sweep.to.x - m_sweep.from.x, m_sweep.to.y - m_sweep.from.y)
                              : CPoint(0, 0);
    m_content->Draw(page, painter, offset);
    if (m_sweep.page == page && !m_sweep.movesContent) {
        const CRect r = m_sweep.Rect();
        painter->save();
        painter->setPen(QPen(QColor(0, 255, 255, 120), 1));
        painter->setBrush(QColor(0, 0, 255, 90));
        painter->drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
        painter->restore();
    }
    // The objects' frames are read only while nobody holds the document (a paint never waits for
    // a page being recorded); otherwise the last ones are drawn and the page painted again soon.
    std::optional<DocumentHeldIfFree> held;
    std::map<const IPdfEnginePageObject*, ShownObject> shown;
    auto frameOf = [&](IPdfEnginePageObject* object, CBrxEdtPage* p) {
        const ShownObject* f = FrameOf(object, p, &held);
        if (f)
            shown[object] = *f;
        return f;
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < doc->GetSelectionCount(); ++i) {
        ISelItem* item = doc->GetSelectionItem(i);
        if (!CPageObjSelItem::IsPageObjEntry(item) || !item->GetPage() || !item->GetPage()->IsLoaded())
            continue;
        auto* object = static_cast<IPdfEnginePageObject*>(item->GetObject());
        CBrxEdtPage* p = item->GetPage();
        const ShownObject* frame = p->GetEnginePage() ? frameOf(object, p) : nullptr;
        if (!frame || !frame->present)
            continue;
        const PdfQuadF q = frame->quad;
        QPolygon poly;
        for (const PdfPointF& c : {q.lt, q.rt, q.rb, q.lb}) {
            const CPoint d = p->PageToDevice(c);
            poly << QPoint(d.x, d.y);
        }
        painter->setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(poly);
        if (object == m_crop.image)
            continue; // drawn as the crop frame below
        painter->setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1));
        painter->setBrush(Qt::white);
        CRect handles[kObjectHandles];
        ObjectHandleRects(ObjectFrame(p, frame->bounds), handles);
        for (const CRect& h : handles)
            painter->drawRect(QRect(h.left, h.top, h.Width() - 1, h.Height() - 1));
    }
    std::optional<ShownObject> cropped;
    if (m_crop.image && CropPage() && CropPage()->IsLoaded() && CropPage()->GetEnginePage())
        if (const ShownObject* f = frameOf(m_crop.image, CropPage()))
            cropped = *f;
    m_objectFrames.known = std::move(shown); // only the objects still selected
    if (cropped && cropped->present) {
        const QColor crop(0, 100, 150);
        CRect f = CropPage()->PageToDevice(cropped->bounds);
        f.NormalizeRect();
        const int L = f.left, T = f.top, R = f.right, B = f.bottom;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(crop, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(L, T, f.Width(), f.Height()));
        const QRect bars[] = {{L - 4, T - 4, 16, 4}, {L - 4, T, 4, 12},     {L - 4, B - 12, 4, 12},
                              {L - 4, B, 16, 4},     {R - 12, B, 16, 4},    {R, B - 12, 4, 12},
                              {R, T, 4, 12},         {R - 12, T - 4, 16, 4}};
        for (const QRect& bar : bars)
            painter->fillRect(bar, crop);
        if (!m_crop.rect.IsRectEmpty())
            painter->drawRect(QRect(m_crop.rect.left, m_crop.rect.top, m_crop.rect.Width(), m_crop.rect.Height()));
    }
    painter->restore();
}

const CTouchUpTool::ShownObject* CTouchUpTool::FrameOf(IPdfEnginePageObject* object, CBrxEdtPage* page,
                                                       std::optional<DocumentHeldIfFree>* held)
{
    IPdfEnginePage* engine = page->GetEnginePage();
    const unsigned edition = engine->GetContentEdition();
    auto it = m_objectFrames.known.find(object);
    if (it != m_objectFrames.known.end() && it->second.edition == edition)
        return &it->second;
    if (held && !*held)
        held->emplace(engine->GetDocument());
    if (held && !**held) {
        m_objectFrames.stale = true;
        m_lookAgain->Soon();
        return it != m_objectFrames.known.end() ? &it->second : nullptr;
    }
    ShownObject f;
    f.edition = edition;
    f.present = engine->GetObjectIndex(object) >= 0;
    if (f.present) {
        f.quad = object->GetQuad();
        f.bounds = object->GetBounds();
    }
    return &(m_objectFrames.known[object] = f);
}

void CTouchUpTool::RefreshObjectFrames()
{
    CBrxEdtPage* page = SelectionPage();
    if (!page || !page->GetEnginePage())
        return;
    const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
    for (IPdfEnginePageObject* o : SelectedObjects(page))
        FrameOf(o, page, nullptr);
    if (m_crop.image && CropPage() == page)
        FrameOf(m_crop.image, page, nullptr);
}

void CTouchUpTool::DrawParagraphFrames(IDocServices* doc, QPainter* painter) const
{
    // Every paragraph of the shown pages: grey, blue under the pointer, blue with handles while
    // edited. Paragraphs of the content selection are framed by it.
    const QRect clip = painter->clipBoundingRect().toAlignedRect();
    auto visibleArea = [](CBrxEdtPage* p) {
        if (!p || !p->IsLoaded() || !p->GetEnginePage() || !p->GetViewWnd())
            return QRect();
        CRect shown;
        p->GetDeviceRect(&shown);
        return shown.ToQt().intersected(p->GetViewWnd()->rect());
    };
    // Pages not read yet are asked for, unless more are shown than are kept.
    size_t shownPages = 0;
    for (int i = 0, n = doc->GetPageCount(); i < n; ++i)
        shownPages += visibleArea(doc->GetPage(i)).isEmpty() ? 0 : 1;
    const bool ask = shownPages <= paraframe::CPageParagraphs::kKeptPages;
    for (int i = 0, n = doc->GetPageCount(); i < n; ++i) {
        CBrxEdtPage* p = doc->GetPage(i);
        const QRect visible = visibleArea(p);
        if (visible.isEmpty() && p && p->GetEnginePage())
            m_frameLayers.erase(p->GetEnginePage()->GetHandle());
        // A page being read again after an undo gets its frames when the reading is done.
        if (visible.isEmpty() || (!clip.isEmpty() && !clip.intersects(visible)) || m_para->IsReading(p))
            continue;
        // A paint reads no page: a page not read yet is read on a worker, and painted again then.
        IPdfEngineStructAnalyser* analyser = ParagraphsOf(p, ask);
        // A paragraph changed since may lay its lines out as its frame is asked for: that is done
        // only while nobody holds the document, else the frames come with the next paint.
        const DocumentHeldIfFree held(analyser ? p->GetEnginePage()->GetDocument() : nullptr);
        if (analyser && !held) {
            m_objectFrames.stale = true;
            m_lookAgain->Soon();
            continue;
        }
        const PdfPageHandle handle = p->GetEnginePage()->GetHandle();
        const bool edited = m_para->Page() == p;
        const bool contentOn = m_content->IsOn(p);
        const paraframe::PageToView toView(p);
        std::vector<QRect>& plain = m_plainFrames;
        plain.clear();
        struct Marked {
            CRect frame;
            bool entered;
        };
        std::vector<Marked> marked; // drawn over the plain ones
        // The frames the analyser keeps: a page of tens of thousands of paragraphs is framed
        // without asking each of them, only those changed since the last paint.
        const std::vector<PdfParagraphFrame> none;
        const std::vector<PdfParagraphFrame>& frames = analyser ? analyser->GetFrames() : none;
        // The plain ones from the page's kept picture, the one under the pointer drawn over its
        // plain frame (the same pixels, blue).
        const bool layered = !contentOn;
        const unsigned enteredId = edited ? m_para->ParagraphId() : 0;
        if (layered)
            m_frameLayers[handle].Draw(painter, visible, toView, frames, enteredId);
        for (const PdfParagraphFrame& f : frames) {
            const unsigned id = f.id;
            const bool entered = edited && id == enteredId;
            const bool hovered = m_hover.page == handle && m_hover.id == id;
            if (layered && !entered && !hovered)
                continue;
            if (contentOn && m_content->Contains(CContentSelection::Entry{CContentSelection::kParagraph, id}))
                continue;
            CRect frame = paraframe::FrameRect(toView, f);
            if (entered && m_box.page == p)
                frame = m_box.Frame();
            if (frame.IsRectEmpty() || (!clip.isEmpty() && !clip.intersects(paraframe::PaintedArea(frame).ToQt())))
                continue;
            if (entered || hovered)
                marked.push_back({frame, entered});
            else
                plain.push_back(QRect(frame.left, frame.top, frame.Width(), frame.Height()));
        }
        paraframe::DrawPlainFrames(painter, plain);
        for (const Marked& m : marked)
            paraframe::DrawFrame(painter, m.frame, m.entered, !m.entered);
    }
}

CTextEditPane* CTouchUpTool::GetTextBar() const { return m_textBar.data(); }

void CTouchUpTool::CloseTextBar()
{
    if (m_textBar)
        m_textBar->deleteLater();
    m_textBar = nullptr;
}

void CTouchUpTool::FillTextBar()
{
    if (!m_textBar || m_para->FormatPosition() < 0)
        return;
    // The format read at the caret, with what the commands chose since.
    const CParaEditSession::Format& f = m_para->CurrentFormat();
    m_textBar->SetFormat(f.font.get(), f.size, f.alignment, f.italic, f.bold, f.underline, f.script, f.argb);
}

void CTouchUpTool::ShowTextBar(CPoint pt)
{
    CBrxEdtPage* page = m_para->Page();
    IPDFViewSite* site = page && m_para->IsEntered() ? GetViewSite(page) : nullptr;
    CWnd* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    if (m_textBar && m_textBar->parentWidget() != view)
        CloseTextBar();
    if (!m_textBar) {
        auto* bar = new CTextEditPane(view);
        if (!bar->Create()) {
            delete bar;
            return;
        }
        m_textBar = bar;
    }
    FillTextBar();
    // Right of and above the point, kept inside the view.
    const int w = m_textBar->width(), h = m_textBar->height();
    CRect rc(pt.x + 12, pt.y - 24 - h, pt.x + 12 + w, pt.y - 24);
    if (rc.top < 0)
        rc.OffsetRect(0, -rc.top);
    if (rc.right > view->width())
        rc.OffsetRect(view->width() - rc.right, 0);
    m_textBar->MoveWindow(rc);
    m_textBar->ShowWindow(SW_SHOW);
    m_textBar->raise();
}

void CTouchUpTool::AfterFormat()
{
    FillTextBar();
    CBrxEdtPage* page = m_para->Page();
    if (IPDFViewSite* site = page ? GetViewSite(page) : nullptr)
        site->SetFocus();
}

void CTouchUpTool::SetFont(int fontIndex)
{
    m_para->SetFont(fontIndex);
    AfterFormat();
}

void CTouchUpTool::SetFontSize(float points)
{
    m_para->SetFontSize(points);
    AfterFormat();
}

void CTouchUpTool::SetAlignment(int alignment)
{
    m_para->SetAlignment(alignment);
    AfterFormat();
}

void CTouchUpTool::SetItalic(int on)
{
    m_para->SetItalic(on);
    AfterFormat();
}

void CTouchUpTool::SetBold(int on)
{
    m_para->SetBold(on);
    AfterFormat();
}

void CTouchUpTool::SetUnderline(int on)
{
    m_para->SetUnderline(on);
    AfterFormat();
}

void CTouchUpTool::SetTextColor(COLORREF argb)
{
    m_para->SetTextColor(argb);
    AfterFormat();
}

void CTouchUpTool::SetScript(int mode)
{
    m_para->SetScript(mode);
    AfterFormat();
}
