#pragma once
// The property panes of an annotation type: colour (IDD_ANNOT_COLOR_PANE), stroke (IDD_ANNOT_STROKE_PANE: colour,
// opacity, thickness) and shape (IDD_ANNOT_SHAPE_PANE: border colour, fill colour, opacity, thickness). In annotation
// mode they restyle one annotation through its type's handler, with undo; in tool mode (shown by a tool-pane button)
// they change what the tool's next annotation gets. Either way the choice is kept as the type's stored default.

#include "annot/panes/AnnotFloatPane.h"
#include "engine/EngineHandles.h"

class CBrxEdtPage;
class CBrxEdt_Slider;
class CBrxEdtColorButton;
class CMyComboBox;
class IPdfEngineAnnot;
class CAnnotHandler;

class CAnnotPropertyPane : public CAnnotFloatPane {
    Q_OBJECT
public:
    static constexpr int kSwatches = 5;
    static const COLORREF kColours[kSwatches];
    static const int kFillIds[kSwatches + 1]; // the fill row, its more-colours button last
    static const COLORREF kFillColours[kSwatches];

    // A pane of template IDD_ANNOT_COLOR_PANE, IDD_ANNOT_STROKE_PANE or IDD_ANNOT_SHAPE_PANE for the owner window (the
    // page view).
    CAnnotPropertyPane(UINT templateId, QWidget* owner);
    // The pane for an annotation type in tool mode and after the action bar's Property: IDD_ANNOT_COLOR_PANE for
    // notes and the text markups, IDD_ANNOT_STROKE_PANE for lines, polylines and ink, IDD_ANNOT_SHAPE_PANE for
    // rectangles, ellipses and polygons; 0 for the types without one.
    static UINT TemplateFor(int type);

    void SetAnnotType(int type) { m_type = type; }
    void SetAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page);

    COLORREF GetColor() const { return m_colour; }
    int GetOpacity() const { return m_opacity; }
    // Reads the values shown from the annotation, or in tool mode from the type's defaults.
    void LoadValues();

    // A click on a swatch of the colour row (index 0-4) or of the fill row.
    void ChooseSwatch(int index);
    void ChooseFillSwatch(int index);
    // The colour chosen in the palette of "more colours" (fill: the fill row, where "no colour"
    // may be chosen).
    void ChooseColour(COLORREF colour, bool fill);
    // A slider moved to a value (dragging: more moves follow; the last call has ended true).
    void SlideOpacity(int percent, bool ended);
    void SlideThickness(int points, bool ended);
    // A choice in the opacity (percent) or thickness (points) list.
    void ChooseOpacity(int percent);
    void ChooseThickness(int points);

    // The type whose defaults the pane edits: the annotation's, else the one it was given.
    int EditedType() const;

protected:
    BOOL OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    void PaintFace(QPainter& g, const CRect& face) override;
    void OnPressOutside(QPoint global, Qt::MouseButton button) override;

private:
    CBrxEdtColorButton* Swatch(int id) const;
    CBrxEdt_Slider* Slider(int id) const;
    CMyComboBox* Combo(int id) const;
    CAnnotHandler* Handler() const;
    bool HasFillRow() const;
    void MarkSwatches();
    void OpenPalette(int buttonId, bool fill);
    void ApplyColour();
    void ApplyFill();
    void ShowOpacity(int percent, bool selectItem);
    void ShowThickness(int points, bool selectItem);
    void OnScroll(CWnd* slider, UINT code);
    void OnComboChoice(int id);
    void SaveDefaults() const;
    void PaintPreview(QPainter& g, int staticId, COLORREF colour) const;

    IPdfEngineAnnot* m_annot = nullptr; // not owned
    CBrxEdtPage* m_page = nullptr;      // not owned
    int m_type = 0;
    COLORREF m_colour = 0x29EAFF;
    COLORREF m_fill = COLORREF(-1);
    int m_opacity = 100;
    int m_thickness = 1;
    // A slider drag on an annotation: the value before it, shown live and recorded once at its
    // end; -1 while no drag is under way.
    float m_opacityBefore = -1;
    int m_thicknessBefore = -1;
    // The whole annotation before the drag (its own appearance included), put back before the
    // change is recorded, so that undo gives back that appearance and not one rebuilt live.
    EngineRef<IPdfEngineAnnotState> m_slideStart;
    // Takes the state at a drag's first move; at its end puts it back (true) when it was taken.
    void KeepSlideStart();
    bool PutSlideStartBack();
};

class CAnnotColorPane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    explicit CAnnotColorPane(QWidget* owner);
};

class CAnnotStrokePane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    explicit CAnnotStrokePane(QWidget* owner);
};

class CAnnotShapePane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    explicit CAnnotShapePane(QWidget* owner);
};

// Makes the pane of a template (IDD_ANNOT_COLOR_PANE, IDD_ANNOT_STROKE_PANE, IDD_ANNOT_SHAPE_PANE); null for any other.
CAnnotPropertyPane* NewAnnotPropertyPane(UINT templateId, QWidget* owner);
