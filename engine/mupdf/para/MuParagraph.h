#pragma once
// The engine's paragraphs of one page (see engine/PdfParagraph.h). The analyser finds them in the
// page's object model; a paragraph keeps its editable state and the glyphs it was read from, and
// writes itself back by rewriting those text objects without its glyphs and with its new text at
// the place of the first of them.

#include "engine/EngineHandles.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include "engine/mupdf/para/MuParaBoxGrid.h"
#include "engine/mupdf/para/MuParaFonts.h"
#include "engine/mupdf/para/MuParaLayout.h"
#include "engine/mupdf/para/MuParaPageRead.h"
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

class MuPage;
class MuParaUndo;
class MuStructAnalyser;

namespace mupara {

struct Source {
    unsigned object = 0; // text object id in the page model
    int glyph = 0;       // glyph index in its records
    int line = 0;        // the paragraph line it was read on
};

// A paragraph written out: the new bodies of the text objects it came from, or a new object.
struct Rewrite {
    unsigned id = 0;
    std::string body;
    std::shared_ptr<const mupm::TextData> text;
    fz_rect bounds = fz_empty_rect;
};
struct Composed {
    std::vector<Rewrite> rewrites;
    bool addFresh = false;
    mupm::Object fresh;
};

// A paragraph as it was at some point. `objects` are the page's text objects that drew it then,
// copied from the page model: written back, they give the page exactly as it was. `fonts` are
// copies of the fonts the editor added that they or the state show text in, for when the page has
// lost them by then (a save drops fonts nothing uses).
struct Snapshot {
    bool exists = false;
    State state;
    std::vector<mupm::Object> objects;
    KeptFonts fonts;
};

} // namespace mupara

class MuParagraph final : public IPdfEngineParagraph {
public:
    MuParagraph(MuStructAnalyser* owner, unsigned id) : m_owner(owner), m_id(id) {}

    unsigned GetId() const override { return m_id; }
    int GetEditability(QString* reason) const override;
    void GetBounds(PdfPointF corners[4]) const override;
    int IsFrameless() const override;
    int GetObjectIndex() const override;
    int Translate(float dx, float dy, IPdfEngineParaUndo* undo) override;
    int SetBoxSize(float width, float height, IPdfEngineParaUndo* undo) override;
    int GetCharCount() const override { return int(m_state.chars.size()); }
    QString GetText(int from, int to) const override;
    int GetCharIndexAt(float x, float y, int* atLineEnd = nullptr) const override;
    int GetCaretLine(int index, PdfPointF* top, PdfPointF* bottom, int atLineEnd = 0) const override;
    int MoveCaret(int index, int step, int atLineEnd = 0) const override;
    int GetLineStart(int index, int atLineEnd = 0) const override;
    int GetLineEnd(int index, int atLineEnd = 0) const override;
    int GetCaretIndex() const override { return m_caret; }
    int GetRangeQuadCount(int from, int to) const override;
    int GetRangeQuad(int from, int to, int piece, PdfPointF corners[4]) const override;
    int GetRangeOfChar(int index, int* start, int* end) const override;
    int GetEnclosingRange(int index, int* start, int* end) const override;
    int GetSentenceOfChar(int index, int* start, int* end) const override;
    int InsertText(int index, const IPdfEngineFont* font, float size, std::uint32_t argb, const std::u32string& text,
                   int style, int decoration, int script, IPdfEngineParaUndo* undo) override;
    int InsertLineBreak(int index, IPdfEngineParaUndo* undo) override;
    int DeleteRange(int from, int to, IPdfEngineParaUndo* undo) override;
    int DeleteBackward(int index, IPdfEngineParaUndo* undo) override;
    int ReplaceText(int from, int to, const std::u32string& text, IPdfEngineParaUndo* undo) override;
    int SetFont(int from, int to, const IPdfEngineFont* font, IPdfEngineParaUndo* undo) override;
    int SetFontSize(int from, int to, float size, IPdfEngineParaUndo* undo) override;
    int SetTextColor(int from, int to, std::uint32_t argb, IPdfEngineParaUndo* undo) override;
    int SetBold(int from, int to, int bold, IPdfEngineParaUndo* undo) override;
    int SetItalic(int from, int to, int italic, IPdfEngineParaUndo* undo) override;
    int SetUnderline(int from, int to, int underline, IPdfEngineParaUndo* undo) override;
    int SetScript(int from, int to, int script, IPdfEngineParaUndo* undo) override;
    int SetAlignment(int from, int to, int align, IPdfEngineParaUndo* undo) override;
    IPdfEngineFont* GetFontAt(int index) const override;
    float GetFontSizeAt(int index) const override;
    std::uint32_t GetTextColorAt(int index) const override;
    int IsBoldAt(int index) const override;
    int IsItalicAt(int index) const override;
    int IsUnderlineAt(int index) const override;
    int IsSuperscriptAt(int index) const override;
    int IsSubscriptAt(int index) const override;
    int GetAlignmentAt(int) const override { return m_state.align; }
    int GetCharsetAt(int index) const override;
    int IsModified() const override { return m_modified ? 1 : 0; }
    int GetRefusal() const override { return m_refusal; }
    QString GetRefusalReason() const override { return m_refusalReason; }
    int Commit() override;

