#pragma once
// The text of one page as a flat index of characters, with selection geometry and search.
// Made by IPdfEnginePage::GetTextPage; the caller releases it. Character indices run from 0 to
// GetCharCount() - 1; ranges are inclusive. A line break between two text lines is one index of
// its own: it has no box and reads as "\r\n". Boxes are page points (origin bottom left).
//
// One text page serves one thread at a time (the search keeps a cursor); a worker that searches
// takes its own text page.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QString>
#include <atomic>

// Flags of FindFirst.
enum PdfFindFlags : int { kPdfFindMatchCase = 1, kPdfFindWholeWord = 2 };
// Directions of FindFirst: forward from the start of the page, or backward from its end.
enum PdfFindDirection : int { kPdfFindForward = 0, kPdfFindBackward = -1 };

class IPdfEngineTextPage {
public:
    virtual void Release() = 0;
    // Reads the page's text; nonzero on success (an empty page succeeds with no characters).
    virtual int Prepare() = 0;
    // The same on a worker thread, for a page that may take long to read: the page is read as a
    // view's recording reads it (the document is given back at once when a change calls off the
    // recordings, and the page is read again as the change left it), and the text is then taken
    // from that reading without the document's lock. 0 once *stop is raised, or as Prepare.
    virtual int PrepareAside(const std::atomic<int>* stop) = 0;
    virtual int IsPrepared() const = 0;
    virtual int GetCharCount() const = 0;
    // Text of the characters start .. end (inclusive, clamped to the page); empty when the range
    // holds nothing.
    virtual QString GetText(int start, int end) const = 0;
    // Text of `count` characters from `index`.
    virtual QString GetTextAt(int index, int count) const = 0;
    // The character's box; 0 for an index outside the page or a line break.
    virtual int GetCharBox(int index, PdfRectF* box) const = 0;
    // Computes the rectangles covering start .. end, one per text line the range touches, and
    // returns their number; GetRangeRect reads them.
    virtual int GetRangeRectCount(int start, int end) = 0;
    virtual int GetRangeRect(int i, PdfRectF* rect) const = 0;
    // The character under `point`, or within toleranceX / toleranceY points of it (the nearest
    // wins); -1 when none is that close.
    virtual int GetCharIndexAtPos(const PdfPointF& point, float toleranceX, float toleranceY) const = 0;
    int GetCharIndexAtPoint(const PdfPointF& point, float toleranceX, float toleranceY) const
    {
        return GetCharIndexAtPos(point, toleranceX, toleranceY);
    }
    // direction -1: first index of the word holding `index`; 1: one past its last index. A space
    // or punctuation mark is a word of its own, as is each ideograph. -1 for a bad index.
    virtual int GetWordBoundary(int index, int direction) const = 0;

    // Starts a search for `text` (PdfFindFlags) and returns the number of matches on the page.
    // The cursor stands before the first match (kPdfFindForward) or after the last
    // (kPdfFindBackward); FindNext and FindPrev move it onto a match and return 1, or 0 when
    // there is none in that direction. Whitespace runs match any whitespace run, line breaks
    // included. An empty text finds nothing.
    virtual int FindFirst(const QString& text, int flags, int direction) = 0;
    virtual int FindNext() = 0;
    virtual int FindPrev() = 0;
    // Geometry and first character of the current match (0 / -1 when the cursor is on none).
    virtual int GetHitRectCount() const = 0;
    virtual int GetHitRect(int i, PdfRectF* rect) const = 0;
    virtual int GetHitCharIndex() const = 0;

protected:
    virtual ~IPdfEngineTextPage() = default;
};
