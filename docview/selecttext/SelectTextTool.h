#pragma once
// The "SelectText" tool: selects page text with the mouse (drags over one or several pages,
// double-click for a word, with Ctrl for a sentence, with Shift for a paragraph), copies it as
// Unicode text, and shows the selection bar and the selection's context menu.

#include "app/Listeners.h"
#include "app/ToolInterfaces.h"

#include "docview/selecttext/SelTextPane.h"
#include "resources/ResourceIds.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The tool that marks up the selected text for a markup command ("Highlight" ...), null for others.
const char* MarkupToolOfCommand(UINT commandId);
// True for the selection commands that can run: copying and selecting always, the markups once
// their tools are registered with the host; notes, links and translation are not offered for a
// text selection and are shown disabled. Adding a bookmark goes through the navigation panel.
bool IsSelectionCommandAvailable(UINT commandId, IAppServices* host);

class CBrxEdt_PDFView;
class IPDFViewSite;

class CSelectTextTool : public IPDFTool, public IDocEventSink {
public:
    CSelectTextTool() = default;
    ~CSelectTextTool() override;

    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override;
    const char* GetName() const override { return "SelectText"; }
    int Activate(int flag) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    void OnFrameSize(int state) override { CloseSelectionBar(); }

    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt) override;
    void SetCursorOption(int option) override { m_textCursor = option; }
    int IsCapturing() override { return m_dragging ? 1 : 0; }
    int Copy(CBrxEdtPage* page) override;
    int OnSelectionCommand(CBrxEdtPage* page, UINT commandId) override;

    // At least two characters are selected by the last finished drag or Select All, in either
    // direction.
    bool HasSelection() const;
    CSelTextPane* GetSelectionBar() const { return m_bar; }
    void CloseSelectionBar();
    // Shows the bar over the page's selection, only while the tool works for "Hand".
    void ShowSelectionBar(CBrxEdtPage* page);
    // While a gesture waits for a page's text, keeps `done` to run once the gesture's release was
    // taken up (the selection then made) and answers true; dropped with the gesture. False when
    // nothing waits: the caller goes on at once.
    bool AfterGesture(std::function<void()> done);

private:
    // The gesture's steps, on pages whose text is read.
    int PressAt(CBrxEdtPage* page, CPoint pt);
    int DragTo(CBrxEdtPage* page, CPoint pt);
    int ReleaseAt(CBrxEdtPage* page, CPoint pt);
    int DoubleClickAt(CBrxEdtPage* page, UINT flags, CPoint pt);

    // A press (or Select All) on a page whose text is not read yet does not read it here (seconds
    // on a heavy page): the press and what follows it wait, in order, for the text read aside, and
    // are taken up once it is there. A double click with Ctrl or Shift waits the same way for the
    // page's paragraphs. A press in another view or leaving the tool drops them.
    struct WaitingEvent {
        enum class Kind { Press, Drag, Release, DoubleClick, SelectAll } kind;
        CBrxEdtPage* page; // not owned: found again through its view and index before use
        int index;
        UINT flags;
        CPoint pt;
    };
    // True when the event waits (for its page's text, or behind others that do).
    bool Wait(WaitingEvent::Kind kind, CBrxEdtPage* page, UINT flags, CPoint pt);
    // Reads the page's text (or its paragraphs) aside for the waiting events.
    void WaitFor(CBrxEdtPage* page, bool paragraphs);
    // Takes up the waiting events in turn while what they need of their pages is read; `read` the
    // page whose read aside (of its paragraphs when `paragraphs`, else of its text) just ended.
    void TakeUpWaiting(CBrxEdtPage* read, bool paragraphs);
    void DropWaiting();
    std::vector<WaitingEvent> m_waiting;
    QPointer<CBrxEdt_PDFView> m_waitingView;
    std::vector<std::function<void()>> m_afterGesture;
    unsigned m_gesture = 0; // a text arriving for a gesture dropped since is not taken up
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);

    void ClearOtherSelections(CBrxEdtPage* page);
    // Shift and Ctrl with a double-click: the paragraph, or the sentence, under the point, found
    // by the engine's paragraph analysis of the page. 0 when the point is on no paragraph text.
    int SelectEnclosingRange(CBrxEdtPage* page, CPoint pt);
    int SelectRangeOfChar(CBrxEdtPage* page, CPoint pt);
    enum class TextUnit { Paragraph, Sentence };
    int SelectUnitOfParagraph(CBrxEdtPage* page, CPoint pt, TextUnit unit);
    void SetTextCursor(CBrxEdtPage* page, Qt::CursorShape shape);
    // The selection's rectangles united, in view pixels.
    CRect SelectionBox(CBrxEdtPage* page);
    int ShowContextMenu(CBrxEdtPage* page, CPoint pt);
    void TranslateInTranslationMode(CBrxEdtPage* page);
    int AddBookmarkFromSelection(CBrxEdtPage* page, IPDFViewSite* site, int first, int last);

    int m_anchor = -1;
    int m_committedEnd = -1;
    int m_dragEnd = -1;
    bool m_dragging = false;
    IAppServices* m_host = nullptr;
    CBrxEdtPage* m_dragStartPage = nullptr; // not owned
    CBrxEdtPage* m_lastPage = nullptr;      // not owned
    int m_textCursor = 1;
    QPointer<CSelTextPane> m_bar; // a child of the page view
    QPointer<QWidget> m_cursorView;
};