    // For the analyser.
    mupara::State& State() { return m_state; }
    const mupara::State& State() const { return m_state; }
    void SetModified(bool m) { m_modified = m; }
    const mupara::Layout& Lay() const;
    // Lets the layout go (the state changed): laid out again when next asked, and its box put
    // again in the analyser's index.
    void Invalidate();
    // Page points of the first glyph of each line as laid out.
    std::vector<fz_point> LineStarts() const;

private:
    bool Editable() const { return m_reason.isEmpty() && !m_gone; }
    // Keeps the page's content in a record's first change of a paragraph with no text on the page.
    void RecordFirstText(MuParaUndo& u) const;
    // Runs `change` on the state, recording before/after in `undo`; true when it changed.
    template <class F> int Change(IPdfEngineParaUndo* undo, F change, bool reflow = true);
    std::pair<int, int> Range(int from, int to) const;
    const mupara::Style* StyleAt(int index) const;
    // The character whose format text typed at `index` takes (-1 in an empty paragraph): the one
    // before it; beside a raised or lowered mark (a footnote's number, an exponent; set with a rise
    // or moved off its line's baseline by the page) the caret is not inside, the nearest character
    // after it, else before it, that is no mark nor a word gap after one.
    int TypingSourceAt(int index) const;
    // The style of that character.
    const mupara::Style* TypingStyleAt(int index) const;
    // Inserts `text` at `index` in the format of `near` changed by the arguments (see InsertText),
    // `oy` above the line's baseline.
    int InsertBeside(int index, const mupara::Style& near, const IPdfEngineFont* font, float size, std::uint32_t argb,
                     const std::u32string& text, int style, int decoration, int script, IPdfEngineParaUndo* undo,
                     float oy = 0);
    template <class F> int Restyle(int from, int to, IPdfEngineParaUndo* undo, F edit);
    fz_point ToPage(float x, float y) const;
    // The line a caret at `index` stands on: at the end of the line before where that line ends
    // at `index` with no gap to the next and `atLineEnd` is set, else the line that holds the
    // index.
    int CaretLineOf(int index, bool atLineEnd) const;
    // Where that caret stands along its line (paragraph space).
    float CaretXOn(int line, int index) const;
    fz_point FromPage(float x, float y) const;
    // Whether lines the paragraph grew by, or lines grown past its right edge, would stand over (or
    // be read as one with) other text of the page.
    bool Crowding() const;
    // The boxes of the lines as read (page points).
    std::vector<fz_rect> ReadLineBoxes() const;
    // Whether a line of one-line paragraph, read at `read` and grown to `grown` (page points), runs
    // past the column it stands in towards another column.
    bool ColumnOverrun(const fz_rect& read, const fz_rect& grown, const PdfRectF& crop) const;
    // Whether a line with a dot leader would be written anew.
    bool LeaderMoves() const;
    // Read again after `written` (laid out as `lay`, the caret at `caret`) was written: spaces the
    // page does not show are put back and the caret is mapped; false when the page reads otherwise.
    bool Reconcile(const mupara::State& written, const mupara::Layout& lay, int caret);
    // After a write that did not read back as meant: the paragraph as it was before the changes
    // since the last write, and the undo record as it was before them.
    void TakeBack();

