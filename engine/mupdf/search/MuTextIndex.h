#pragma once
// The flat character index behind a text page: characters in reading order with their boxes in
// page points, a line-break entry between lines, and the matching, word and hit-test rules. Pure
// data, no PDF library types, so it is built once under the document lock and then read freely.

#include "engine/EngineTypes.h"
#include <QString>
#include <vector>

class MuTextIndex {
public:
    struct Char {
        char32_t c = 0;
        PdfRectF box;  // empty for a line break
        int line = -1; // index into lines(); the break belongs to the line before it
    };
    struct Line {
        int first = 0; // first and last character index, inclusive (the break is not part)
        int last = -1;
        PdfRectF box;
    };
    struct Match {
        int first = 0; // inclusive character range
        int last = 0;
    };

    static constexpr char32_t kLineBreak = U'\n';

    // Building: begin a line, add its characters, repeat.
    void BeginLine();
    void AddChar(char32_t c, const PdfRectF& box);
    // Drops trailing empty lines and fixes line boxes; call once after the last character.
    void Finish();
    // Empties the index for the next page but keeps its memory: a thread reading page after page
    // then allocates nothing for it once the largest page was read.
    void Clear();

    int Count() const { return int(chars_.size()); }
    const std::vector<Char>& chars() const { return chars_; }
    const std::vector<Line>& lines() const { return lines_; }
    bool IsBreak(int i) const { return chars_[i].c == kLineBreak && chars_[i].box.IsEmpty(); }

    QString Text(int start, int end) const;
    // One rectangle per line that the inclusive range touches (line breaks add none).
    std::vector<PdfRectF> RangeRects(int start, int end) const;
    int CharAt(PdfPointF p, float tolX, float tolY) const;
    int WordBoundary(int index, int direction) const;
    std::vector<Match> FindAll(const QString& needle, int flags) const;

private:
    std::vector<Char> chars_;
    std::vector<Line> lines_;
};
