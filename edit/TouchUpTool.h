#pragma once
// The "EditPara" touch-up tool, page-object part: a press selects the image or path under the
// pointer (Ctrl adds or removes it), a drag moves the selected objects of that page, a drag on a
// corner or side handle resizes that object (the opposite corner or side fixed), arrow keys
// and Page Up/Down nudge them, Delete removes them, Crop Image lets a corner bar of the image be
// dragged to the part to keep, the right button opens the image menu (IDR_EDIT_IMAGE),
// and selected objects are framed in the paint. A press in page text enters its paragraph for
// typing (CParaEditSession); in Add Text mode a press starts a new paragraph.

#include "app/Listeners.h"
#include "app/ToolInterfaces.h"
#include "edit/ParagraphFramesLayer.h"
#include "engine/EngineTypes.h"
#include "engine/PdfDocument.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QRect>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace paraframe {
class CPageParagraphs;
}
class CContentSelection;
class CImageEditPane;
class CMenuStates;
class CTextEditPane;
class CParaEditSession;
class CPageObjModifyUndo;
class IPdfEngineDocument;
class IPdfEnginePageObject;
class IPdfEngineParagraph;
class IPdfEngineStructAnalyser;
class CLookAgain;
class QPainter;

class CTouchUpTool : public IPDFTool, public ITextFormatSink {
public:
    const char* GetName() const override { return "EditPara"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    int Activate(int flag) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    // Mode 0 edits text and objects; mode 1 (Add Text) makes a new paragraph where pressed.
    void SetMode(int mode) override { m_mode = mode; }
    int GetMode() const override { return m_mode; }

    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    // A double click in the entered paragraph selects the word there.
    int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    // Turning the wheel while a rubber band is drawn moves its start with the page.
    int OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnKeyDown(UINT key, UINT flags) override;
    int OnText(const std::u32string& text, UINT flags) override;
    int IsCapturing() override;
    void Draw(CBrxEdtPage* page, CDC* dc) override;
    int Copy(CBrxEdtPage* page) override;
    int Cut(CBrxEdtPage* page) override;
    int Delete(CBrxEdtPage* page) override;
    int Paste(CBrxEdtPage* page) override;
    int SelectAll(CBrxEdtPage* page) override;

    // Format commands of the format bar, for the entered paragraph.
    void SetFont(int fontIndex) override;
    void SetFontSize(float points) override;
    void SetAlignment(int alignment) override;
    void SetItalic(int on) override;
    void SetBold(int on) override;
    void SetUnderline(int on) override;
    void SetTextColor(COLORREF argb) override;
    void SetScript(int mode) override;
    // The format bar beside `pt` (view pixels of the entered paragraph's page), filled with the
    // format at the caret; made on first use.
    void ShowTextBar(CPoint pt);
    void CloseTextBar();
    CTextEditPane* GetTextBar() const;

    // Text editing in a paragraph; shared with the undo entries it makes and the document notices.
    std::shared_ptr<CParaEditSession> GetParaSession() const { return m_para; }
    // Paragraphs, images and paths chosen together (Ctrl+click, rubber band, Select All).
    std::shared_ptr<CContentSelection> GetContentSelection() const { return m_content; }
    // The paragraphs of the shown pages, whose frames the tool draws.
    std::shared_ptr<paraframe::CPageParagraphs> GetPageParagraphs() const { return m_frames; }
    // True while a press waits for its page's paragraphs, read on a worker (the press and the
    // input that came after it are applied in order once they arrive), and while the editing
    // session reads the entered paragraph's page again after an undo (input is kept until then).
    bool IsWaitingForPage() const;
    int KeepsInput() override { return IsWaitingForPage() && !m_waiting.replaying ? 1 : 0; }
    // Before `doc` is saved: the input kept while the session reads its page again (after a write
    // or an undo) is applied at once, the readings it waits for made here, so that the file holds
    // every key typed before the save. Input behind a press waiting for a page stays kept.
    void ApplyKeptInputNow(IDocServices* doc);

    // Runs a command of menu IDR_EDIT_IMAGE on an object; false when it did nothing.
    bool RunImageCommand(CBrxEdtPage* page, IPdfEnginePageObject* object, UINT command);
    // Crop mode on an image of the page: the frame shows crop bars at its corners; a drag from one
    // crops the image to the rectangle it spans with the opposite corner. Null ends it.
    void SetCropMode(CBrxEdtPage* page, IPdfEnginePageObject* image);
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
        // Resizing: the handle pressed (top-left, left, bottom-left, bottom, bottom-right, right,
        // top-right, top as seen), the object's bounds and a clone of it at the press; -1 when
        // moving.
        int corner = -1;
        PdfRectF startBounds;
        IPdfEnginePageObject* startState = nullptr; // owned
    };
    // The handle (corner or side) of a selected object of the page under pt, or -1.
    int HandleAt(CBrxEdtPage* page, CPoint pt, IPdfEnginePageObject** object) const;
    void ResizeTo(const PdfPointF& total);
    IPdfEnginePageObject* HitObject(CBrxEdtPage* page, CPoint pt) const;
    // The image or path that takes a press at pt from the paragraph lying there too, or null: a
    // selected object under pt, else the topmost object there when it is drawn above the
    // paragraph's text or is a path lying inside the paragraph's box; and in each case only when
    // its area is smaller than the paragraph's (the smaller area wins, the paragraph on a tie).
    IPdfEnginePageObject* ObjectOverText(CBrxEdtPage* page, CPoint pt) const;
    // What a press at pt picks among the page's images and paths (none when the text there wins).
    IPdfEnginePageObject* PickedObject(CBrxEdtPage* page, CPoint pt) const;
    // Whether the page's objects are read, by the editing session or aside with its paragraphs:
    // the hover looks at a page's objects only then, since the first look at them parses the
    // whole page (seconds on a heavy one), which belongs on a worker.
    bool ObjectsRead(CBrxEdtPage* page) const;
    IPdfEngineParagraph* ParagraphAt(CBrxEdtPage* page, CPoint pt) const;
    // A paragraph other than the entered one lies under pt.
    bool OtherParagraphAt(CBrxEdtPage* page, CPoint pt) const;
    CBrxEdtPage* SelectionPage() const;
    // The document a key works on: the entered paragraph's, the content selection's or the
    // selected objects'; null when a key changes nothing. A key is a user's action: it calls that
    // document's recordings off rather than wait for them (docs/ARCHITECTURE.md).
    IPdfEngineDocument* KeyedDocument() const;
    void EndDrag(bool keep);
    void Repaint(CBrxEdtPage* page) const;
    // The pointer over objects (move), their handles and crop bars (resize).
    void ShowCursorFor(CBrxEdtPage* page, CPoint pt) const;
    void OpenImageBar(CBrxEdtPage* page, IPdfEnginePageObject* image, CPoint release);
    void CloseImageBar();

