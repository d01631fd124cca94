/*
 * Edits colour, fill, opacity and border width, either of one annotation or, when none is set, of
 * the defaults for an annotation type. Each show reloads the values into the members and from
 * there into the controls. A choice by swatch, palette, combo or slider updates the member, then
 * the controls, then the annotation through its handler, and last the saved settings record of the
 * type. The colour, stroke and shape panes share all of this code and differ in their template, so
 * a control that a template lacks is looked up as null and skipped.
 */
#include "annot/panes/AnnotPropertyPane.h"

#include "annot/AnnotDocument.h"
#include "annot/AnnotSettings.h"
#include "app/AppServices.h"
#include "app/ToolInterfaces.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "frame/MainFrame.h"
#include "platform/Controls.h"
#include "platform/Rounding.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/SkinControl.h"
#include "ui/controls/SkinPaint.h"
#include "ui/controls/Slider.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

const COLORREF CAnnotPropertyPane::kColours[kSwatches] = {0x29EAFF, 0xA2FF53, 0xFFD85D, 0xFFA7CD, 0xC1A7FF};
// Entries below kSwatches pair by index with kFillColours; the last one is the button that opens
// the palette for the fill.
const int CAnnotPropertyPane::kFillIds[kSwatches + 1] = {
    IDC_ANNOT_PANE_FILL_SEPARATOR_BUTTON,       IDC_ANNOT_PANE_FILL_SEPARATOR_BUTTON_SECOND,
    IDC_ANNOT_PANE_FILL_SEPARATOR_BUTTON_THIRD, IDC_ANNOT_SHAPE_PANE_FIRST_FILL_SWATCH,
    IDC_ANNOT_SHAPE_PANE_SECOND_FILL_SWATCH,    IDC_ANNOT_SHAPE_PANE_THIRD_FILL_SWATCH};
// The first entry has the same value as kNone, so choosing that swatch removes the fill, and
// MarkSwatches marks it when there is no fill.
const COLORREF CAnnotPropertyPane::kFillColours[kSwatches] = {COLORREF(-1), 0x000000, 0xFFFFFF, 0x6130FF, 0xC1A7FF};

namespace {

// Colours read from an annotation are masked to 24 bits, so none of them can equal this value with
// all bits set.
constexpr COLORREF kNone = COLORREF(-1);
// One limit for the slider, the combo's entries and the clamping; raising it widens all three
// together.
constexpr int kMaxThickness = 32;

// The slider of the opacity draws in the colour it makes translucent.
void SetSelectedColor(CBrxEdt_Slider* slider, COLORREF colour)
{
    if (!slider)
        return;
    slider->m_bSimple = 1;
    // Without a colour the track falls back to grey, so kNone is never painted as if it were a
    // colour.
    slider->m_crTrack = colour == kNone ? RGB(180, 180, 180) : colour;
    slider->Invalidate();
}

} // namespace

// Wires the controls of all three templates at once. The colour swatches are addressed as first id
// plus index, so their resource ids have to be consecutive; the fill swatches go through kFillIds
// and need no such order.
CAnnotPropertyPane::CAnnotPropertyPane(UINT templateId, QWidget* owner) : CAnnotFloatPane(templateId, owner)
{
    for (int i = 0; i < kSwatches; ++i) {
        OnControlNotify(IDC_ANNOT_PANE_FIRST_SWATCH + i, BN_CLICKED, [this, i] { ChooseSwatch(i); });
        OnControlNotify(kFillIds[i], BN_CLICKED, [this, i] { ChooseFillSwatch(i); });
    }
    OnControlNotify(IDC_ANNOT_PANE_MORE_COLOURS, BN_CLICKED,
                    [this] { OpenPalette(IDC_ANNOT_PANE_MORE_COLOURS, false); });
    OnControlNotify(kFillIds[kSwatches], BN_CLICKED, [this] { OpenPalette(kFillIds[kSwatches], true); });
    // The message carries the slider's window in its long parameter and the scroll code in the low
    // word of the other.
    OnMessage(WM_HSCROLL, [this](WPARAM w, LPARAM l) {
        OnScroll(reinterpret_cast<CWnd*>(l), UINT(LOWORD(w)));
        return LRESULT(0);
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM w, LPARAM) {
        OnComboChoice(int(w));
        return LRESULT(0);
    });
}

