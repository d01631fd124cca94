#pragma once
// Text editing in one paragraph of a page for the touch-up tool: the caret and the selected range,
// typing, deleting, line breaks and the text clipboard. Every change is written into the page at
// once, so the view shows it as it will be saved and a save or a closing document never finds a
// paragraph half written. Consecutive changes of one kind form one undo entry (an edit run); a
// click, a caret move or leaving the paragraph ends the run.

#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "engine/PdfParagraph.h"
#include "platform/WinTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBrxEdtPage;
class IDocServices;
class QPainter;

class CParaEditSession : public std::enable_shared_from_this<CParaEditSession> {
public:
    // A reading still running on a worker is stopped first: it reads as a recording, which would
    // wait for a change under way to end.
    ~CParaEditSession();
    enum class Press { None, Entered, Refused };
    // Enters the editable paragraph under pt (the caret at the pointer; Shift extends the range
    // when it is the entered one). Refused: the paragraph cannot be edited and the user was told why.
    Press PressAt(CBrxEdtPage* page, UINT flags, CPoint pt);
    // A new empty paragraph with its upper left corner at pt, entered with the caret in it.
    bool AddParagraphAt(CBrxEdtPage* page, CPoint pt);
    // A drag from the press extends the range to the character under pt.
    void DragTo(CPoint pt);
    // The caret in the entered paragraph at the character nearest to pt (which may lie outside it).
    void PlaceCaretNear(CPoint pt);
    void Leave();
    // Where a page's paragraphs already read on a worker are taken from (nothing when they are not
    // read, a null reference when the page cannot be read); a page not read there is read on the
    // window thread.
    using ReadPage = std::function<std::optional<EngineRef<IPdfEngineStructAnalyser>>(CBrxEdtPage* page)>;
    void SetReadPage(ReadPage readPage) { m_readPage = std::move(readPage); }
    // Called whenever the caret leaves a paragraph (the format bar goes with it).
    void SetLeaveNotice(std::function<void()> notice) { m_leaveNotice = std::move(notice); }
    // Leaves and lets go of the page when it belongs to `doc` (closing, deactivated, saved).
    void Forget(IDocServices* doc);
    bool IsDragging() const { return m_dragging; }
    void EndPress() { m_dragging = false; }
    bool IsEntered() const { return Paragraph() != nullptr; }
    CBrxEdtPage* Page() const;
    int Caret() const { return m_caret; }
    unsigned ParagraphId() const { return m_id; }
    // The index of the entered paragraph in the analyser's order, -1 when none is entered.
    int ParagraphIndex() const;

    // Keys of the entered paragraph; 0 for keys it does not use.
    int OnKey(UINT key, UINT flags);
    // Typed or composed text (code points); control characters are ignored.
    int OnText(const std::u32string& text);
    int Copy() const;
    int Cut();
    int Paste();
    // Selects the word at pt in the entered paragraph.
    bool SelectWordAt(CPoint pt);
    // Selects the whole text of the entered paragraph.
    int SelectAll();

    // The format that typed text gets: read from the text at the caret whenever the caret moves,
    // changed by the format commands.
    struct Format {
        EngineRef<IPdfEngineFont> font; // null: the font of the neighbouring text
        float size = 0;
        std::uint32_t argb = 0;
        int bold = 0, italic = 0, underline = 0, script = 0, alignment = 0;
        int fontIndex = -1; // the font manager's entry last chosen
    };
    const Format& CurrentFormat() const { return m_format; }
    // Where the format bar reads the format: the moving end of a range, else the caret; -1 when
    // nothing is entered.
    int FormatPosition() const { return IsEntered() ? m_caret : -1; }
    int SelectionStart() const { return m_anchor; }
    bool HasRange() const { return IsEntered() && m_caret != m_anchor; }
    // The range collapses to its moving end.
    void CollapseRange() { MoveCaretTo(m_caret, false); }

