#pragma once
// Paragraphs of page text, for editing text in place. An analyser reads a page's text objects
// into paragraphs (lines grouped by their position, fonts, sizes and colours). A paragraph edits
// its own model: text is inserted and deleted by character index (Unicode code points) and
// reflowed inside the paragraph's box; Commit writes the paragraph back into the page content
// as new text operators at the place of the old ones and regenerates the page, leaving every
// other object drawing as before. Paragraphs that cannot be edited faithfully say so
// (GetEditability) and refuse every change.
//
// Paragraph coordinates are page points, y upwards. Character indices run from 0 to
// GetCharCount(); a caret position is the index of the character it stands before. A hard line
// break is the character U+000A.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QImage>
#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

class IPdfEnginePage;
class IPdfEngineDocument;
class IPdfEngineStructAnalyser;
class IPdfEngineMatrix;

// A font of a paragraph, or one made from the installed fonts. Given back with Release.
class IPdfEngineFont {
public:
    virtual void Release() = 0;
    virtual IPdfEngineFont* Clone() const = 0;    // a new object; the caller releases it
    virtual QString GetName() const = 0;          // the PDF name (subset prefix included)
    virtual QString GetFamilyName() const = 0;    // the face's family
    virtual QString GetAlternateName() const = 0; // the name without subset prefix and style
    // Nonzero when the font is a subset / bold / italic.
    virtual int IsSubset() const = 0;
    virtual int IsBold() const = 0;
    virtual int IsItalic() const = 0;
    // Nonzero when text in this font can show `codePoint`: through the font's own encoding and
    // embedded glyphs for a font of the page, through its character map for an installed face.
    virtual int HasGlyph(char32_t codePoint) const = 0;
    // The installed family this font is: for a font of the page, an installed face with its
    // PostScript name whose glyphs show the same characters as wide; empty when none is.
    virtual QString GetInstalledFamily() const = 0;

protected:
    virtual ~IPdfEngineFont() = default;
};

// Style flags for InsertText.
enum PdfTextStyle : int { kPdfStyleBold = 1, kPdfStyleItalic = 2 };
enum PdfTextDecoration : int { kPdfDecorationUnderline = 1 };
enum PdfTextScript : int { kPdfScriptNormal = 0, kPdfScriptSuper = 1, kPdfScriptSub = 2 };
enum PdfTextAlign : int { kPdfAlignLeft = 0, kPdfAlignCentre = 1, kPdfAlignRight = 2, kPdfAlignJustify = 3 };

// Why a change of a paragraph was refused (GetRefusal).
enum PdfParaRefusal : int {
    kPdfParaRefusedNone = 0,
    // Another line would be needed below the paragraph's last one, over what follows it.
    kPdfParaRefusedNoRoom = 1,
    // No font of the page and no installed face of its kind shows the character.
    kPdfParaRefusedNoFace = 2,
    // The line holds a dot leader (a contents line): moved or re-broken, its page number would no
    // longer stand at the column's edge.
    kPdfParaRefusedLeader = 3,
    // Backspace at the paragraph's start: it is not joined to the paragraph before.
    kPdfParaRefusedParagraphStart = 4,
    // The paragraph as written did not read back as the change meant (a character lost or drawn
    // elsewhere, a word gap lost, a glyph over its neighbour): the page is left as it was.
    // GetRefusalReason says which font, where one is the cause.
    kPdfParaRefusedNotKept = 5,
    // Delete or Backspace of a line end without which the line would still end at the same place
    // (beside Hangul a page may write no space at a line end and break lines inside words): the
    // page would not change, and read again the line end would be back.
    kPdfParaRefusedLineEndStays = 6,
};

// Kinds of paragraph change an undo record is made for.
enum PdfParaUndoKind : int {
    kPdfParaUndoRemove = 0,
    kPdfParaUndoInsert = 1,
    kPdfParaUndoDelete = 2,
    kPdfParaUndoFont = 3,
    kPdfParaUndoSize = 4,
    kPdfParaUndoColour = 5,
    kPdfParaUndoBold = 6,
    kPdfParaUndoItalic = 7,
    kPdfParaUndoUnderline = 8,
    kPdfParaUndoSuper = 10,
    kPdfParaUndoSub = 11,
    kPdfParaUndoNormal = 12,
    kPdfParaUndoAlign = 16,
    kPdfParaUndoLineBreak = 17,
    kPdfParaUndoMove = 18,
    kPdfParaUndoResize = 19,
};