CAnnotColorPane::CAnnotColorPane(QWidget* owner) : CAnnotPropertyPane(IDD_ANNOT_COLOR_PANE, owner) {}
CAnnotStrokePane::CAnnotStrokePane(QWidget* owner) : CAnnotPropertyPane(IDD_ANNOT_STROKE_PANE, owner) {}
CAnnotShapePane::CAnnotShapePane(QWidget* owner) : CAnnotPropertyPane(IDD_ANNOT_SHAPE_PANE, owner) {}

// The caller owns the result. Each template that TemplateFor can return needs a case here, because
// CAnnotEditPane::OnProperty uses the new pane without a null test.
CAnnotPropertyPane* NewAnnotPropertyPane(UINT templateId, QWidget* owner)
{
    switch (templateId) {
    case IDD_ANNOT_COLOR_PANE:
        return new CAnnotColorPane(owner);
    case IDD_ANNOT_STROKE_PANE:
        return new CAnnotStrokePane(owner);
    case IDD_ANNOT_SHAPE_PANE:
        return new CAnnotShapePane(owner);
    default:
        return nullptr;
    }
}

// 0 means that the type has no pane: the action bar then disables its Property button and
// OnProperty returns early. A new type has to be listed here to get a pane.
UINT CAnnotPropertyPane::TemplateFor(int type)
{
    switch (type) {
    case kPdfAnnotNote:
    case kPdfAnnotHighlight:
    case kPdfAnnotUnderline:
    case kPdfAnnotSquiggly: // a markup like the others
    case kPdfAnnotStrikeOut:
    case kPdfAnnotCaret:
        return IDD_ANNOT_COLOR_PANE;
    case kPdfAnnotLine:
    case kPdfAnnotPolyline:
    case kPdfAnnotInk:
        return IDD_ANNOT_STROKE_PANE;
    case kPdfAnnotSquare:
    case kPdfAnnotCircle:
    case kPdfAnnotPolygon:
        return IDD_ANNOT_SHAPE_PANE;
    default:
        return 0;
    }
}

// The values are not read here but at the next show. A null annotation leaves the type as it was,
// and the pane then edits that type's defaults.
void CAnnotPropertyPane::SetAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page)
{
    m_annot = annot;
    m_page = page;
    if (annot)
        m_type = annot->GetType();
}

// The live annotation decides when there is one; the remembered type serves the pane without an
// annotation.
int CAnnotPropertyPane::EditedType() const { return m_annot ? m_annot->GetType() : m_type; }

CBrxEdtColorButton* CAnnotPropertyPane::Swatch(int id) const { return GetDlgItemAs<CBrxEdtColorButton>(id); }
CBrxEdt_Slider* CAnnotPropertyPane::Slider(int id) const { return GetDlgItemAs<CBrxEdt_Slider>(id); }
CMyComboBox* CAnnotPropertyPane::Combo(int id) const { return GetDlgItemAs<CMyComboBox>(id); }
// Tells the shape layout from the others by looking for its first fill swatch, so the answer is
// meaningful only once the controls exist.
bool CAnnotPropertyPane::HasFillRow() const { return Swatch(kFillIds[0]) != nullptr; }

// A non-null result proves that m_annot and m_page are set, so callers use both without testing
// them again.
CAnnotHandler* CAnnotPropertyPane::Handler() const
{
    IAppServices* host = GetAppServices();
    return host && m_annot && m_page ? host->FindAnnotHandlerByType(m_annot->GetType()) : nullptr;
}

BOOL CAnnotPropertyPane::OnInitDialog()
{
    for (int i = 0; i <= kSwatches; ++i) {
        if (CBrxEdtColorButton* s = Swatch(IDC_ANNOT_PANE_FIRST_SWATCH + i)) {
            // The button after the last swatch is the multicolour one that opens the palette; it
            // has no colour of its own.
            s->m_bMultiColor = i == kSwatches ? 1 : 0;
            if (i < kSwatches)
                s->m_crColor = kColours[i];
        }
        if (CBrxEdtColorButton* s = Swatch(kFillIds[i])) {
            s->m_bMultiColor = i == kSwatches ? 1 : 0;
            if (i < kSwatches)
                s->m_crColor = kFillColours[i];
        }
    }
    // These statics only hold places for PaintFace, which draws the previews and separators at
    // their rectangles.
    for (int id : {int(IDC_ANNOT_PANE_PREVIEW), int(IDC_ANNOT_PANE_SEPARATOR), int(IDC_ANNOT_PANE_FILL_PREVIEW),
                   int(IDC_ANNOT_PANE_FILL_SEPARATOR)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_OPACITY_SLIDER)) {
        s->SetRange(0, 100);
        SetSelectedColor(s, m_colour);
    }
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER))
        s->SetRange(1, kMaxThickness);
    if (CMyComboBox* c = Combo(IDC_ANNOT_PANE_OPACITY_COMBO))
        for (int i = 1; i <= 10; ++i)
            c->SetItemData(c->AddString(QStringLiteral("%1%").arg(i * 10)), i);
    if (CMyComboBox* c = Combo(IDC_ANNOT_PANE_THICKNESS_COMBO))
        for (int i = 1; i <= kMaxThickness; ++i)
            c->SetItemData(c->AddString(QStringLiteral("%1pt").arg(i)), i);
    return TRUE;
}