    MuStructAnalyser* m_owner;
    unsigned m_id;
    mupara::State m_state;
    std::vector<mupara::Source> m_sources;
    QString m_reason;
    bool m_modified = false;
    // Only moved since it was read (by m_shift, page points): written as its own glyphs shifted.
    bool m_moveOnly = false;
    fz_point m_shift{0, 0};
    bool m_gone = false;
    int m_objectIndex = -1;
    int m_caret = 0;
    int m_refusal = kPdfParaRefusedNone;
    QString m_refusalReason;
    // Changes made since the last write: the state and caret before them, and the undo record they
    // went into with its state after before them (a write refused gives both back).
    bool m_changePending = false;
    mupara::State m_beforeWrite;
    int m_caretBeforeWrite = 0;
    MuParaUndo* m_pendingUndo = nullptr;
    bool m_pendingHadAfter = false;
    mupara::Snapshot m_pendingAfter;
    fz_rect m_clip = fz_infinite_rect; // where its text is clipped as read (page points)
    unsigned m_readMark = 0;           // the analyser's whole read that last found it
    mutable mupara::Layout m_layout;
    mutable bool m_layoutValid = false;

    friend class MuStructAnalyser;
};

class MuStructAnalyser final : public IPdfEngineStructAnalyser {
public:
    ~MuStructAnalyser() override;
    void Release() override;
    int Analyse(IPdfEnginePage* page) override;
    int AnalyseAside(IPdfEnginePage* page, const std::atomic<int>* stop) override;
    int GetParagraphCount() const override { return int(m_list.size()); }
    IPdfEngineParagraph* GetParagraph(int index) const override;
    IPdfEngineParagraph* GetParagraphById(unsigned id) const override;
    IPdfEngineParagraph* GetParagraphAt(float x, float y, float tolerance) const override;
    IPdfEngineParagraph* CreateParagraph(float x, float y, float width, float height) override;
    QImage RenderLive(const IPdfEngineMatrix* matrix, const QRect& region) override;
    int RemoveParagraph(IPdfEngineParagraph* paragraph, IPdfEngineParaUndo* undo) override;
    int RemoveParagraphs(const unsigned* ids, int count) override;
    int TranslateParagraphs(const unsigned* ids, int count, float dx, float dy) override;
    int GetUnlaidCount() const override;
    int Attach(IPdfEnginePage* page) override;
    int IsReadCurrent() const override;
    void SetUndoReadAside(int on) override;
    void SetReadAside(int aside) override { m_readAside = aside != 0; }
    int IsCurrent(const IPdfEngineParagraph* paragraph) const override;
    void LayOut() override;
    const std::vector<PdfParagraphFrame>& GetFrames() const override;

