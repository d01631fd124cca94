/*
 * Converts between page selections and texts such as "1-3,5,", with 1-based numbers in the text
 * and 0-based starts in the results. ReadItems splits a text at its commas for two readers:
 * ParsePageRanges takes whatever numbers it finds, while CheckPageRanges reads each item again
 * strictly and words an error for the first bad one. Typed text needs NormalizeTypedPageRanges
 * first, which supplies the closing comma ReadItems relies on.
 */
#include "pages/PageRanges.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <climits>

namespace {

// The C run-time's text-to-int reading: blanks, a sign, digits; saturates at the int limits.
long long ReadInt(const QString& text)
{
    // Reading ends at the first character that does not fit: "12abc" gives 12, while "abc" and
    // empty text give 0.
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || (text[i].unicode() >= 9 && text[i].unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return negative ? -value : value;
}

struct RawItem {
    QString text;
    long long first = 0; // 1-based
    long long last = 0;
};

// The items exactly as ParsePageRanges reads them, with their text kept for messages.
std::vector<RawItem> ReadItems(const QString& text)
{
    std::vector<RawItem> items;
    int from = 0;
    int comma = int(text.indexOf(QLatin1Char(',')));
    // An item counts only when a comma ends it: "1,3" yields just 1, "1,3," yields 1 and 3. A text
    // that starts with a comma yields nothing, because the loop needs a comma past index 0.
    while (comma > 0) {
        RawItem item;
        item.text = text.mid(from, comma - from);
        // A dash at index 0 is a sign, not a separator, so "-5" is the single number -5; "3-"
        // reads as first 3, last 0.
        const int dash = int(item.text.indexOf(QLatin1Char('-')));
        if (dash >= 1) {
            item.first = ReadInt(item.text.left(dash));
            item.last = ReadInt(item.text.mid(dash + 1));
        } else {
            item.first = item.last = ReadInt(item.text);
        }
        items.push_back(item);
        if (comma == int(text.size()) - 1)
            break;
        from = comma + 1;
        comma = int(text.indexOf(QLatin1Char(','), from));
    }
    return items;
}

// A whole item read strictly: a page number or two joined by one dash, blanks around each; digits of
// any script count with their values. False for anything else ("abc", "1-2-3", "2.9", a blank).
bool ReadStrictItem(const QString& item, long long* first, long long* last)
{
    long long values[2] = {0, 0};
    int numbers = 0;
    int i = 0;
    const int n = int(item.size());
    auto skipBlanks = [&] {
        while (i < n && item[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        const int start = i;
        long long value = 0;
        // Held at INT_MAX + 1, a long run of digits cannot overflow, and the value still lies
        // above any int page count, so CheckPageRanges refuses it as outside.
        for (; i < n && item[i].isDigit(); ++i)
            value = std::min<long long>(value * 10 + item[i].digitValue(), INT_MAX + 1LL);
        if (i == start)
            return false;
        values[numbers++] = value;
        skipBlanks();
        if (i == n)
            break;
        if (item[i] != QLatin1Char('-') || numbers == 2)
            return false;
        ++i;
    }
    *first = values[0];
    *last = numbers == 2 ? values[1] : values[0];
    return true;
}

int Clamp(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

} // namespace

QString BuildPageRangeText(const std::vector<int>& selection, int focus)
{
    QString text;
    if (selection.empty()) {
        // focus matters only for an empty selection; when it is negative too, the text stays
        // empty.
        if (focus >= 0)
            text = QString::number(focus + 1) + QLatin1Char(',');
        return text;
    }
    // For {4, 0, 2, 1, 1} the sorted unique pages are 0, 1, 2, 4; the run 0 to 2 becomes "1-3,"
    // and 4 becomes "5,".
    std::vector<int> sorted(selection);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (j == i)
            text += QString::number(sorted[i] + 1) + QLatin1Char(',');
        else
            text += QStringLiteral("%1-%2,").arg(sorted[i] + 1).arg(sorted[j] + 1);
        i = j + 1;
    }
    return text;
}

void ParsePageRanges(const QString& text, std::vector<int>* starts, std::vector<int>* counts)
{
    // Appends one entry to each list per item without clearing them. Nothing is checked: "5-3,"
    // gives start 4 and count -1.
    for (const RawItem& item : ReadItems(text)) {
        starts->push_back(Clamp(item.first - 1));
        counts->push_back(Clamp(item.last - item.first + 1));
    }
}

QString NormalizeTypedPageRanges(const QString& text)
{
    // "1-3,-" loses the dash, then the comma, and gets one comma back. Blank text becomes ",",
    // which ReadItems reads as no items.
    QString t = text.trimmed();
    auto trim = [&t](QChar c) {
        while (t.startsWith(c))
            t.remove(0, 1);
        while (t.endsWith(c))
            t.chop(1);
    };
    trim(QLatin1Char('-'));
    trim(QLatin1Char(','));
    return t + QLatin1Char(',');
}

bool CheckPageRanges(const QString& text, int pageCount, std::vector<PageSpan>* spans, QString* error)
{
    // Cleared first and filled only after every item has passed, so spans is empty on a false
    // return.
    spans->clear();
    const std::vector<RawItem> items = ReadItems(text);
    if (items.empty()) {
        *error = LoadLangString(IDS_RANGE_EMPTY);
        return false;
    }
    std::vector<PageSpan> found;
    for (RawItem item : items) {
        const QString shown = item.text.trimmed();
        if (!ReadStrictItem(item.text, &item.first, &item.last)) {
            *error = shown.isEmpty() ? LoadLangString(IDS_RANGE_EMPTY) : LoadLangString(IDS_RANGE_NOT_PAGES).arg(shown);
            return false;
        }
        if (item.first < 1 || item.first > pageCount || item.last < 1 || item.last > pageCount) {
            *error = LoadLangString(IDS_RANGE_OUTSIDE).arg(shown).arg(pageCount);
            return false;
        }
        if (item.last < item.first) {
            *error = LoadLangString(IDS_RANGE_REVERSED).arg(shown);
            return false;
        }
        found.push_back(PageSpan{int(item.first - 1), int(item.last - item.first + 1)});
    }
    std::sort(found.begin(), found.end(), [](const PageSpan& a, const PageSpan& b) { return a.start < b.start; });
    for (const PageSpan& s : found) {
        // The <= joins touching spans as well as overlapping ones: "4-6,1-3,5-8," sorts to starts
        // 0, 3 and 4 and ends as one span with start 0 and count 8. The max keeps the longer
        // extent when a span lies inside the one before.
        if (!spans->empty() && s.start <= spans->back().start + spans->back().count)
            spans->back().count = std::max(spans->back().count, s.start + s.count - spans->back().start);
        else
            spans->push_back(s);
    }
    return true;
}

std::vector<int> PagesOfSpans(const std::vector<PageSpan>& spans)
{
    // Spans {0, 3} and {4, 1} give 0, 1, 2, 4. Those from CheckPageRanges are sorted and disjoint,
    // so no page repeats.
    std::vector<int> pages;
    for (const PageSpan& s : spans)
        for (int i = 0; i < s.count; ++i)
            pages.push_back(s.start + i);
    return pages;
}