void CAnnotPropertyPane::showEvent(QShowEvent* event)
{
    // Loading before the base class handles the event lets the pane come up with current values,
    // including changes made while it was hidden.
    LoadValues();
    CAnnotFloatPane::showEvent(event);
}

// With an annotation the values come from it, otherwise from the type's settings. Only members and
// controls change here; nothing is written back, so a value clamped for display stays as it is in
// the annotation until the user picks another.
void CAnnotPropertyPane::LoadValues()
{
    const int type = EditedType();
    const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(type);
    if (m_annot) {
        // Shown for the user's click (the bar's properties button, the annotation menu): read with
        // the page's recordings called off.
        const RecordingsCalledOff off(EngineDocumentOf(m_page));
        std::uint32_t c = 0;
        // Some types carry their only colour as the fill colour. In a pane without a fill row that
        // colour belongs in the main row, so the interior colour stands in when the annotation has
        // no colour of its own.
        const bool fillType = IsFillColorType(type) && !HasFillRow();
        // Masking off the top byte is needed for the exact comparison with the swatch tables in
        // MarkSwatches.
        m_colour = m_annot->GetColor(&c) == 1 ? COLORREF(c & 0xFFFFFF) : kNone;
        if (fillType && m_colour == kNone && m_annot->GetInteriorColor(&c) == 1)
            m_colour = COLORREF(c & 0xFFFFFF);
        m_fill = m_annot->GetInteriorColor(&c) == 1 ? COLORREF(c & 0xFFFFFF) : kNone;
        // Rounded rather than cut off: an opacity of 0.498 shows as 50%, not 49%.
        m_opacity = RoundToInt(m_annot->GetOpacity() * 100);
        // The fraction is dropped before the clamp: 2.7 shows as 2, 0.5 becomes 0 and then 1, and
        // 40 becomes 32.
        m_thickness = std::clamp(int(m_annot->GetBorderWidth()), 1, kMaxThickness);
    } else {
        IAppServices* host = GetAppServices();
        const int chosen = host ? host->GetSetting(type) : -1;
        // A negative setting means that no colour is stored with the host, and the colour of the
        // type's record is used instead.
        m_colour = chosen >= 0 ? COLORREF(chosen) : AnnotToolColour(*rec, type);
        // The record has its own marker for no fill; ApplyFill translates it back when saving.
        m_fill = rec->fillColor == kNoAnnotFill ? kNone : rec->fillColor;
        m_opacity = RoundToInt(rec->opacity * 100);
        m_thickness = std::clamp(rec->borderWidth, 1, kMaxThickness);
    }
    MarkSwatches();
    ShowOpacity(m_opacity, true);
    ShowThickness(m_thickness, true);
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_OPACITY_SLIDER))
        s->SetPos(m_opacity);
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER))
        s->SetPos(m_thickness);
    // The colour may have changed since OnInitDialog first set the slider's track.
    SetSelectedColor(Slider(IDC_ANNOT_PANE_OPACITY_SLIDER), m_colour);
    update();
}

// Compares exact values, so a colour picked from the palette that matches no table entry leaves
// its whole row unmarked.
void CAnnotPropertyPane::MarkSwatches()
{
    for (int i = 0; i < kSwatches; ++i) {
        if (CBrxEdtColorButton* s = Swatch(IDC_ANNOT_PANE_FIRST_SWATCH + i))
            s->SetSelected(kColours[i] == m_colour ? 1 : 0);
        if (CBrxEdtColorButton* s = Swatch(kFillIds[i]))
            s->SetSelected(kFillColours[i] == m_fill ? 1 : 0);
    }
}

