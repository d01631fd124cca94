#pragma once
// Scripts written without word spaces (Chinese and Japanese ideographs, kana, full-width
// punctuation): a line may end between any two of their characters, and a line end between two
// of them is no word gap. The usual line-start and line-end prohibitions hold: no line starts
// with closing punctuation, a comma or stop, a small kana or the prolonged sound mark, and none
// ends with an opening bracket.

namespace mupara {

// Whether `c` belongs to a script written without spaces between words (ideographs, kana, the
// ideographic space, CJK and full-width punctuation and forms).
bool IsCjk(char32_t c);
// Whether a line must not start with `c`: closing brackets and quotes, commas, stops, colons,
// question and exclamation marks, small kana, the prolonged sound mark and iteration marks.
bool NoLineStart(char32_t c);
// Whether a line must not end with `c`: opening brackets and quotes.
bool NoLineEnd(char32_t c);
// Whether a line read as ending with `before` and going on with `after` joins them without a
// word gap: both belong to a script written without spaces, or one does and the other is
// punctuation both kinds of text use (curly quotes, dashes, ellipses).
bool JoinsWithoutGap(char32_t before, char32_t after);
// Whether a line may end between `before` and `after`, which stand side by side with no gap: they
// join without a gap (a break beside a Latin word would read as one) and neither prohibition
// stands in the way.
bool CjkBreakBetween(char32_t before, char32_t after);

// Whether `c` is Hangul (syllables, jamo, compatibility jamo). Korean parts its words with spaces,
// yet some typesetters also break a line between two syllables of one word.
bool IsHangul(char32_t c);
// Whether a line end between `before` and `after`, where the page wrote no space, tells nothing
// of a word gap: Hangul stands on either side (and the two do not join as CJK text does). The
// page may have broken at a space it did not write, or inside a word; the line end stays one.
bool UntoldLineEnd(char32_t before, char32_t after);

} // namespace mupara
