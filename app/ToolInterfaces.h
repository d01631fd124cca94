#pragma once
// The plug-in interfaces the application services keep in their registries: modules, tools,
// view-event sinks and the handlers of selected objects. Only the operations the registries and
// routes call are declared here; the tools' and sinks' full protocols extend these.

#include "platform/WinTypes.h"

#include <QString>

#include <string>

class IAppServices;
class IDocServices;
class CBrxEdtPage;
class ISelItem;
class IPdfEngineAnnot;
class CDC;

// A plug-in unit made at start-up; registers its tools, handlers and sinks in Init.
class IModule {
public:
    virtual const char* GetName() const = 0;
    virtual void SetHost(IAppServices* host) = 0;
    // Destroys the module with everything it made.
    virtual void Release() = 0;
    virtual void Init() = 0;

protected:
    virtual ~IModule() = default;
};

class IViewEventSink {
public:
    virtual const char* GetName() const = 0;
    // The object under pt on the page and its owner's name ("Annot"), or null.
    virtual void* HitTest(CBrxEdtPage* page, CPoint pt, QString* ownerName) { return nullptr; }
    // Mouse events on a page, with the selection entry concerned (may be null). Non-zero when
    // handled.
    virtual int OnLButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnLButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnLButtonDblClk(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnMouseMove(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnRButtonDown(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnRButtonUp(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnOtherMouseEvent(CBrxEdtPage* page, ISelItem* entry, UINT flags, CPoint pt) { return 0; }
    virtual int OnMouseWheel(CBrxEdtPage* page, ISelItem* entry, UINT flags, short delta, CPoint pt) { return 0; }
    virtual void OnEntryNoticeA(CBrxEdtPage* page, ISelItem* entry) {}
    virtual void OnEntryNoticeB(CBrxEdtPage* page, ISelItem* entry) {}
    virtual ~IViewEventSink() = default;
};

class IPDFTool {
public:
    virtual const char* GetName() const = 0;
    virtual void SetHost(IAppServices* host) = 0;
    virtual void Release() = 0;
    // Becomes the current tool; the result is what making it current returns.
    virtual int Activate(int flag) = 0;
    // Stops being current; next is the tool that follows (may be null).
    virtual void Deactivate(IPDFTool* next) = 0;
    // The sink that takes the page view's input while this tool is current; may be null.
    virtual IViewEventSink* GetEventSink() = 0;
    // The main frame was minimised (0): floating panes hide.
    virtual void OnFrameSize(int state) {}

    // ---- input, painting and clipboard: page is the page object under the pointer (may be
    // null), pt in the page view's client pixels; 0 means not handled. ----
    virtual void SetMode(int mode) {}
    // The mode SetMode gave, -1 for a tool without modes.
    virtual int GetMode() const { return -1; }
    virtual int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnOtherMouseEvent(CBrxEdtPage* page, UINT flags, CPoint pt) { return 0; }
    virtual int OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt) { return 0; }
    // Paints the tool's feedback over the current page.
    virtual void Draw(CBrxEdtPage* page, CDC* dc) {}
    virtual int OnKeyDown(UINT key, UINT flags) { return 0; }
    virtual int OnKeyUp(UINT key, UINT flags) { return 0; }
    // Text typed or committed by an input method, whole: taken or refused as one.
    virtual int OnText(const std::u32string& text, UINT flags) { return 0; }
    virtual void SetCursorOption(int option) {}
    // Non-zero while the tool holds the input (a drag or pan in progress).
    virtual int IsCapturing() { return 0; }
    // Non-zero while the tool keeps input to apply later, in order (a press waiting for its page
    // to be read): the window's shortcuts then come to it as keys, kept with the rest.
    virtual int KeepsInput() { return 0; }
    virtual int Copy(CBrxEdtPage* page) { return 0; }
    virtual int Cut(CBrxEdtPage* page) { return 0; }
    virtual int Delete(CBrxEdtPage* page) { return 0; }
    virtual int Paste(CBrxEdtPage* page) { return 0; }
    virtual int SelectAll(CBrxEdtPage* page) { return 0; }
    // Context-menu and selection-bar commands of a text selection.
    virtual int OnSelectionCommand(CBrxEdtPage* page, UINT commandId) { return 0; }

protected:
    virtual ~IPDFTool() = default;
};

// Key and clipboard dispatch for the selected entries of one owner name.
class ISelectionHandler {
public:
    virtual const char* GetName() const = 0;
    virtual int OnKeyDown(IDocServices* doc, ISelItem* entry, UINT key, UINT flags) { return 0; }
    virtual int OnKeyUp(IDocServices* doc, ISelItem* entry, UINT key, UINT flags) { return 0; }
    // Clipboard commands on the selected entries; the Can... answers gate the commands.
    virtual int CanCopy(IDocServices* doc, ISelItem* entry) { return 0; }
    virtual int Copy(IDocServices* doc, ISelItem* entry) { return 0; }
    virtual int CanCut(IDocServices* doc, ISelItem* entry) { return 0; }
    virtual int Cut(IDocServices* doc, ISelItem* entry) { return 0; }
    virtual int CanPaste(IDocServices* doc) { return 0; }
    virtual int Paste(IDocServices* doc) { return 0; }
    virtual int DeleteSelected(IDocServices* doc, ISelItem* entry) { return 0; }
    virtual ~ISelectionHandler() = default;
};

// Handler of one annotation type: shows, selects, moves, reshapes and restyles the annotations of
// its type. Points are page-view client pixels; the mouse operations return non-zero when they
// handled the event. Handle codes: 0 outside, 1 on the body, 2 and above a resize handle or vertex.
class CAnnotHandler {
public:
    virtual ~CAnnotHandler() = default;
    virtual int GetType() const = 0;
    virtual BOOL IsMine(void* annotation) const = 0;
    virtual int HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle)
    {
        *handle = 0;
        return 0;
    }
    virtual int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) { return 0; }
    virtual void SetBorderWidth(CBrxEdtPage* page, IPdfEngineAnnot* annot, float width) {}
    virtual void SetColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour) {}
    virtual void SetFillColor(CBrxEdtPage* page, IPdfEngineAnnot* annot, COLORREF colour) {}
    virtual void SetOpacity(CBrxEdtPage* page, IPdfEngineAnnot* annot, float opacity) {}
    // Ending styles (PdfLineEnding) of a line's or polyline's two ends.
    virtual void SetLineEndings(CBrxEdtPage* page, IPdfEngineAnnot* annot, int start, int end) {}
    // Draws the annotation and, when it is selected, its selection marks.
    virtual void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) {}
    virtual int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) { return 0; }
    virtual int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) { return 0; }
    virtual int OnLButtonDblClk(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
    {
        return 0;
    }
    virtual int OnMouseMove(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) { return 0; }
    virtual int OnMouseWheel(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, short delta, const CPoint* point)
    {
        return 0;
    }
    virtual int OnRButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) { return 0; }
    virtual int OnRButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) { return 0; }
    // A drag of the selected annotations after a press on one of them: every move, then the
    // release (page is the annotation's own page).
    virtual void UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                            const CPoint* previous, const CPoint* current, int first)
    {
    }
    virtual void ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                           const CPoint* release)
    {
    }
    virtual void ClosePane() {}
};