    // Format commands. Each stores its value in the current format and, with a range selected,
    // applies it to the range as one undo entry (alignment applies to the paragraph with a caret
    // alone). The script changes selected text only. True when the page changed.
    bool SetBold(int on);
    bool SetItalic(int on);
    bool SetUnderline(int on);
    bool SetTextColor(std::uint32_t argb);
    bool SetScript(int script);
    bool SetFontSize(float size);
    // `index` into the font manager's list; applied to a range only where its script suits the font.
    bool SetFont(int index);
    bool SetAlignment(int alignment);

    // The range highlight and caret, in view pixels of `page`.
    void Draw(CBrxEdtPage* page, QPainter* painter) const;

    // Whole paragraphs of a page, by id, for the content selection: the page's paragraphs (read
    // when the session is not on it; the entered paragraph is left first) and a move by page
    // points, one undo entry. False when nothing changed.
    IPdfEngineStructAnalyser* AnalyserOn(CBrxEdtPage* page);
    bool MoveParagraph(CBrxEdtPage* page, unsigned id, float dx, float dy);
    // Several paragraphs moved or removed with one write of the page, without an undo entry (the
    // caller records the page around it); the number changed.
    int MoveParagraphs(CBrxEdtPage* page, const std::vector<unsigned>& ids, float dx, float dy);
    int RemoveParagraphs(CBrxEdtPage* page, const std::vector<unsigned>& ids);
    // Gives the entered paragraph the box `frame` (view pixels of its page; its frame was dragged by
    // a handle): the text reflows in the new width, one undo entry. False when nothing changed.
    bool ResizeParagraph(const CRect& frame);
    // The entered paragraph, null when none is entered.
    IPdfEngineParagraph* EnteredParagraph() const { return Paragraph(); }