    // For paragraphs and undo records.
    float Measure(char32_t c, const mupara::Style& s, const std::string& code);
    // The paragraph's text objects as they would be written (fonts it needs are added to the
    // page's resources).
    bool Compose(MuParagraph& p, mupara::Composed& out);
    bool Write(MuParagraph& p);
    // Whether the composed objects read back (through the library's structured text) as the
    // paragraph's change meant; otherwise the paragraph's refusal is set, naming the font at fault.
    bool ReadsAsWritten(MuParagraph& p, const mupara::Composed& composed);
    // Write in two steps, for changing many paragraphs with one write of the page: Stage puts a
    // paragraph into the page's object model, Finish writes the page and reads it again.
    bool Stage(MuParagraph& p);
    // How many keystrokes read again only the paragraph they wrote (the others read the whole page).
    int ReadsAlone() const { return m_readsAlone; }
    // How many undos and redos read again only the paragraph they put back.
    int RestoresAlone() const { return m_restoresAlone; }
    // How many times the whole page was read (Analyse, AnalyseAside and the changes that read it).
    int WholeReads() const { return m_wholeReads; }
    // Paragraphs only moved (each by its own shift), their text objects written once.
    bool StageMoves(const std::vector<MuParagraph*>& moved);
    // Puts the page's content back as captured and reads its paragraphs again (or leaves them
    // unread for a holder that reads them aside: SetUndoReadAside).
    int RestorePage(const IPdfEngineContentState* state);
    // The page's content as it stands (the caller's); null without a page or when it cannot be
    // captured.
    IPdfEngineContentState* CapturePage();
    // `current` (when given) receives the page's objects that `snap` replaces, before they change.
    int ApplySnapshot(unsigned id, const mupara::Snapshot& snap, mupara::Snapshot* current = nullptr);
    // The paragraph's state with copies of the text objects it is drawn with now (none while it
    // holds changes not written yet: then the page does not show the state).
    mupara::Snapshot Capture(const MuParagraph& p, const mupara::State& state);
    // Copies of the editor's fonts that `snap` shows text in, as the page holds them now.
    mupara::KeptFonts KeepFonts(const mupara::Snapshot& snap);
    mupara::FontCache& Fonts() { return m_fonts; }
    // Whether text of another paragraph than `self` stands in `area` (page points).
    bool Occupied(const fz_rect& area, const MuParagraph* self) const;
    // The same, but for text that also meets one of `near`: what a paragraph's lines as read stood
    // as near already (the next column across the gutter, the line below whose box reaches up to
    // theirs) is no nearer to a line grown into `area`.
    bool NewlyOccupied(const fz_rect& area, const std::vector<fz_rect>& near, const MuParagraph* self) const;
    // Whether something drawn that is not text (a figure, an image, a rule) stands in `area` (page
    // points), other than what meets one of `own` (a paragraph's lines as read: a shading behind
    // them, an underline, a table's grid around them).
    bool Drawn(const fz_rect& area, const std::vector<fz_rect>& own) const;
    MuPage* Page() const { return m_page; }
    // The column a line stands in (page points): the boxes of the other paragraphs of several lines
    // above and below it, within ten of its heights, that share some of its width; empty when none
    // does.
    fz_rect ColumnOf(const fz_rect& line, const MuParagraph* self) const;
    // A paragraph's box may have moved (its layout was let go of, it left or joined the list):
    // put again in the index of boxes before the next question.
    void BoxMayMove(const MuParagraph& p);
    // Brings the index of boxes up to date (laying out the paragraphs whose boxes may have moved),
    // but for `self`'s box, which a paragraph being changed asks about the others with.
    void CurrentBoxes(const MuParagraph* self) const;

