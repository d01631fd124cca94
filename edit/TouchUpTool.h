#pragma once
// The "EditPara" touch-up tool, page-object part: a press selects the image or path under the
// pointer (Ctrl adds or removes it), a drag moves the selected objects of that page, a drag on a
// corner handle resizes that object with the opposite corner fixed, arrow keys
// and Page Up/Down nudge them, Delete removes them, Crop Image lets a corner bar of the image be
// dragged to the part to keep, the right button opens the image menu (430),
// and selected objects are framed in the paint. A press in page text enters its paragraph for
// typing (CParaEditSession); in Add Text mode a press starts a new paragraph.

#include "app/ToolInterfaces.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QPointer>

#include <memory>

#include <vector>

class CImageEditPane;
class CParaEditSession;
class CPageObjModifyUndo;
class IPdfEnginePageObject;

class CTouchUpTool : public IPDFTool {
public:
    const char* GetName() const override { return "EditPara"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    int Activate(int flag) override { return 1; }
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    // Mode 0 edits text and objects; mode 1 (Add Text) makes a new paragraph where pressed.
    void SetMode(int mode) override { m_mode = mode; }
    int GetMode() const override { return m_mode; }

    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnKeyDown(UINT key, UINT flags) override;
    int OnChar(UINT ch, UINT flags) override;
    int IsCapturing() override;
    void Draw(CBrxEdtPage* page, CDC* dc) override;
    int Copy(CBrxEdtPage* page) override;
    int Cut(CBrxEdtPage* page) override;
    int Delete(CBrxEdtPage* page) override;
    int Paste(CBrxEdtPage* page) override;
    int SelectAll(CBrxEdtPage* page) override;

    // Text editing in a paragraph; shared with the undo entries it makes and the document notices.
    std::shared_ptr<CParaEditSession> GetParaSession() const { return m_para; }

    // Runs a command of menu 430 on an object; false when it did nothing.
    bool RunImageCommand(CBrxEdtPage* page, IPdfEnginePageObject* object, UINT command);
    // Crop mode on an image of the page: the frame shows crop bars at its corners; a drag from one
    // crops the image to the rectangle it spans with the opposite corner. Null ends it.
    void SetCropMode(CBrxEdtPage* page, IPdfEnginePageObject* image);
    bool InCropMode() const { return m_crop.image != nullptr; }
    // The image bar, while it is open.
    CImageEditPane* GetImageBar() const;
    // The page objects of the document's selection on `page`.
    std::vector<IPdfEnginePageObject*> SelectedObjects(CBrxEdtPage* page) const;

public:
    CTouchUpTool();

protected:
    ~CTouchUpTool() override;

private:
    struct Moving {
        IPdfEnginePageObject* object;
        CPageObjModifyUndo* item; // owned until added to the undo manager
    };
    struct Drag {
        CBrxEdtPage* page = nullptr;
        PdfPointF press;
        PdfPointF applied; // offset applied so far, page points
        bool moved = false;
        std::vector<Moving> objects;
        // Resizing: the corner pressed (0 left-top, 1 right-top, 2 left-bottom, 3 right-bottom in
        // page terms), the object's bounds and a clone of it at the press; -1 when moving.
        int corner = -1;
        PdfRectF startBounds;
        IPdfEnginePageObject* startState = nullptr; // owned
    };
    // The corner handle of a selected object of the page under pt, or -1.
    int HandleAt(CBrxEdtPage* page, CPoint pt, IPdfEnginePageObject** object) const;
    void ResizeTo(const PdfPointF& total);
    IPdfEnginePageObject* HitObject(CBrxEdtPage* page, CPoint pt) const;
    CBrxEdtPage* SelectionPage() const;
    void EndDrag(bool keep);
    void Repaint(CBrxEdtPage* page) const;
    // The pointer over objects (move), their corner handles and crop bars (resize).
    void ShowCursorFor(CBrxEdtPage* page, CPoint pt) const;
    void OpenImageBar(CBrxEdtPage* page, IPdfEnginePageObject* image, CPoint release);
    void CloseImageBar();

    IAppServices* m_host = nullptr;
    int m_mode = 0;
    std::shared_ptr<CParaEditSession> m_para;
    Drag m_drag;
    QPointer<CImageEditPane> m_bar;
    struct Crop {
        // The page by its document and engine handle: the view may rebuild its pages meanwhile.
        IDocServices* doc = nullptr;
        PdfPageHandle handle = nullptr;
        IPdfEnginePageObject* image = nullptr;
        int corner = 0; // pressed crop bar: 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right
        CRect rect;     // view pixels; empty until a corner is dragged
    } m_crop;
    // The crop corner whose bars hold pt, 0 for none.
    int CropCornerAt(CPoint pt) const;
    CRect CropFrame() const;
    CBrxEdtPage* CropPage() const;
    bool OnCropPress(CPoint pt);
    bool OnCropMove(CPoint pt);
    bool OnCropRelease();
};
