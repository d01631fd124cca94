#include "tests/common/PdfWords.h"

#include "tests/common/TestSupport.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace vtest {

std::vector<PdfWord> PdfWords(const QString& pdf, const PdfWordsOptions& options)
{
    QStringList args{options.layout ? QStringLiteral("-bbox-layout") : QStringLiteral("-bbox")};
    if (options.firstPage > 0)
        args << QStringLiteral("-f") << QString::number(options.firstPage);
    if (options.lastPage > 0)
        args << QStringLiteral("-l") << QString::number(options.lastPage);
    if (options.cropBox)
        args << QStringLiteral("-cropbox");
    args << pdf << QStringLiteral("-");
    const ProcessResult r = RunTool(QStringLiteral("pdftotext"), args);
    std::vector<PdfWord> words;
    if (r.exitCode != 0)
        return words;
    int page = options.firstPage > 0 ? options.firstPage - 1 : 0;
    int block = -1, line = -1;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("block")) {
            ++block;
        } else if (xml.name() == QLatin1String("line")) {
            ++line;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.page = page;
            w.block = block;
            w.line = line;
            w.text = xml.readElementText();
            words.push_back(std::move(w));
        }
    }
    return words;
}

std::optional<PdfWord> FindPdfWord(const std::vector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    return std::nullopt;
}

QStringList PdfBlocks(const std::vector<PdfWord>& words)
{
    QStringList blocks;
    int last = -1;
    for (const PdfWord& w : words) {
        if (w.block < 0)
            continue;
        if (w.block != last) {
            blocks << w.text;
            last = w.block;
        } else {
            blocks.last() += QLatin1Char(' ') + w.text;
        }
    }
    return blocks;
}

std::vector<std::vector<PdfWord>> PdfLines(std::vector<PdfWord> words)
{
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMax < b.yMax; });
    std::vector<std::vector<PdfWord>> lines;
    for (const PdfWord& w : words) {
        const double middle = (w.yMin + w.yMax) / 2;
        if (!lines.empty()) {
            const PdfWord& ref = lines.back().front();
            if (std::fabs(middle - (ref.yMin + ref.yMax) / 2) < 0.4 * (ref.yMax - ref.yMin)) {
                lines.back().push_back(w);
                continue;
            }
        }
        lines.push_back({w});
    }
    for (std::vector<PdfWord>& line : lines)
        std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return lines;
}

namespace {

// Whether two words stand on one baseline, as far as their boxes tell (a box reaches from the
// font's ascent to its descent): they end at one bottom (one face, or faces of one descent), or
// one reaches both higher and lower than the other with room to spare (a face of a taller ascent
// and a deeper descent on the same baseline, as a letter typed from a face added to the page). A
// raised or lowered word (a footnote mark, the raised letter of a logo) is a smaller box moved up
// or down: it does neither.
bool OnOneBaseline(const PdfWord& a, const PdfWord& b)
{
    constexpr double kSame = 0.5;
    if (std::fabs(a.yMax - b.yMax) < kSame)
        return true;
    const auto spans = [](const PdfWord& outer, const PdfWord& inner) {
        return outer.yMin < inner.yMin - kSame && outer.yMax > inner.yMax + kSame;
    };
    return spans(a, b) || spans(b, a);
}

} // namespace

std::vector<double> PdfWordGaps(const std::vector<PdfWord>& line, bool skipFirst)
{
    std::vector<double> gaps;
    for (size_t i = skipFirst ? 1 : 0; i + 1 < line.size(); ++i)
        if (OnOneBaseline(line[i], line[i + 1]))
            gaps.push_back(line[i + 1].xMin - line[i].xMax);
    return gaps;
}

std::string JustifiedLineFault(const std::vector<PdfWord>& line, const std::vector<PdfWord>& next, double right,
                               double gapMin, double gapMax, bool skipFirst)
{
    constexpr double kEdge = 0.5, kGap = 0.35;
    const std::vector<double> gaps = PdfWordGaps(line, skipFirst);
    if (line.empty() || gaps.empty())
        return {};
    const std::string text =
        "the line \"" + line.front().text.toStdString() + " .. " + line.back().text.toStdString() + "\"";
    // Where the line would end with every gap at the narrowest and the next word after it.
    double words = 0;
    for (const PdfWord& w : line)
        words += w.xMax - w.xMin;
    bool must = true;
    if (!next.empty()) {
        const PdfWord& first = next.front();
        const double tight = line.front().xMin + words + gapMin * double(gaps.size() + 1) + (first.xMax - first.xMin);
        const QString last = first.text.right(1);
        const bool dangling = next.size() > 1 && (last == QLatin1String("-") || last == QString(QChar(0x2010)));
        must = tight > right + kEdge || dangling;
    }
    const double narrowest = *std::min_element(gaps.begin(), gaps.end());
    const double widest = *std::max_element(gaps.begin(), gaps.end());
    // A loose line's gaps stop at an em, or at the original's own widest gap where that is wider
    // (beyond, a reader takes its words for pieces apart): such a line may end short. A word box is from one to
    // about 1.6 em high, so 0.6 of it is at most an em.
    constexpr double kEmOfHeight = 0.6;
    const double em = kEmOfHeight * (line.front().yMax - line.front().yMin);
    const bool loosest = narrowest > std::max(gapMax, em) - kGap;
    if (std::fabs(line.back().xMax - right) > kEdge && !(loosest && line.back().xMax < right))
        return text + " ends at " + std::to_string(line.back().xMax) + ", the justified edge is at " +
               std::to_string(right) + " (word gaps " + std::to_string(narrowest) + ".." + std::to_string(widest) +
               ", the paragraph's full lines show " + std::to_string(gapMin) + ".." + std::to_string(gapMax) + ")";
    double mean = 0;
    for (const double g : gaps)
        mean += g;
    mean /= double(gaps.size());
    if (narrowest < gapMin - kGap || widest > (must ? std::max(gapMax, mean) : gapMax) + kGap)
        return text + " has word gaps " + std::to_string(narrowest) + ".." + std::to_string(widest) +
               " where the paragraph's full lines show " + std::to_string(gapMin) + ".." + std::to_string(gapMax) +
               (must ? " (its next word does not fit)" : " (its next word fits)");
    return {};
}

} // namespace vtest