    // Points a style at the standard face of its family for its weight and slant, when its font is
    // of a standard family (otherwise bold and italic are drawn by stroking and slanting).
    void RealFace(mupara::Style& s);
    // Whether the style's font itself is bold / italic.
    bool FontIsBold(const mupara::Style& s);
    bool FontIsItalic(const mupara::Style& s);
    // Whether the style's font (or installed face) has a glyph for `c`.
    bool Shows(char32_t c, const mupara::Style& s);
    // Whether a style's text is drawn in a face this editor brought to the page rather than in one
    // of the page's own fonts: an installed face, or a font the editor added (cut from an installed
    // face, or a standard one). `face` receives the style pointing at that face as typing would
    // name it (the installed face's file, or the standard font), so that two styles in one face
    // compare equal.
    bool InAddedFace(const mupara::Style& s, mupara::Style* face);
    // The style of a new character: `base` when its font can show it, else an installed face.
    mupara::Style StyleFor(char32_t c, const mupara::Style& base);

private:
    // `written`: the paragraph just written, whose state the page is read against. With `cookie`
    // the read is a recording's: false, with nothing changed, once the cookie's abort is raised.
    // What the read leaves behind (its lines, the paragraphs made for a read called off, the read
    // it replaced) is freed on the disposal thread: on a page of 100,000 runs, tens of
    // milliseconds that a change waiting for the document or for the reading worker would wait.
    bool Reanalyse(MuParagraph* written = nullptr, fz_cookie* cookie = nullptr);
    // A paragraph takes what a read found of it (`written`: the paragraph just written; `clip`:
    // where the objects of `sources` are clipped).
    void TakeRead(MuParagraph& p, const MuParagraph* written, mupara::State&& st, std::vector<mupara::Source>&& sources,
                  const QString& reason, const fz_rect& clip, int objectIndex);
    // Whether the last read still stands for the page and the list (no change since but the
    // paragraph being written now).
    bool ReadIsCurrent() const;
    // Reads again only `p`, the page's other paragraphs kept as read; false, with nothing changed,
    // where that cannot be shown to be what reading the whole page would give. `written`: p was
    // just written (its lines are kept together as a keystroke's read keeps them); else an undo or
    // redo put its text objects back, and it is read as a fresh read of the page reads it.
    bool ReadAlone(MuParagraph& p, bool written);
    // The test builds compare each such read with the whole page's (empty: the same).
    static bool ReadCheckOn();
    std::string WholeReadFault(mupm::Model& model, const MuParagraph& p, size_t pi, const mupara::State& st,
                               const std::vector<mupara::Source>& sources, const QString& reason, int objectIndex,
                               const mupara::PageRead& kept, const std::vector<fz_point>& written);
    static bool Aborted(const fz_cookie* cookie);
    // The page read from now on; false when it is not one of this engine's.
    bool Hold(IPdfEnginePage* page);
    unsigned NewId() const;
    // Whether `p` may be written while the page is left unread: its text objects are as read.
    bool StillAsRead(const MuParagraph& p) const;
    // The paragraph whose write alone left the page unread since, with nothing else changing it;
    // a read of the page reads it as that write's own read would have.
    MuParagraph* UnreadWritten() const;
    // Drops fonts no text uses any more, regenerates the page and reads it again (`alone`: only
    // the paragraph written, where that reads as the whole page would; `restored`: only that
    // paragraph, whose text objects an undo or redo put back, where that reads so).
    bool Finish(MuParagraph* written, bool alone = false, MuParagraph* restored = nullptr);
    // Puts a composed paragraph into the page's object model.
    bool Apply(MuParagraph& p, mupara::Composed& composed);
    // Drops the fonts this editor added that no text and no paragraph still being edited (other
    // than `written`) needs; the page's content as the model writes it.
    std::shared_ptr<const std::string> PruneFonts(const MuParagraph* written);
    // Changes several paragraphs and writes the page once.
    template <class F> int Batch(const unsigned* ids, int count, F change);
    // Puts the snapshot's text objects back and writes the page (`alone`: the paragraph is then
    // read again by itself, where that reads as the whole page would; else, or where it does not,
    // the whole page when `readWhole`, otherwise nothing).
    bool RestoreObjects(unsigned id, const mupara::Snapshot& snap, mupara::Snapshot* current, bool alone,
                        bool readWhole);
    // Whether `p` as last read holds every glyph of each of the objects, or a change emptied the
    // object of its glyphs (the read is current).
    bool OwnsWhole(const MuParagraph& p, const std::vector<mupm::Object>& objects) const;
    // Hands the paragraphs and what the last read found to the disposal thread (a heavy page's),
    // those keeping library objects for an undo excepted.
    void DropReadLater();

public:
    // Paragraph `id` was given an undo step (its snapshot may keep library objects from now on).
    void NoteUndoHolder(unsigned id) { m_undoHolders.insert(id); }

private:
    MuPage* m_page = nullptr;
    mupara::FontCache m_fonts;
    std::vector<MuParagraph*> m_list;
    // The paragraphs given an undo step to record into, the only ones whose snapshot may keep
    // library objects (DropReadLater looks at these, not at every paragraph of the page).
    std::set<unsigned> m_undoHolders;
    std::vector<fz_rect> m_drawings; // the boxes of the page's objects that draw but show no text
    std::map<unsigned, std::unique_ptr<MuParagraph>> m_all; // every paragraph handed out, by id
    // Where the first glyph of each paragraph written stands: found there again, it keeps its id
    // whatever its text now starts with.
    std::map<unsigned, fz_point> m_pins;
    bool m_dropEmptied = false; // Stage removes text objects it leaves without glyphs
    mupara::PageRead m_read;    // what the last read found, for reading one paragraph again
    // A write that cannot read its paragraph alone leaves the page unread (SetReadAside): the text
    // objects it wrote since the last read, and the page's content edition it left.
    bool m_readAside = false;
    mupara::UnreadWrites m_unread;
    int m_readsAlone = 0;
    int m_restoresAlone = 0;
    bool m_undoReadAside = false; // SetUndoReadAside
    int m_wholeReads = 0;
    unsigned m_readMarks = 0; // whole reads made, marking the paragraphs each found
    // The page boxes of the paragraphs of the list, so that Occupied and ColumnOf look at those
    // near the area asked about: all put again after a whole read, the others as they move.
    mutable mupara::BoxGrid<const MuParagraph*> m_boxes;
    mutable std::unordered_set<const MuParagraph*> m_boxesMoved;
    mutable bool m_boxesAll = true;
    // The frames GetFrames gave last, in list order: the paragraphs moved since are measured again,
    // those added at the list's end are added, every one after any other change of the list
    // (`m_framesAll`, which a removal from it or a whole read sets).
    mutable std::vector<PdfParagraphFrame> m_frames;
    mutable std::unordered_set<const MuParagraph*> m_framesMoved;
    mutable bool m_framesAll = true;
};

