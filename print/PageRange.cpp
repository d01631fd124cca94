/*
 * Turns a typed page range into the 0-based page list of the print options, or just judges it.
 * CheckRangeSyntax tests the characters or, with page labels, resolves the references and rewrites
 * the text; CutPieces then splits it and ParsePiece reads the numbers. BuildPageListFromRange runs
 * the whole chain and falls back to all pages when a step fails. CheckPageRange uses the same
 * steps but stops at the first failure.
 */
#include "print/PageRange.h"

#include "docview/ViewHost.h"
#include "print/PrintOptions.h"

#include <climits>
#include <optional>

namespace {

// Limited to ASCII because PartValue subtracts '0' from the character; QChar::isDigit would also
// accept digits of other scripts, for which that gives wrong values.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString WholeDocument(int pageCount) { return QStringLiteral("1-%1").arg(pageCount); }

// A decimal number after leading white space, up to the first other character; 0 without digits.
// Nothing for a number that does not fit an int.
std::optional<int> PartValue(QStringView part)
{
    qsizetype i = 0;
    while (i < part.size() && part[i].isSpace())
        ++i;
    // The limit is tested after each digit, so the value never passes INT_MAX * 10 + 9, which a
    // long long holds.
    long long value = 0;
    for (; i < part.size() && IsAsciiDigit(part[i]); ++i) {
        value = value * 10 + (part[i].unicode() - '0');
        if (value > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

struct Piece {
    bool range = false;
    int a = 0; // the page, or the start of a range
    int b = 0;
};

// Nothing is returned just for a number too large for an int. A part without digits becomes 0,
// which InBounds then rejects.
std::optional<Piece> ParsePiece(const QString& piece)
{
    Piece p;
    const qsizetype dash = piece.indexOf(QLatin1Char('-'));
    p.range = dash >= 0;
    const auto a = PartValue(p.range ? QStringView(piece).left(dash) : QStringView(piece));
    if (!a)
        return std::nullopt;
    p.a = *a;
    if (p.range) {
        const auto b = PartValue(QStringView(piece).mid(dash + 1));
        if (!b)
            return std::nullopt;
        p.b = *b;
    }
    return p;
}

// The ends of a range are tested separately and not against each other, so "8-4" passes in a
// document of 8 pages.
bool InBounds(const Piece& p, int pageCount)
{
    const auto ok = [pageCount](int n) { return n >= 1 && n <= pageCount; };
    return p.range ? ok(p.a) && ok(p.b) : ok(p.a);
}

bool PieceValid(const QString& piece, int pageCount)
{
    const auto p = ParsePiece(piece);
    return p && InBounds(*p, pageCount);
}

// Cuts at every ','; a trailing ',' adds no empty piece.
QStringList CutPieces(const QString& text)
{
    // An empty piece between two commas is kept: "1,,3" gives "1", "" and "3". The last piece has
    // no comma after it and is added at the final character.
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(',')) {
            pieces << current;
            current.clear();
        } else {
            current += text[i];
            if (i == text.size() - 1)
                pieces << current;
        }
    }
    return pieces;
}

// A page reference: a label the host knows (page k + 1), else a number.
std::optional<int> ResolveReference(const QString& reference, IViewHost* host)
{
    // A label wins over a number: if the fifth page is labelled "3", the host returns index 4 and
    // "3" means page 5.
    const int index = host->FindPageLabel(reference);
    if (index >= 0)
        return index + 1;
    return PartValue(reference);
}

} // namespace

bool NormalizeLabelRange(QString* text, int pageCount, IViewHost* host)
{
    // The new text is collected here and stored after the last piece has resolved, so a false
    // result leaves *text as it was.
    QStringList rewritten;
    for (const QString& piece : CutPieces(*text)) {
        Piece p;
        const qsizetype dash = piece.indexOf(QLatin1Char('-'));
        p.range = dash >= 0;
        const auto a = ResolveReference(p.range ? piece.left(dash) : piece, host);
        if (!a)
            return false;
        p.a = *a;
        if (p.range) {
            const auto b = ResolveReference(piece.mid(dash + 1), host);
            if (!b)
                return false;
            p.b = *b;
        }
        if (!InBounds(p, pageCount))
            return false;
        rewritten << (p.range ? QStringLiteral("%1-%2").arg(p.a).arg(p.b) : QString::number(p.a));
    }
    *text = rewritten.join(QLatin1Char(','));
    return true;
}

bool CheckRangeSyntax(QString* text, int pageCount, IViewHost* host)
{
    const QString& t = *text;
    // A trailing ',' is let through, since CutPieces adds no piece for it.
    if (t.isEmpty() || t.front() == QLatin1Char('-') || t.front() == QLatin1Char(',') || t.back() == QLatin1Char('-'))
        return false;
    // Labels may hold letters and other signs, so the character test below does not apply to them;
    // resolving each reference and checking its bounds takes its place.
    if (host && host->HasPageLabels())
        return NormalizeLabelRange(text, pageCount, host);
    const auto digitOrSpace = [](QChar c) { return IsAsciiDigit(c) || c == QLatin1Char(' '); };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool separator = c == QLatin1Char(',') || c == QLatin1Char('-');
        if (!separator && !digitOrSpace(c))
            return false;
        // Both neighbours of an inner separator must be a digit or a space, which rejects "1,,3"
        // and "1,-3". The index tests keep t[i - 1] and t[i + 1] inside the text.
        if (separator && i > 0 && i < t.size() - 1 && (!digitOrSpace(t[i - 1]) || !digitOrSpace(t[i + 1])))
            return false;
    }
    return true;
}