void CAnnotPropertyPane::ChooseSwatch(int index)
{
    if (index < 0 || index >= kSwatches)
        return;
    m_colour = kColours[index];
    MarkSwatches();
    ApplyColour();
}

void CAnnotPropertyPane::ChooseFillSwatch(int index)
{
    // Without a fill row there is nothing to choose, so the annotation's fill is left alone.
    if (index < 0 || index >= kSwatches || !HasFillRow())
        return;
    m_fill = kFillColours[index];
    MarkSwatches();
    ApplyFill();
}

// Takes the palette's result. No colour is accepted for the fill only; for the main colour kNone
// is dropped and the old colour stays.
void CAnnotPropertyPane::ChooseColour(COLORREF colour, bool fill)
{
    if (fill) {
        m_fill = colour;
        MarkSwatches();
        ApplyFill();
    } else if (colour != kNone) {
        m_colour = colour;
        MarkSwatches();
        ApplyColour();
    }
}

void CAnnotPropertyPane::OpenPalette(int buttonId, bool fill)
{
    CWnd* button = GetDlgItem(buttonId);
    if (!button)
        return;
    CRect anchor;
    button->GetWindowRect(&anchor);
    // "No colour" is offered only where an annotation may have none: the fill.
    CColorPickerPopup palette(this, anchor, fill ? 1 : 0);
    // The palette needs a real colour to start from, so a missing fill starts as white and a
    // missing main colour as 0; the flag below keeps the missing fill apart from a true white one.
    palette.m_crColor = fill ? (m_fill == kNone ? RGB(255, 255, 255) : m_fill) : (m_colour == kNone ? 0 : m_colour);
    palette.m_bTransparent = fill && m_fill == kNone ? 1 : 0;
    // Leaving the palette without OK changes neither the annotation nor the settings.
    if (palette.DoModal() != IDOK)
        return;
    ChooseColour(palette.m_bTransparent ? kNone : palette.m_crColor, fill);
}

// Carries m_colour to the annotation, or to the host's setting when there is none. The type's
// record is saved in both cases, so recolouring one annotation also changes the default of its
// type.
void CAnnotPropertyPane::ApplyColour()
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    const int type = EditedType();
    SetSelectedColor(Slider(IDC_ANNOT_PANE_OPACITY_SLIDER), m_colour);
    if (m_annot) {
        if (CAnnotHandler* handler = Handler()) {
            // Notes and text markups carry their colour as their own colour; the shapes as border.
            if (IsFillColorType(type) && !HasFillRow())
                handler->SetFillColor(m_page, m_annot, m_colour);
            else
                handler->SetColor(m_page, m_annot, m_colour);
            // Comes after the handler has set the colour, so that the note's pop-up is refreshed
            // from the new one.
            m_page->RefreshNotePopupColor(m_annot);
        }
    } else if (IAppServices* host = GetAppServices()) {
        // LoadValues asks for this setting before it turns to the record, so both have to be
        // written to stay in step.
        host->SetSetting(type, int(m_colour));
    }
    CAnnotSettings* settings = CAnnotSettings::Instance();
    SetAnnotToolColour(*settings->GetRecord(type), type, m_colour);
    settings->Save(type);
    update();
}

void CAnnotPropertyPane::ApplyFill()
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    const int type = EditedType();
    if (m_annot)
        if (CAnnotHandler* handler = Handler())
            handler->SetFillColor(m_page, m_annot, m_fill);
    CAnnotSettings* settings = CAnnotSettings::Instance();
    // Turns kNone into the record's own marker, the reverse of LoadValues.
    settings->GetRecord(type)->fillColor = m_fill == kNone ? kNoAnnotFill : m_fill;
    settings->Save(type);
    update();
}

void CAnnotPropertyPane::ShowOpacity(int percent, bool selectItem)
{
    CMyComboBox* c = Combo(IDC_ANNOT_PANE_OPACITY_COMBO);
    if (!c)
        return;
    // The list holds whole tens from 10%: 30 selects index 2, while 35 and 0 have no entry and
    // leave the selection as it was.
    if (selectItem && percent % 10 == 0 && percent / 10 > 0)
        c->SetCurSelRedraw(percent / 10 - 1);
    // Set after the selection, so the field shows the exact percentage even when no entry matches,
    // such as 35%.
    c->m_strDisplay = QStringLiteral("%1%").arg(percent);
    c->Invalidate();
    if (c->GetCombo())
        c->GetCombo()->update();
}