class MuParaUndo final : public IPdfEngineParaUndo {
public:
    explicit MuParaUndo(int kind) : m_kind(kind) {}
    void Release() override { delete this; }
    int GetKind() const override { return m_kind; }
    int Undo(IPdfEngineStructAnalyser* analyser) override;
    int Redo(IPdfEngineStructAnalyser* analyser) override;

    bool Recorded() const { return m_recorded; }
    void Before(unsigned id, const mupara::Snapshot& s)
    {
        if (!m_recorded) {
            m_id = id;
            m_before = s;
            m_recorded = true;
        }
    }
    void After(const mupara::Snapshot& s) { m_after = s; }
    const mupara::Snapshot& AfterSnapshot() const { return m_after; }
    // A change recorded as the whole page's content (a paragraph removed): undo and redo put the
    // page back as captured. The first change of the record keeps its page before.
    void RecordPage(EngineRef<IPdfEngineContentState> before, EngineRef<IPdfEngineContentState> after)
    {
        if (!m_recorded) {
            m_pageBefore = std::move(before);
            m_recorded = true;
        }
        m_pageAfter = std::move(after);
    }
    // The first text of a paragraph that has none on the page (a new box): besides the states,
    // the page's content before it. Its change has no objects of the page to put back, so an
    // analyser that has not read the page as it stands would have to read it whole to lay the
    // paragraph out; the change is then undone as the page's content instead, and redone so.
    void FirstTextBefore(EngineRef<IPdfEngineContentState> page)
    {
        if (!m_recorded) {
            m_pageBefore = std::move(page);
            m_firstText = m_pageBefore != nullptr;
        }
    }

private:
    int m_kind;
    bool m_recorded = false;
    unsigned m_id = 0;
    mupara::Snapshot m_before, m_after;
    EngineRef<IPdfEngineContentState> m_pageBefore, m_pageAfter;
    bool m_firstText = false; // m_pageBefore is a first text's page (FirstTextBefore)
    bool m_byPage = false;    // the first text was undone as the page's content
};
