#include "edit/TouchUpTool.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "edit/ImageEditPane.h"
#include "edit/PageObjActions.h"
#include "edit/PageObjSelItem.h"
#include "edit/PageObjUndo.h"
#include "edit/ParaEditSession.h"
#include "engine/EngineXml.h"
#include "engine/PdfPage.h"
#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/MenuStates.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <map>

namespace {

constexpr int kHitPixels = 3;
constexpr int kDragStartPixels = 2;
constexpr int kHandlePixels = 4;

float PointsPerPixel(CBrxEdtPage* page)
{
    const PdfPointF a = page->DeviceToPage(CPoint(0, 0));
    const PdfPointF b = page->DeviceToPage(CPoint(100, 0));
    return std::hypot(b.x - a.x, b.y - a.y) / 100.0f;
}

} // namespace

CTouchUpTool::CTouchUpTool() : m_para(std::make_shared<CParaEditSession>()) {}

CTouchUpTool::~CTouchUpTool()
{
    m_para->Leave();
    EndDrag(false);
    CloseImageBar();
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
    if (page && page->GetEnginePage() && image && image->AsImage() && !image->IsExcluded()) {
        m_crop.doc = page->GetDocServices();
        m_crop.handle = page->GetEnginePage()->GetHandle();
        m_crop.image = image;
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
    CRect frame = page->PageToDevice(m_crop.image->GetBounds());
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

void CTouchUpTool::Deactivate(IPDFTool* next)
{
    EndDrag(true);
    m_para->Leave();
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    int index = -1;
    if (CBrxEdtPage* page = doc ? doc->GetCurrentPage(&index) : nullptr)
        if (QWidget* view = page->GetViewWnd())
            view->unsetCursor();
    SetCropMode(nullptr, nullptr);
    CloseImageBar();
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
        const PdfRectF b = o->GetBounds();
        const PdfPointF corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
        for (int i = 0; i < 4; ++i) {
            const CPoint d = page->PageToDevice(corners[i]);
            if (std::abs(d.x - pt.x) <= kHandlePixels && std::abs(d.y - pt.y) <= kHandlePixels) {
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
    if (crop)
        shape = crop == 1 || crop == 3 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    else if (corner >= 0)
        shape = corner == 0 || corner == 3 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    else if (HitObject(page, pt))
        shape = Qt::SizeAllCursor;
    if (view->cursor().shape() != shape)
        view->setCursor(shape);
}

int CTouchUpTool::IsCapturing() { return m_drag.page || m_para->IsDragging() ? 1 : 0; }

int CTouchUpTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    EndDrag(true);
    if (m_mode == 1) {
        CloseImageBar();
        pageobj::ClearObjectSelection(page->GetDocServices());
        // The new paragraph takes the typing: the tool goes on as the text editor.
        if (m_para->AddParagraphAt(page, pt))
            m_mode = 0;
        return 1;
    }
    if (m_crop.image && CropPage() == page && OnCropPress(pt))
        return 1;
    SetCropMode(nullptr, nullptr);
    IDocServices* doc = page->GetDocServices();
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
    // Text first: a paragraph is often drawn over a background path or image.
    if (!(flags & MK_CONTROL)) {
        const CParaEditSession::Press press = m_para->PressAt(page, flags, pt);
        if (press != CParaEditSession::Press::None) {
            CloseImageBar();
            pageobj::ClearObjectSelection(doc);
            Repaint(page);
            return 1;
        }
    }
    m_para->Leave();
    IPdfEnginePageObject* hit = HitObject(page, pt);
    if (!hit) {
        CloseImageBar();
        pageobj::ClearObjectSelection(doc);
        Repaint(page);
        return 1;
    }
    if (flags & MK_CONTROL) {
        if (pageobj::IsSelected(page, hit)) {
            CPageObjSelItem entry(hit, page);
            doc->RemoveFromSelection(&entry);
            Repaint(page);
            return 1;
        }
        pageobj::Select(page, hit);
    } else if (!pageobj::IsSelected(page, hit)) {
        pageobj::SelectOnly(page, hit);
    }
    m_drag.page = page;
    m_drag.press = page->DeviceToPage(pt);
    m_drag.applied = {};
    m_drag.moved = false;
    Repaint(page);
    return 1;
}

int CTouchUpTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (OnCropMove(pt))
        return 1;
    if (m_para->IsDragging()) {
        m_para->DragTo(pt);
        return 1;
    }
    if (!m_drag.page) {
        ShowCursorFor(page, pt);
        return 0;
    }
    CBrxEdtPage* dp = m_drag.page;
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
        Repaint(dp);
        return 1;
    }
    const float dx = total.x - m_drag.applied.x, dy = total.y - m_drag.applied.y;
    for (const Moving& m : m_drag.objects)
        m.object->Translate(dx, dy);
    m_drag.applied = total;
    Repaint(dp);
    return 1;
}

int CTouchUpTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (m_crop.corner) {
        OnCropMove(pt);
        return OnCropRelease() ? 1 : 0;
    }
    if (m_para->IsDragging()) {
        m_para->DragTo(pt);
        m_para->EndPress();
        return 1;
    }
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
    // The new box from the box at the press and the whole offset; the opposite corner stays.
    const PdfRectF b = m_drag.startBounds;
    PdfRectF r = b;
    const int c = m_drag.corner;
    (c == 0 || c == 2 ? r.left : r.right) += total.x;
    (c == 0 || c == 1 ? r.top : r.bottom) += total.y;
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
        // Proportions kept: the larger change wins, the opposite corner stays.
        const float s = std::max(sx, sy);
        sx = sy = s;
        const float w = b.Width() * s, h = b.Height() * s;
        if (c == 0 || c == 2)
            r.left = r.right - w;
        else
            r.right = r.left + w;
        if (c == 0 || c == 1)
            r.top = r.bottom + h;
        else
            r.bottom = r.top - h;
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
                m.item->Release();
        }
    }
    if (moved && keep && undo && drag.objects.size() > 1)
        undo->EndGroup();
    Repaint(drag.page);
}