// One recorded paragraph change: the paragraph before the first and after the last operation it
// was passed to, named by the paragraph's id. Undo and Redo write the paragraph back at once: its
// text objects put back as they were, which reads none of the page's paragraphs. An analyser
// whose read is current reads again that paragraph alone where that reads as the whole page
// would, else the whole page (but see SetUndoReadAside); one not current (Attach, another change
// since) reads nothing (IsReadCurrent). A paragraph new with the change, or whose objects changed
// since, is laid out again from its state, which reads the page first.
class IPdfEngineParaUndo {
public:
    virtual void Release() = 0;
    virtual int GetKind() const = 0; // the first operation's kind (kPdfParaUndo...)
    // 1 when the paragraph was written back, 0 when it is gone or the page refused the change.
    virtual int Undo(IPdfEngineStructAnalyser* analyser) = 0;
    virtual int Redo(IPdfEngineStructAnalyser* analyser) = 0;

protected:
    virtual ~IPdfEngineParaUndo() = default;
};

// A new, empty undo record; null for a kind that is not one of PdfParaUndoKind.
IPdfEngineParaUndo* PDSDK_CreateParaUndoItem(int kind);

class IPdfEngineParagraph {
public:
    // Identity within its page: kept across Commit, re-analysis, undo and saving.
    virtual unsigned GetId() const = 0;
    // Nonzero when the paragraph can be edited; otherwise `reason` (when given) says why not.
    virtual int GetEditability(QString* reason = nullptr) const = 0;

    // Geometry. Corners in the order lower left, lower right, upper right, upper left of the
    // paragraph's own box (turned with its text).
    virtual void GetBounds(PdfPointF corners[4]) const = 0;
    // Nonzero when the box is not upright on the page (turned text): no rectangular frame.
    virtual int IsFrameless() const = 0;
    // Index in the page's object order of the first text object the paragraph is drawn with.
    virtual int GetObjectIndex() const = 0;
    virtual int Translate(float dx, float dy, IPdfEngineParaUndo* undo) = 0;
    // A new box width and height (points, along the text); the text reflows in it.
    virtual int SetBoxSize(float width, float height, IPdfEngineParaUndo* undo) = 0;

    // Text and caret.
    virtual int GetCharCount() const = 0;
    // Text from `from` to `to` (either order; to is exclusive); -1 for `to` means the end.
    virtual QString GetText(int from = 0, int to = -1) const = 0;
    // Where a line ends between two characters with no gap between them (Chinese and Japanese
    // lines), the end of one line and the start of the next are one index. `atLineEnd` says that a
    // caret at such an index stands at the end of the line before, where a click after that line's
    // last character or End put it; elsewhere it changes nothing.
    // Index of the character at a page point (the nearest on the nearest line), -1 when the
    // paragraph is empty; `atLineEnd` receives whether the point is on the line that index ends.
    virtual int GetCharIndexAt(float x, float y, int* atLineEnd = nullptr) const = 0;
    // The caret before character `index`: its top and bottom points.
    virtual int GetCaretLine(int index, PdfPointF* top, PdfPointF* bottom, int atLineEnd = 0) const = 0;
    // step -1 / 1: previous / next character; -2 / 2: line up / down (kept x). The new index.
    virtual int MoveCaret(int index, int step, int atLineEnd = 0) const = 0;
    virtual int GetLineStart(int index, int atLineEnd = 0) const = 0;
    virtual int GetLineEnd(int index, int atLineEnd = 0) const = 0;
    // Caret index after the last change.
    virtual int GetCaretIndex() const = 0;
    // One quadrilateral per line piece of a range (corners as GetBounds).
    virtual int GetRangeQuadCount(int from, int to) const = 0;
    virtual int GetRangeQuad(int from, int to, int piece, PdfPointF corners[4]) const = 0;
    // The word around a character: [start, end).
    virtual int GetRangeOfChar(int index, int* start, int* end) const = 0;
    // Larger units around character `index`, as inclusive ranges [*start, *end] without the white
    // space at their ends; 0 when the index lies outside or the unit holds only white space.
    // GetEnclosingRange narrows the range given in *start and *end (the whole paragraph: 0 and
    // GetCharCount() - 1) to the text between the hard line breaks around the character: a
    // paragraph as the reader sees it. GetSentenceOfChar gives the sentence around the character.
    virtual int GetEnclosingRange(int index, int* start, int* end) const = 0;
    virtual int GetSentenceOfChar(int index, int* start, int* end) const = 0;

