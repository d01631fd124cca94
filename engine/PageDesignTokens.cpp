/*
 * Turns header and footer texts with tokens into the text for one page, picks the pages a design
 * covers and formats Bates numbers. Two constant tables drive the tokens: MakeToken picks a
 * pattern by index, and ExpandTokens later recognises that pattern through ExpandPattern, which
 * hands dates to FormatDate. Apart from these tables nothing is kept between calls, so each result
 * depends on the arguments alone.
 */
#include "engine/PageDesignTokens.h"

#include <algorithm>

namespace pagedesign {

const QStringList& DateFormats()
{
    static const QStringList formats = {"m/d",        "m/d/yy",   "m/d/yyyy",   "mm/dd/yy", "mm/dd/yyyy", "d/m/yy",
                                        "d/m/yyyy",   "dd/mm/yy", "dd/mm/yyyy", "mm/yy",    "mm/yyyy",    "m.d.yy",
                                        "m.d.yyyy",   "mm.dd.yy", "mm.dd.yyyy", "mm.yy",    "d.m.yyyy",   "dd.mm.yy",
                                        "dd.mm.yyyy", "yy-mm-dd", "yyyy-mm-dd"};
    return formats;
}

// ExpandPattern and MakeToken address this table by position, so reordering the entries changes
// what a token or a saved index means.
const QStringList& PageNumberFormats()
{
    static const QStringList formats = {"1", "1 of n", "1/n", "Page 1", "Page 1 of n", "Bates Number"};
    return formats;
}

QString FormatDate(const QString& pattern, int year, int month, int day)
{
    QString out;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == 'y') {
            // Four or more letters print the whole year, fewer its last two digits. Adding 100
            // before the second remainder keeps them from going negative: year -1 gives 99.
            out += run >= 4 ? QString::number(year).rightJustified(4, '0')
                            : QString::number(((year % 100) + 100) % 100).rightJustified(2, '0');
        } else if (c == 'm') {
            out += run >= 2 ? QString::number(month).rightJustified(2, '0') : QString::number(month);
        } else if (c == 'd') {
            out += run >= 2 ? QString::number(day).rightJustified(2, '0') : QString::number(day);
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

namespace {

QString ExpandPattern(const QString& pattern, const TokenContext& cx, bool* known)
{
    *known = true;
    // Widened before the sum so that a large start page cannot overflow int. Page index 2 with
    // start page 10 prints 13.
    const QString page = QString::number(qint64(cx.pageIndex) + 1 + cx.startPage);
    const QString count = QString::number(cx.pageCount);
    const QStringList& pages = PageNumberFormats();
    if (pattern == pages[0])
        return page;
    if (pattern == pages[1])
        return page + " of " + count;
    if (pattern == pages[2])
        return page + "/" + count;
    if (pattern == pages[3])
        return "Page " + page;
    if (pattern == pages[4])
        return "Page " + page + " of " + count;
    // The Bates keyword matches neither a case above nor a date, so it counts as unknown and
    // ExpandTokens leaves its token in the text.
    if (DateFormats().contains(pattern))
        return FormatDate(pattern, cx.year, cx.month, cx.day);
    *known = false;
    return QString();
}

} // namespace

QString ExpandTokens(const QString& text, const TokenContext& context)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf("<<", i);
        if (open < 0)
            break;
        const int close = text.indexOf(">>", open + 2);
        if (close < 0)
            break;
        bool known = false;
        const QString value = ExpandPattern(text.mid(open + 2, close - open - 2), context, &known);
        if (known) {
            out += text.mid(i, open - i);
            out += value;
            // The scan goes on behind the closing brackets in the source text, so an inserted
            // value is not expanded again.
            i = close + 2;
        } else {
            // Not a token: keep the first '<' and look again from the next character, so that
            // "<<<1>>" still finds "<<1>>".
            out += text.mid(i, open + 1 - i);
            i = open + 1;
        }
    }
    out += text.mid(i);
    return out;
}

QString MakeToken(int index, bool isDate)
{
    const QStringList& table = isDate ? DateFormats() : PageNumberFormats();
    return "<<" + table[std::clamp(index, 0, int(table.size()) - 1)] + ">> ";
}

std::vector<int> PagesOfRange(int pageCount, int start, int end, int odd, int even)
{
    std::vector<int> pages;
    if (pageCount <= 0)
        return pages;
    const int first = start != -1 ? std::max(0, start) : 0;
    const int last = end != -1 ? std::min(end, pageCount - 1) : pageCount - 1;
    for (int i = first; i <= last; ++i) {
        const bool oddNumber = (i % 2) == 0; // page numbers count from 1
        // Equal flags, both zero included, filter nothing. With odd 1 and even 0, indexes 0, 2, 4
        // stay, which are pages 1, 3, 5.
        if (odd != even && (odd ? !oddNumber : oddNumber))
            continue;
        pages.push_back(i);
    }
    return pages;
}

QString BatesNumberText(int digits, qint64 start, qint64 place, const QString& prefix, const QString& suffix)
{
    qint64 number = 0;
    // The sum is checked before use, because signed overflow is undefined in C++.
    if (place < 0 || __builtin_add_overflow(start, place, &number))
        return QString();
    QString text = QString::number(number);
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QChar('0')));
    return prefix + text + suffix;
}

} // namespace pagedesign
