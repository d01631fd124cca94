#pragma once
// The text of a search result row: the hit in its words, from the start of a word a little before
// it to the end of a word a little after it, on one line, with the hit's place in it.

#include <QString>

struct FindRowText {
    QString text;
    int hit = 0;       // the hit's first UTF-16 position in text
    int hitLength = 0; // its length in UTF-16 units
};

// `around` is page text holding the hit at [hit, hit + hitLength); `fromStart` says that it
// begins at the page text's first character, so that its first word is whole. Line breaks and
// other white space become single blanks, and control characters (which no font draws) are
// left out. The row starts at the earliest word start at most `lead` characters before the hit
// (the hit's own word start when that lies further back); when `around` holds no start of the
// hit's word, the row starts at the hit after an ellipsis. It ends at a word end, at most `trail`
// characters after the hit, or where `around` ends.
FindRowText MakeFindRowText(const QString& around, int hit, int hitLength, bool fromStart, int lead = 24,
                            int trail = 48);