    // Editing; each returns the number of characters changed (0: nothing changed).
    // `font` null: the font of the neighbouring text. Sizes <= 0 take the neighbour's size.
    virtual int InsertText(int index, const IPdfEngineFont* font, float size, std::uint32_t argb,
                           const std::u32string& text, int style, int decoration, int script,
                           IPdfEngineParaUndo* undo) = 0;
    virtual int InsertLineBreak(int index, IPdfEngineParaUndo* undo) = 0;
    // Deletes [from, to) (either order; equal ends delete nothing).
    virtual int DeleteRange(int from, int to, IPdfEngineParaUndo* undo) = 0;
    virtual int DeleteBackward(int index, IPdfEngineParaUndo* undo) = 0;
    // Replaces [from, to) with `text` in the format of the text replaced.
    virtual int ReplaceText(int from, int to, const std::u32string& text, IPdfEngineParaUndo* undo) = 0;

    // Range formats over [from, to).
    virtual int SetFont(int from, int to, const IPdfEngineFont* font, IPdfEngineParaUndo* undo) = 0;
    virtual int SetFontSize(int from, int to, float size, IPdfEngineParaUndo* undo) = 0;
    virtual int SetTextColor(int from, int to, std::uint32_t argb, IPdfEngineParaUndo* undo) = 0;
    virtual int SetBold(int from, int to, int bold, IPdfEngineParaUndo* undo) = 0;
    virtual int SetItalic(int from, int to, int italic, IPdfEngineParaUndo* undo) = 0;
    virtual int SetUnderline(int from, int to, int underline, IPdfEngineParaUndo* undo) = 0;
    virtual int SetScript(int from, int to, int script, IPdfEngineParaUndo* undo) = 0;
    virtual int SetAlignment(int from, int to, int align, IPdfEngineParaUndo* undo) = 0;

    // Formats at a caret position (the character before it, or the first one).
    virtual IPdfEngineFont* GetFontAt(int index) const = 0; // the caller's
    virtual float GetFontSizeAt(int index) const = 0;
    virtual std::uint32_t GetTextColorAt(int index) const = 0;
    virtual int IsBoldAt(int index) const = 0;
    virtual int IsItalicAt(int index) const = 0;
    virtual int IsUnderlineAt(int index) const = 0;
    virtual int IsSuperscriptAt(int index) const = 0;
    virtual int IsSubscriptAt(int index) const = 0;
    virtual int GetAlignmentAt(int index) const = 0;
    // Character set of the character (0: Latin, 128 Japanese, 129 Korean, 134 Simplified and 136
    // Traditional Chinese, 161 Greek, 204 Cyrillic, 177 Hebrew, 178 Arabic, 1 other).
    virtual int GetCharsetAt(int index) const = 0;

    // Nonzero when the paragraph changed since it was last written.
    virtual int IsModified() const = 0;
    // Why the last change asked for was refused (PdfParaRefusal); kPdfParaRefusedNone when it was made.
    virtual int GetRefusal() const = 0;
    // The last refusal in words, where its kind alone does not say all (kPdfParaRefusedNotKept:
    // the font), in English for the layers above to translate; empty otherwise.
    virtual QString GetRefusalReason() const = 0;
    // Writes the paragraph into the page content and regenerates the page. 0 on failure (the
    // page is left as it was).
    virtual int Commit() = 0;

protected:
    virtual ~IPdfEngineParagraph() = default;
};

// A paragraph's frame as a view draws it: its box's corners as GetBounds gives them, and whether it
// is turned (a turned paragraph has no frame).
struct PdfParagraphFrame {
    unsigned id = 0;
    bool frameless = false;
    PdfPointF corners[4];
};
// The same paragraph framed at the same place, to the bit.
inline bool SameFrame(const PdfParagraphFrame& a, const PdfParagraphFrame& b)
{
    return a.id == b.id && a.frameless == b.frameless && std::memcmp(a.corners, b.corners, sizeof a.corners) == 0;
}