void CAnnotPropertyPane::ShowThickness(int points, bool selectItem)
{
    CMyComboBox* c = Combo(IDC_ANNOT_PANE_THICKNESS_COMBO);
    if (!c)
        return;
    // Entries start at 1pt, so 5 points are index 4.
    if (selectItem && points >= 1)
        c->SetCurSelRedraw(points - 1);
    c->m_strDisplay = QStringLiteral("%1pt").arg(points);
    c->Invalidate();
    if (c->GetCombo())
        c->GetCombo()->update();
}

// Stores opacity and width as the type's defaults; colours are saved where they are applied.
void CAnnotPropertyPane::SaveDefaults() const
{
    const int type = EditedType();
    CAnnotSettings* settings = CAnnotSettings::Instance();
    AnnotSettingRecord* rec = settings->GetRecord(type);
    rec->opacity = float(m_opacity) / 100.0f;
    // The colour pane has no thickness slider, and its m_thickness must not overwrite the width
    // kept in the record.
    if (Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER))
        rec->borderWidth = m_thickness;
    settings->Save(type);
}

// The scroll code only tells whether the drag has ended; the value is read from the slider itself.
void CAnnotPropertyPane::OnScroll(CWnd* slider, UINT code)
{
    const bool ended = code == TB_ENDTRACK;
    if (slider == Slider(IDC_ANNOT_PANE_OPACITY_SLIDER))
        SlideOpacity(Slider(IDC_ANNOT_PANE_OPACITY_SLIDER)->GetPos(), ended);
    else if (slider == Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER))
        SlideThickness(Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER)->GetPos(), ended);
}

// Without an annotation this stores null, which PutSlideStartBack treats as nothing to restore.
void CAnnotPropertyPane::KeepSlideStart() { m_slideStart.reset(m_annot ? m_annot->SaveState() : nullptr); }

// True only when the saved state was really restored. The state is dropped either way, so the next
// drag saves a fresh one.
bool CAnnotPropertyPane::PutSlideStartBack()
{
    const bool back = m_slideStart && m_annot && m_annot->RestoreState(m_slideStart.get());
    m_slideStart.reset();
    return back;
}

// Called for each step of a drag and once more at its end. Dragging from 80% to 40% first keeps
// 0.8, then previews each value directly on the annotation; at the end 0.8 is put back and the
// handler is asked for 0.4, so it sees one change from 0.8 to 0.4 instead of many small ones.
void CAnnotPropertyPane::SlideOpacity(int percent, bool ended)
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    m_opacity = std::clamp(percent, 0, 100);
    ShowOpacity(m_opacity, true);
    if (CAnnotHandler* handler = Handler()) {
        // While the thumb moves the annotation shows the value; the end records it once.
        if (m_opacityBefore < 0) {
            m_opacityBefore = m_annot->GetOpacity();
            KeepSlideStart();
        }
        m_annot->SetOpacity(float(m_opacity) / 100.0f);
        m_annot->UpdateAppearance();
        if (IPDFViewSite* site = GetViewSite(m_page))
            site->Invalidate();
        if (ended) {
            // The full state is preferred, because the preview also rebuilt the appearance; if it
            // cannot be restored, at least the old opacity returns before the handler runs.
            if (!PutSlideStartBack())
                m_annot->SetOpacity(m_opacityBefore);
            m_opacityBefore = -1;
            handler->SetOpacity(m_page, m_annot, float(m_opacity) / 100.0f);
        }
    }
    // Outside the handler's block, so a drag without an annotation still sets the defaults, and
    // the settings are saved once per drag.
    if (ended)
        SaveDefaults();
}

// Works like SlideOpacity: preview on the annotation, return to the start, then one change through
// the handler. The lower limit of 1 keeps a border from being dragged to zero width.
void CAnnotPropertyPane::SlideThickness(int points, bool ended)
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    m_thickness = std::clamp(points, 1, kMaxThickness);
    // While sliding only the field's text follows; the entry selected in the list stays as it was.
    ShowThickness(m_thickness, false);
    if (CAnnotHandler* handler = Handler()) {
        if (m_thicknessBefore < 0) {
            m_thicknessBefore = int(m_annot->GetBorderWidth());
            KeepSlideStart();
        }
        m_annot->SetBorderWidth(float(m_thickness));
        m_annot->UpdateAppearance();
        if (IPDFViewSite* site = GetViewSite(m_page))
            site->Invalidate();
        if (ended) {
            if (!PutSlideStartBack())
                m_annot->SetBorderWidth(float(m_thicknessBefore));
            m_thicknessBefore = -1;
            handler->SetBorderWidth(m_page, m_annot, float(m_thickness));
        }
    }
    if (ended)
        SaveDefaults();
}

