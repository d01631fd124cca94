#pragma once
// What every annotation handler shares: its selection commands (forwarded to CAnnotSelection), the
// selection rules of a press (Ctrl toggles), drawing through the engine, and the colour, fill and
// width commands with their undo items.

#include "annot/AnnotSelection.h"
#include "app/ToolInterfaces.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

class CAnnotEditPane;

class CAnnotHandlerBase : public CAnnotHandler, public ISelectionHandler {
public:
    CAnnotHandlerBase(IAppServices* host, int type, const char* selName)
        : m_host(host), m_type(type), m_selName(selName), m_selection(host)
    {
    }
    ~CAnnotHandlerBase() override;

    // The action bar: opened beside a view point (besideAnnot: centred beside the annotation
    // when it fits there), put away by the next press, key, wheel or double click.
    void OpenEditPane(CBrxEdtPage* page, IPdfEngineAnnot* annot, CPoint point, bool besideAnnot = false);
    void ClosePane() override;
    CAnnotEditPane* GetEditPane() const;

    // CAnnotHandler
    int GetType() const override { return m_type; }
    BOOL IsMine(void* annotation) const override;
    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    void SetBorderWidth(CBrxEdtPage* page, IPdfEngineAnnot* annot, float width) override;
    void SetColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour) override;
    void SetFillColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour) override;
    void SetOpacity(CBrxEdtPage* page, IPdfEngineAnnot* annot, float opacity) override;
    // Records the change and keeps the styles as the type's defaults for new annotations.
    void SetLineEndings(CBrxEdtPage* page, IPdfEngineAnnot* annot, int start, int end) override;
    // The right button: the press selects the annotation (alone, unless it was selected), the
    // release opens the annotation menu.
    int OnRButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnRButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    // A double click opens the annotation's pop-up window.
    int OnLButtonDblClk(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    // The wheel puts the action bar away and scrolls as usual.
    int OnMouseWheel(CBrxEdtPage*, IPdfEngineAnnot*, UINT, short, const CPoint*) override
    {
        ClosePane();
        return 0;
    }
    // The pointer over the annotation: shows the cursor of what a press there would do.
    int OnMouseMove(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;

    // ISelectionHandler: the selection's commands on every selected annotation.
    const char* GetName() const override { return m_selName; }
    int OnKeyDown(IDocServices* doc, ISelItem* entry, UINT key, UINT flags) override;
    int OnKeyUp(IDocServices*, ISelItem*, UINT, UINT) override { return 1; }
    int CanCopy(IDocServices* doc, ISelItem* entry) override { return m_selection.CanCopy(doc, entry); }
    int Copy(IDocServices* doc, ISelItem* entry) override { return m_selection.Copy(doc, entry); }
    int CanCut(IDocServices* doc, ISelItem* entry) override { return m_selection.CanCut(doc, entry); }
    int Cut(IDocServices* doc, ISelItem* entry) override { return m_selection.Cut(doc, entry); }
    int CanPaste(IDocServices* doc) override { return m_selection.CanPaste(doc); }
    int Paste(IDocServices* doc) override { return m_selection.Paste(doc); }
    int DeleteSelected(IDocServices* doc, ISelItem* entry) override { return m_selection.DeleteSelected(doc, entry); }

protected:
    // After a release on an annotation: the action bar opens when the annotation is the newest
    // selected entry (not after a Ctrl press took it out of the selection).
    void OpenPaneAfterRelease(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, bool besideAnnot = false);
    // The cursor over a point of the annotation: the move cross over a selected annotation's body,
    // else the arrow.
    virtual UINT CursorAt(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point);
    // The selection rules of a left press: Ctrl adds or removes the annotation, a press on an
    // unselected one makes it the only selected entry; a press on a selected one keeps the
    // selection (all of it will be dragged). Sets the drag anchor unless Ctrl removed the entry.
    // false when the press removed the annotation from the selection.
    // ctrlToggles false: a press always leaves the pressed annotation selected (polygons and
    // polylines take no part in Ctrl selection).
    bool SelectOnPress(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, bool ctrlToggles = true);
    // The engine's drawing of the annotation with the page's display matrix.
    static void DrawWithEngine(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc);
    // The colour of a selection frame: the annotation's colour XOR 0xAAAAAA.
    static COLORREF FrameColour(IPdfEngineAnnot* annot);
    static QColor FrameQColor(IPdfEngineAnnot* annot);
    bool IsEraserCurrent() const;
    // The press of a shape: the selection rules, then the pressed handle (HitTestHandle) becomes
    // the page's drag part; a locked annotation is selected but not dragged. 0 under the eraser.
    int PressToDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point,
                    bool ctrlToggles = true);
    // Whether this annotation takes part in a drag of that handle: a move (1) takes every selected
    // unlocked annotation, any other handle only the pressed one.
    static bool TakesPart(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle);
    // Moves the annotation by page points and records the move; false when the engine refused.
    static bool MoveWithUndo(CBrxEdtPage* page, IPdfEngineAnnot* annot, float dx, float dy);
    // Runs `reshape` on the annotation and records its geometry before and after as one undo item;
    // false (nothing recorded) when reshape answers false.
    static bool ReshapeWithUndo(CBrxEdtPage* page, IPdfEngineAnnot* annot, const std::function<bool()>& reshape);
    // Whether press and release lie less than one page point apart on both axes: a click.
    static bool IsClick(CBrxEdtPage* page, const CPoint* press, const CPoint* release);
    // After a press: tells the side panel and repaints the annotation's surroundings (10 pixels
    // around) when the press took it out of the selection, else the whole view.
    static void ShowPressed(CBrxEdtPage* page, IPdfEngineAnnot* annot, bool selected);
    static void Refresh(CBrxEdtPage* page);

    IAppServices* m_host;
    int m_type;
    const char* m_selName;
    CAnnotSelection m_selection;
    QPointer<CAnnotEditPane> m_pane;
};