    // The entered paragraph's box dragged by the band around it (moves it) or by a handle
    // (resizes it); view pixels.
    struct BoxDrag {
        CBrxEdtPage* page = nullptr;
        int handle = -1; // -1: the band
        CPoint from, to;
        CRect start;
        CRect Frame() const;
    } m_box;
    bool StartBoxDrag(CBrxEdtPage* page, UINT flags, CPoint pt);
    void EndBoxDrag(UINT flags);
    // The paragraph under the pointer, framed blue.
    struct Hover {
        PdfPageHandle page = nullptr;
        unsigned id = 0;
    } m_hover;
    void UpdateHover(CBrxEdtPage* page, CPoint pt);
    // The hover frame and cursor for the pointer at pt. The page's paragraphs and objects are read
    // only while nobody holds the document: a move of the pointer neither waits for a page being
    // recorded nor calls it off. When one holds it the cursor stays as it was and the point is
    // looked at again shortly (m_hoverAgain).
    void HoverAt(CBrxEdtPage* page, CPoint pt);
    struct HoverAgain {
        PdfPageHandle page = nullptr;
        CPoint pt;
    } m_hoverAgain;
    // Where the pointer last rested: its cursor is looked at again when that page's paragraphs
    // and objects arrive (until then it showed only what was read).
    HoverAgain m_pointer;
    // The outline and box of each selected object (and the one cropped) as last read for a paint,
    // by the page's content edition; `stale` when a paint found the document held and drew the
    // last ones.
    struct ShownObject {
        unsigned edition = 0;
        bool present = false;
        PdfQuadF quad{};
        PdfRectF bounds{};
    };
    struct ObjectFrames {
        std::map<const IPdfEnginePageObject*, ShownObject> known;
        // A paint found the document held and drew frames it could not read afresh (or none).
        mutable bool stale = false;
    } m_objectFrames;
    // The plain paragraph frames of the page being painted: kept between paints, so that a page of
    // tens of thousands of paragraphs lists them without taking new memory each time.
    mutable std::vector<QRect> m_plainFrames;
    // Each shown page's plain frames drawn once and kept while the page shows (a keystroke's paint
    // draws again only around the paragraph it changed); not with a content selection shown, whose
    // paragraphs are framed by it.
    mutable std::map<PdfPageHandle, paraframe::CPlainFramesLayer> m_frameLayers;
    // Null when the object is not known and the document is held. `held` null: read at once (the
    // caller has the recordings called off).
    const ShownObject* FrameOf(IPdfEnginePageObject* object, CBrxEdtPage* page,
                               std::optional<DocumentHeldIfFree>* held);
    // Reads the selected objects' frames again after a change by the user's hand (a drag, a key),
    // with the page's recordings called off, so that the paint finds them read.
    void RefreshObjectFrames();
    // The hover and the frames again after the document was found held.
    void OnLookAgain();
    // A press on a page whose paragraphs are not read waits for them without keeping the window:
    // the page is read on a worker, and the press, with every press, move, key and text after it,
    // is applied in order when they arrive (the caret placed then). Each input is kept as the
    // document and page it was for, so that one on a page gone meanwhile is dropped.
    struct Waiting {
        IDocServices* doc = nullptr;
        PdfPageHandle page = nullptr; // the page waited for; null once it arrived
        std::deque<std::function<void()>> input;
        bool replaying = false;
    } m_waiting;
    // True when `input` was kept for later (input waits): the caller returns at once.
    bool KeepForLater(std::function<void()> input);
    // The same for input on a page, given the page later if it is still there (else none); a
    // click (not a move) runs with the recordings called off, as the view runs it.
    bool KeepForLater(CBrxEdtPage* page, std::function<void(CBrxEdtPage*)> input, bool click = true);
    // True when a press on the page must wait for its paragraphs: they are asked for, and `press`
    // is kept to run first when they arrive.
    bool WaitForParagraphs(CBrxEdtPage* page, std::function<void(CBrxEdtPage*)> press);
    void OnParagraphsNotice(IDocServices* doc, PdfPageHandle page, int notice);
    // A key kept while input waited: the tool's own use of it, else the window's shortcut for it
    // (run as the shortcut runs it); a key that types has its text kept after it.
    void ApplyKeptKey(UINT key, UINT flags);
    // Applies the next input kept (the rest follow on later turns of the event loop).
    void ApplyWaitingInput();
    // The page's paragraphs: the entered page's as the session holds them, any other's once read
    // on a worker (null until then; `ask` starts the read).
    IPdfEngineStructAnalyser* ParagraphsOf(CBrxEdtPage* page, bool ask = true) const;
    void DrawParagraphFrames(IDocServices* doc, QPainter* painter) const;