// A choice from the list is final at once, so it skips the preview and the saved start and goes
// straight to the handler. The slider is moved along to keep both controls equal.
void CAnnotPropertyPane::ChooseOpacity(int percent)
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    m_opacity = std::clamp(percent, 0, 100);
    ShowOpacity(m_opacity, true);
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_OPACITY_SLIDER))
        s->SetPos(m_opacity);
    if (CAnnotHandler* handler = Handler())
        handler->SetOpacity(m_page, m_annot, float(m_opacity) / 100.0f);
    SaveDefaults();
}

// The thickness counterpart of ChooseOpacity; without an annotation only the controls and the
// defaults change.
void CAnnotPropertyPane::ChooseThickness(int points)
{
    const RecordingsCalledOff off(EngineDocumentOf(m_page)); // the user's change: the views record after it
    m_thickness = std::clamp(points, 1, kMaxThickness);
    ShowThickness(m_thickness, true);
    if (CBrxEdt_Slider* s = Slider(IDC_ANNOT_PANE_THICKNESS_SLIDER))
        s->SetPos(m_thickness);
    if (CAnnotHandler* handler = Handler())
        handler->SetBorderWidth(m_page, m_annot, float(m_thickness));
    SaveDefaults();
}

void CAnnotPropertyPane::OnComboChoice(int id)
{
    CMyComboBox* c = Combo(id);
    const int index = c ? c->GetCurSel() : -1;
    // Covers both a missing combo and one with nothing selected, so c is valid below.
    if (index < 0)
        return;
    if (id == IDC_ANNOT_PANE_OPACITY_COMBO)
        ChooseOpacity(c->GetItemData(index) * 10);
    else if (id == IDC_ANNOT_PANE_THICKNESS_COMBO)
        ChooseThickness(c->GetItemData(index));
}

void CAnnotPropertyPane::OnPressOutside(QPoint global, Qt::MouseButton button)
{
    // A click on the pane's own tool button turns the tool off.
    CMainFrame* frame = GetAppMainFrame();
    // The pane is already hidden when this runs. Returning here keeps the press from being passed
    // on to the owner; other buttons and other places take the base class's route.
    if (frame && button == Qt::LeftButton && GetToolCommand() != -1 &&
        frame->GetToolButtonAt(CPoint(global.x(), global.y()), nullptr) == GetToolCommand()) {
        frame->ReleaseToolButton(GetToolCommand());
        return;
    }
    CAnnotFloatPane::OnPressOutside(global, button);
}

void CAnnotPropertyPane::PaintPreview(QPainter& g, int staticId, COLORREF colour) const
{
    CRect box = ControlRect(staticId);
    if (box.IsRectEmpty())
        return;
    // No colour is drawn as a grey outline with a red diagonal from bottom left to top right,
    // which sets it apart from a white fill.
    if (colour == kNone) {
        StrokeRoundRect(g, box, 4, RGB(180, 180, 180));
        CRect inner = box;
        inner.DeflateRect(4, 4);
        g.save();
        g.setPen(QPen(QColor(205, 0, 0), 2.0));
        g.drawLine(QPointF(inner.left, inner.bottom), QPointF(inner.right, inner.top));
        g.restore();
    } else {
        FillRoundRegion(g, box, 4, colour);
    }
    StrokeRoundRect(g, box, 6, RGB(0xE1, 0xE1, 0xE1));
}

void CAnnotPropertyPane::PaintFace(QPainter& g, const CRect& face)
{
    // The face goes first because everything after it is painted on top.
    FillRoundRegion(g, face, 12, RGB(255, 255, 255));
    StrokeRoundRect(g, face, 12, RGB(0xE4, 0xE4, 0xE4));
    PaintPreview(g, IDC_ANNOT_PANE_PREVIEW, m_colour);
    PaintSeparator(g, IDC_ANNOT_PANE_SEPARATOR);
    // Templates without a fill row have no fill preview to paint.
    if (HasFillRow()) {
        PaintPreview(g, IDC_ANNOT_PANE_FILL_PREVIEW, m_fill);
        PaintSeparator(g, IDC_ANNOT_PANE_FILL_SEPARATOR);
    }
}

#include "moc_AnnotPropertyPane.cpp"
