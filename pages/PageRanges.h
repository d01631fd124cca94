#pragma once
// Page sets as short texts of 1-based page numbers ("1-3,5,"): the text of a thumbnail
// selection, the parser every page command uses, and the check that refuses a text naming pages
// the document does not have before anything changes.

#include <QString>

#include <vector>

// The selection as range text: the indices sorted without duplicates, runs of consecutive indices
// as "a-b," and single ones as "n,". With no selection the focused index alone ("n,"), with no
// focus (-1) the empty text.
QString BuildPageRangeText(const std::vector<int>& selection, int focus);

// Appends the items of a range text as 0-based starts and page counts, in text order. Every item
// ends with a comma; text after the last comma is ignored and a text starting with a comma yields
// nothing. Numbers read as the C run-time reads them: leading blanks and a sign, digits up to the
// first other character, 0 without digits, the int limits on overflow. Nothing is checked here.
void ParsePageRanges(const QString& text, std::vector<int>* starts, std::vector<int>* counts);

// A typed text made ready for the parser: dashes, then commas, trimmed at both ends and one comma
// appended.
QString NormalizeTypedPageRanges(const QString& text);

struct PageSpan {
    int start = 0; // 0-based
    int count = 0;
    bool operator==(const PageSpan&) const = default;
};

// Checks a range text against a document of pageCount pages: every item must be a page number
// or a range "a-b" (blanks around the numbers allowed, digits of any script read by their
// values; anything the parser would read only in part is refused), must lie inside
// 1..pageCount and must not end before it starts, and the text must name at least one page.
// On success the spans come back sorted and merged (overlapping or touching items joined); on a
// refusal `error` says which item is wrong and the spans are left empty.
bool CheckPageRanges(const QString& text, int pageCount, std::vector<PageSpan>* spans, QString* error);

// The pages of sorted spans, ascending.
std::vector<int> PagesOfSpans(const std::vector<PageSpan>& spans);