int CTouchUpTool::OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    SetCropMode(nullptr, nullptr);
    return page && HitObject(page, pt) ? 1 : 0;
}

int CTouchUpTool::OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    IPdfEnginePageObject* hit = page ? HitObject(page, pt) : nullptr;
    if (!hit)
        return 0;
    if (!pageobj::IsSelected(page, hit))
        pageobj::SelectOnly(page, hit);
    Repaint(page);
    IPDFViewSite* site = GetViewSite(page);
    if (!site)
        return 1;
    CMenu menu;
    if (!menu.LoadMenu(IDR_EDIT_IMAGE))
        return 1;
    TranslateMenu("VorelPDF", &menu, IDR_EDIT_IMAGE);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 1;
    const bool image = hit->AsImage() != nullptr;
    CMenuStates states(site->GetView());
    for (UINT id : {ID_OBJECT_CUT, ID_OBJECT_COPY, ID_OBJECT_DELETE, ID_OBJECT_TO_BACK, ID_OBJECT_TO_TOP})
        states.enabled[id] = true;
    states.enabled[ID_OBJECT_COPY] = states.enabled[ID_OBJECT_CUT] = !!EngineRef<IPdfEngineXmlElement>(hit->ToXml());
    for (UINT id : {ID_IMAGE_EXPORT, ID_IMAGE_REPLACE, ID_IMAGE_ROTATE_LEFT, ID_IMAGE_ROTATE_RIGHT})
        states.enabled[id] = image;
    states.enabled[ID_IMAGE_CROP] = image;
    CPoint screen = pt;
    site->ClientToScreen(&screen);
    const UINT chosen = popup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, &states);
    if (chosen && states.enabled[chosen])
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

int CTouchUpTool::OnChar(UINT ch, UINT flags)
{
    if (!m_para->IsEntered() || (flags & MK_CONTROL))
        return 0;
    return m_para->OnText(std::u32string(1, char32_t(ch)));
}

int CTouchUpTool::OnKeyDown(UINT key, UINT flags)
{
    if (m_para->IsEntered())
        return m_para->OnKey(key, flags);
    CBrxEdtPage* page = SelectionPage();
    if (!page || m_drag.page)
        return 0;
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(page);
    if (objects.empty())
        return 0;
    const float step = IsKeyDown(VK_SHIFT) ? 10.0f : 1.0f;
    float dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT:
        dx = -step;
        break;
    case VK_RIGHT:
        dx = step;
        break;
    case VK_UP:
    case VK_PRIOR: // Page Up nudges up, as its name says
        dy = step;
        break;
    case VK_DOWN:
    case VK_NEXT:
        dy = -step;
        break;
    case VK_DELETE:
        CloseImageBar();
        return Delete(page);
    case VK_ESCAPE:
        CloseImageBar();
        SetCropMode(nullptr, nullptr);
        pageobj::ClearObjectSelection(page->GetDocServices());
        Repaint(page);
        return 1;
    default:
        return 0;
    }
    CUndoManager* undo = page->GetDocServices()->GetUndoManager();
    if (objects.size() > 1)
        undo->BeginGroup(QStringLiteral("MoveMulti"));
    for (IPdfEnginePageObject* o : objects)
        pageobj::Translate(page, o, dx, dy);
    if (objects.size() > 1)
        undo->EndGroup();
    return 1;
}

int CTouchUpTool::Delete(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->OnKey(VK_DELETE, 0);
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
    return !objects.empty() && pageobj::Copy(p, objects.back()) ? 1 : 0;
}

int CTouchUpTool::Cut(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->Cut();
    CBrxEdtPage* p = SelectionPage();
    const std::vector<IPdfEnginePageObject*> objects = SelectedObjects(p);
    return !objects.empty() && pageobj::Cut(p, objects.back()) ? 1 : 0;
}

int CTouchUpTool::Paste(CBrxEdtPage* page)
{
    if (m_para->IsEntered())
        return m_para->Paste();
    return page && pageobj::Paste(page) ? 1 : 0;
}

int CTouchUpTool::SelectAll(CBrxEdtPage* page) { return m_para->SelectAll(); }

void CTouchUpTool::Draw(CBrxEdtPage* page, CDC* dc)
{
    // Frames come from the objects' state each time, so they follow moves, undo and zoom.
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!doc || !painter)
        return;
    m_para->Draw(page, painter);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < doc->GetSelectionCount(); ++i) {
        ISelItem* item = doc->GetSelectionItem(i);
        if (!CPageObjSelItem::IsPageObjEntry(item) || !item->GetPage() || !item->GetPage()->IsLoaded())
            continue;
        auto* object = static_cast<IPdfEnginePageObject*>(item->GetObject());
        CBrxEdtPage* p = item->GetPage();
        if (!p->GetEnginePage() || p->GetEnginePage()->GetObjectIndex(object) < 0)
            continue;
        const PdfQuadF q = object->GetQuad();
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
        for (const QPoint& c : poly)
            painter->drawRect(QRect(c.x() - 3, c.y() - 3, 6, 6));
    }
    if (m_crop.image && CropPage() && CropPage()->IsLoaded()) {
        const QColor crop(0, 100, 150);
        const CRect f = CropFrame();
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

CImageEditPane* CTouchUpTool::GetImageBar() const { return m_bar.data(); }