    IAppServices* m_host = nullptr;
    int m_mode = 0;
    std::shared_ptr<CParaEditSession> m_para;
    std::shared_ptr<CContentSelection> m_content;
    std::shared_ptr<paraframe::CPageParagraphs> m_frames;
    std::unique_ptr<CLookAgain> m_lookAgain;
    std::unique_ptr<QTimer> m_applyNext; // the next input kept, on the next turn
    Drag m_drag;
    // A rubber band from a press on empty page area, or a drag of the content selection (view pixels).
    struct Sweep {
        CBrxEdtPage* page = nullptr;
        CPoint from, to;
        bool movesContent = false;
        CRect Rect() const
        {
            CRect r(from.x, from.y, to.x, to.y);
            r.NormalizeRect();
            return r;
        }
    } m_sweep;
    bool OnSweepRelease(CPoint pt);
    // Context menus: of the content selection, of text or empty page area, of an image or path.
    UINT TrackMenu(CBrxEdtPage* page, CPoint pt, UINT menuId, CMenuStates& states,
                   const std::vector<UINT>& removed = {});
    void ShowContentMenu(CBrxEdtPage* page, CPoint pt);
    void ShowTextMenu(CBrxEdtPage* page, CPoint pt, bool onEntered);
    int ShowObjectMenu(CBrxEdtPage* page, IPdfEnginePageObject* hit, CPoint pt);
    // The keys the tool uses; 0 for a key it has no use for.
    int OnToolKey(UINT key, UINT flags);
    int OnContentKey(UINT key);
    // Tells why a key that types changes nothing while a picture or shape is selected; false when
    // none is.
    bool ExplainTypingOnObject();
    QPointer<CImageEditPane> m_bar;
    QPointer<CTextEditPane> m_textBar;
    // After a format command: the bar shows the result and the keys go back to the page.
    void AfterFormat();
    // Fills the open bar with the format at the caret.
    void FillTextBar();
    struct Crop {
        // The page by its document and engine handle: the view may rebuild its pages meanwhile.
        IDocServices* doc = nullptr;
        PdfPageHandle handle = nullptr;
        IPdfEnginePageObject* image = nullptr;
        PdfRectF bounds; // the image's, in page points, read as crop mode began (the image stays put)
        int corner = 0;  // pressed crop bar: 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right
        CRect rect;      // view pixels; empty until a corner is dragged
    } m_crop;
    // The crop corner whose bars hold pt, 0 for none.
    int CropCornerAt(CPoint pt) const;
    CRect CropFrame() const;
    CBrxEdtPage* CropPage() const;
    bool OnCropPress(CPoint pt);
    bool OnCropMove(CPoint pt);
    bool OnCropRelease();
};