bool SplitPageRange(const QString& text, int pageCount, QStringList* pieces, IViewHost* host)
{
    // Label references are rewritten in this copy, so the caller's text stays as typed.
    QString working = text;
    if (!CheckRangeSyntax(&working, pageCount, host)) {
        *pieces = QStringList{WholeDocument(pageCount)};
        return false;
    }
    *pieces = CutPieces(working);
    return true;
}

bool ValidateRangePieces(QStringList* pieces, int pageCount)
{
    for (const QString& piece : *pieces) {
        if (!PieceValid(piece, pageCount)) {
            *pieces = QStringList{WholeDocument(pageCount)};
            // The assignment has just replaced the list the loop walks, so the loop must not go
            // on.
            return false;
        }
    }
    return true;
}

void FillPageList(const QStringList& pieces, int pageCount, CPrintOptions* options)
{
    options->ClearPages();
    // Without pages the list stays empty, even for the fallback piece "1-0".
    if (pageCount <= 0)
        return;
    const auto inside = [pageCount](long long i) { return i >= 0 && i < pageCount; };
    for (const QString& text : pieces) {
        const auto p = ParsePiece(text);
        if (!p)
            continue;
        if (!p->range) {
            const long long index = static_cast<long long>(p->a) - 1;
            // The function also copes with pieces that were not validated: a page outside the
            // document becomes the first page, and a range with an end outside it becomes the
            // whole document.
            options->AddPage(inside(index) ? int(index) : 0);
            continue;
        }
        long long start = static_cast<long long>(p->a) - 1;
        long long end = static_cast<long long>(p->b) - 1;
        if (!inside(start) || !inside(end)) {
            start = 0;
            end = pageCount - 1;
        }
        // "8-4" gives start 7, end 3 and step -1, so 7, 6, 5, 4, 3 are added. The end is tested
        // after adding, which includes it in either direction and adds a one-page range once.
        const int step = end >= start ? 1 : -1;
        for (long long i = start;; i += step) {
            options->AddPage(int(i));
            if (i == end)
                break;
        }
    }
}

bool CheckPageRange(const QString& text, int pageCount, IViewHost* host)
{
    QStringList pieces;
    if (!SplitPageRange(text, pageCount, &pieces, host))
        return false;
    for (const QString& piece : pieces)
        if (!PieceValid(piece, pageCount))
            return false;
    return true;
}

void BuildPageListFromRange(const QString& text, int pageCount, CPrintOptions* options, IViewHost* host)
{
    QStringList pieces;
    // Both results can be ignored: on failure each call has already put the whole document into
    // `pieces`.
    SplitPageRange(text, pageCount, &pieces, host);
    ValidateRangePieces(&pieces, pageCount);
    FillPageList(pieces, pageCount, options);
}