    // For undo entries: ends the current run, gives the analyser holding the page (null when this
    // session is not on it) and reads the page again after the entry changed it. The reading runs
    // on a worker; whatever asks for the page's paragraphs before it is done waits for it, except
    // the paint, which leaves the paragraphs' frames out until then (see IsReading). `held`: the
    // entry changed the page through CurrentAnalyserFor's analyser; when that read again the
    // paragraph changed (and kept the rest as read), the page is not read again.
    void EndRun() { m_run = nullptr; }
    IPdfEngineStructAnalyser* AnalyserFor(IDocServices* doc, PdfPageHandle page) const;
    // The analyser holding the page when its paragraphs are the page as it stands, with no reading
    // pending; else null (the page is then changed without the session's paragraphs, and read
    // again aside by Resync or PagesChanged).
    IPdfEngineStructAnalyser* CurrentAnalyserFor(IDocServices* doc, PdfPageHandle page) const;
    void Resync(bool held = false);
    // Pages of `doc` changed by something other than the session (a replacement of the search
    // form, its undo): the session's page among them is read again aside when a paragraph is
    // entered there and the paragraphs no longer are the page (else a press reads it anew).
    void PagesChanged(IDocServices* doc, const std::vector<int>& pageIndexes);
    // True while `page` is being read again after an undo entry changed it.
    bool IsReading(CBrxEdtPage* page) const;
    // True while the session's page is being read again (queued or on a worker).
    bool IsReadingAgain() const { return m_readQueued || m_reading.valid(); }
    // Called once a reading of the page is taken or dropped (the touch-up tool's input waits for it).
    void SetReadNotice(std::function<void()> notice) { m_readNotice = std::move(notice); }
    // True while the page is read again after a write that left it unread (ReadAfterWrite): its
    // paragraphs stand meanwhile, the one written as the write laid it out, and are shown so.
    bool ReadingAfterWrite() const { return m_readingWrite && IsReadingAgain(); }
    // Takes the page's reading now, reading it here when the worker has not finished (a save
    // waits for the keys kept behind it).
    void FinishReadingHere() { FinishReading(); }
    // True while a worker still reads a page for the session: whoever holds the document must not
    // wait for it (the worker needs the document to finish).
    bool IsReadingOnWorker() const;

private:
    IPdfEngineParagraph* Paragraph() const;
    bool Analyse(CBrxEdtPage* page);
    // Takes the result of the page's reading after an undo entry, waiting for it when it is still
    // running; nothing when no reading is pending.
    void FinishReading();
    // Takes the analyser as read at the page's content `edition` (false: the page could not be
    // read): the entered paragraph's caret and range kept within it, the page's frames drawn again.
    void TakeReading(bool read, unsigned edition);
    void StartReading();
    // Queues a reading of `engine` on a worker, after the view's paint (a reading pending is
    // dropped first).
    void ReadAgain(IPdfEnginePage* engine);
    // Reads `page` again aside when the write just made left the analyser's paragraphs behind it;
    // the caret then goes where the read puts it, unless the write kept the range (`keepsRange`).
    void ReadAfterWrite(CBrxEdtPage* page, bool keepsRange);
    // Stops a reading pending without taking it (the worker gives up at once).
    void DropReading();
    void WaitForReading() const { const_cast<CParaEditSession*>(this)->FinishReading(); }
    // Runs `change` with the run's undo record (a new run when `kind` differs); writes the paragraph
    // back and refreshes the page when something changed.
    template <class F> bool Change(int kind, const QString& name, F&& change);
    bool ChangeOnce(int kind, const QString& name,
                    const std::function<bool(IPdfEngineParagraph*, IPdfEngineParaUndo*)>& change);
    // A format change of [lo, hi) as one undo entry that keeps the range.
    bool Restyle(int kind, const QString& name,
                 const std::function<int(IPdfEngineParagraph*, int lo, int hi, IPdfEngineParaUndo*)>& change);
    void LoadFormat();
    bool DeleteSelection(IPdfEngineParaUndo* record);
    // Tells the user why the engine refused a keystroke (a PdfParaRefusal; `reason`: the engine's
    // words for it, where it gives them).
    void ExplainRefusal(int refusal, const QString& reason = QString());
    bool InsertPlain(const std::u32string& text, IPdfEngineParaUndo* record);
    // `atLineEnd`: the caret stands at the end of the line before where a line ends at `index`
    // with no gap to the next (see IPdfEngineParagraph).
    void MoveCaretTo(int index, bool extend, bool atLineEnd = false);
    void Repaint();

    IDocServices* m_doc = nullptr;
    PdfPageHandle m_handle = nullptr;
    EngineRef<IPdfEngineStructAnalyser> m_analyser;
    unsigned m_id = 0;
    int m_caret = 0;
    int m_anchor = 0;
    bool m_atLineEnd = false;
    bool m_dragging = false;
    // The record of the edit run; owned by its undo entry, which is in the document's history.
    IPdfEngineParaUndo* m_run = nullptr;
    // The page's content edition when the analyser last read or wrote it.
    unsigned m_edition = 0;
    int m_runKind = -1;
    // Set while a format command runs: the change keeps the selected range.
    bool m_keepRange = false;
    Format m_format;
    std::function<void()> m_leaveNotice;
    std::function<void()> m_readNotice;
    ReadPage m_readPage;
    // What the entered paragraph's frame, range and caret covered at the last repaint (view pixels).
    CRect m_shownArea;
    // The page's reading after an undo entry (true: read) and the page held while it runs. Declared
    // last: a reading still running is waited for before the analyser goes.
    EngineRef<IPdfEnginePage> m_readingPage;
    bool m_readQueued = false;                       // the worker has not started yet
    bool m_readingWrite = false;                     // the reading follows a write (ReadAfterWrite)
    bool m_readingKeepsRange = false;                // that write kept the caret and range
    unsigned m_readings = 0;                         // readings started, for the worker's notice
    unsigned m_readingEdition = 0;                   // the page's content edition the reading began at
    std::shared_ptr<std::atomic<int>> m_stopReading; // raised when the window needs the page first
    std::future<bool> m_reading;
};