class IPdfEngineStructAnalyser {
public:
    virtual void Release() = 0;
    // Reads the page's paragraphs (again). 0 when the page cannot be read.
    virtual int Analyse(IPdfEnginePage* page) = 0;
    // The same on a worker, read as a view's recording reads the page: a change calls the read
    // off (the document is given back within milliseconds) and it reads the page again as the
    // change left it; the paragraphs come laid out. 0 once *stop is raised before the page is read
    // (the paragraphs read before are kept) or when the page cannot be read; raised later, it stops
    // only the laying out, and what is left is laid out when asked. Never on the window thread.
    virtual int AnalyseAside(IPdfEnginePage* page, const std::atomic<int>* stop) = 0;
    virtual int GetParagraphCount() const = 0;
    // Paragraphs stay the analyser's; they stay valid until the next Analyse or their removal.
    virtual IPdfEngineParagraph* GetParagraph(int index) const = 0;
    virtual IPdfEngineParagraph* GetParagraphById(unsigned id) const = 0;
    // The topmost paragraph whose box holds the point (within `tolerance` points).
    virtual IPdfEngineParagraph* GetParagraphAt(float x, float y, float tolerance = 0) const = 0;
    // A new empty paragraph with its box's upper left corner at (x, y), upright on the shown page.
    virtual IPdfEngineParagraph* CreateParagraph(float x, float y, float width, float height) = 0;
    // The page as it shows with the changes of its paragraphs not committed yet, drawn like
    // PdfRenderPageToImage (contents and annotations, `region` in device pixels under the page-
    // to-device `matrix`); the page content itself is not rewritten. Null when it cannot be drawn.
    virtual QImage RenderLive(const IPdfEngineMatrix* matrix, const QRect& region) = 0;
    // Removes the paragraph's text from the page (written at once): RemoveParagraphs of it alone.
    // `undo` (kPdfParaUndoRemove) keeps the page's content before and after, so that its undo
    // draws every pixel as before. 0, with the page as it was, when the paragraph cannot be removed.
    virtual int RemoveParagraph(IPdfEngineParagraph* paragraph, IPdfEngineParaUndo* undo) = 0;
    // Several paragraphs (by id) removed, or moved by page points, with one write of the page;
    // the number changed. No undo record: callers capture the page (IPdfEnginePage::CaptureContent).
    virtual int RemoveParagraphs(const unsigned* ids, int count) = 0;
    virtual int TranslateParagraphs(const unsigned* ids, int count, float dx, float dy) = 0;
    // How many of its paragraphs are not laid out yet (laying one out measures its text in the
    // page's fonts): every one after a read of the whole page on the window thread, only those
    // read again after a change that read again only the paragraphs it changed.
    virtual int GetUnlaidCount() const = 0;
    // Takes the page without reading it: an undo record applied through this analyser puts the
    // page's objects back without reading its paragraphs (0: not a page of this engine).
    virtual int Attach(IPdfEnginePage* page) = 0;
    // Nonzero while the paragraphs are the page as it stands: read, or written and read again,
    // since its content last changed. An undo or redo that put objects back reading no paragraph
    // leaves it 0: the page is read again (Analyse, AnalyseAside) before its paragraphs are used.
    virtual int IsReadCurrent() const = 0;
    // Set by a holder that reads the page again on a worker when its paragraphs are not current:
    // an undo or redo through this analyser then reads again only the paragraph it put back, where
    // that reads as the whole page would, and otherwise nothing (IsReadCurrent 0), instead of the
    // whole page. (SetReadAside below is the same for writes.)
    virtual void SetUndoReadAside(int on) = 0;
    // With `aside` set, a write (Commit) that cannot read again only the paragraph it wrote reads
    // nothing more, where it would otherwise read the whole page again on the calling thread (the
    // write itself, checked against the paragraph as meant, is the same): the paragraphs are then
    // no longer all the page's (IsCurrent) until the page is read again (AnalyseAside on a worker).
    // Meanwhile only a paragraph still as read (IsCurrent(paragraph)) is written; any other is
    // refused with nothing written.
    virtual void SetReadAside(int aside) = 0;
    // Nonzero when every paragraph is the page as it stands (null), or when that paragraph is: its
    // text objects are as it was read from them (no write left them unread since), and nobody
    // else changed the page since this analyser last read or wrote it.
    virtual int IsCurrent(const IPdfEngineParagraph* paragraph = nullptr) const = 0;
    // Lays out every paragraph not laid out yet: after a change, only those it let go of, so that
    // its cost follows the change, not the page.
    virtual void LayOut() = 0;
    // The frames of every paragraph, in GetParagraph's order. They are kept between calls and only
    // those of paragraphs changed since are measured again (after a keystroke, one), so that a paint
    // of a page of tens of thousands of paragraphs asks none of them. Valid until the next call or
    // change; laying out a changed paragraph reads the page's fonts under the document's lock.
    virtual const std::vector<PdfParagraphFrame>& GetFrames() const = 0;

protected:
    virtual ~IPdfEngineStructAnalyser() = default;
};

// A new analyser; the caller gives it back with Release.
IPdfEngineStructAnalyser* PDSDK_CreateLogicalStructAnalyser();

// A face of the installed fonts by family name; null when no installed face matches it.
IPdfEngineFont* PDSDK_LoadSystemFont(IPdfEngineDocument* doc, const QString& family, int bold, int italic);
