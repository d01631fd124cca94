#include "tests/common/PdfWords.h"

#include "tests/common/TestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace vtest {

namespace {

// A number as the tools write it (plain ASCII, no locale): a sweep reads hundreds of thousands of
// them, and QString's own conversion took a third of a join sweep's time. 0 where none is read.
double Number(QStringView text)
{
    char ascii[64];
    const size_t n = std::min<size_t>(size_t(text.size()), sizeof ascii);
    for (size_t i = 0; i < n; ++i)
        ascii[i] = char(text[qsizetype(i)].unicode());
    double value = 0;
    std::from_chars(ascii, ascii + n, value);
    return value;
}

// The numbers of a space-separated list (a quad's eight).
std::vector<double> Numbers(QStringView text)
{
    std::vector<double> numbers;
    for (const QStringView part : text.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
        numbers.push_back(Number(part));
    return numbers;
}

} // namespace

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
            w.xMin = Number(a.value(QLatin1String("xMin")));
            w.yMin = Number(a.value(QLatin1String("yMin")));
            w.xMax = Number(a.value(QLatin1String("xMax")));
            w.yMax = Number(a.value(QLatin1String("yMax")));
            w.page = page;
            w.block = block;
            w.line = line;
            w.text = xml.readElementText();
            words.push_back(std::move(w));
        }
    }
    return words;
}

std::vector<PdfGlyph> PdfGlyphs(const QString& pdf, int page)
{
    const ProcessResult r =
        RunTool(QStringLiteral("mutool"),
                {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                 QStringLiteral("-o"), QStringLiteral("-"), pdf, QString::number(page)});
    std::vector<PdfGlyph> glyphs;
    if (r.exitCode != 0)
        return glyphs;
    // Each line's baseline: the origin height most of its glyphs share, counted by their size (a
    // word set apart by a wide gap is a line of its own there: its mark does not outweigh it).
    size_t lineStart = 0;
    auto closeLine = [&] {
        std::map<long long, double> heights;
        for (size_t i = lineStart; i < glyphs.size(); ++i)
            heights[std::llround(glyphs[i].y * 100)] += glyphs[i].size;
        const auto base = std::max_element(heights.begin(), heights.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        for (size_t i = lineStart; i < glyphs.size(); ++i)
            glyphs[i].raise = base->first / 100.0 - glyphs[i].y;
        lineStart = glyphs.size();
    };
    QString font;
    double size = 0;
    int lines = 0;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("line")) {
            ++lines;
            if (lineStart < glyphs.size())
                closeLine();
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("font")) {
            font = a.value(QLatin1String("name")).toString();
            size = Number(a.value(QLatin1String("size")));
        } else if (xml.name() == QLatin1String("char")) {
            PdfGlyph g;
            g.text = a.value(QLatin1String("c")).toString();
            g.font = font;
            g.size = size;
            g.x = Number(a.value(QLatin1String("x")));
            g.y = Number(a.value(QLatin1String("y")));
            // The quad's lower corners lie on the advance's two ends, moved off the baseline
            // together: the end is the origin moved by their difference.
            const std::vector<double> quad = Numbers(a.value(QLatin1String("quad")));
            g.endX = quad.size() == 8 ? g.x + quad[6] - quad[4] : g.x;
            g.endY = quad.size() == 8 ? g.y + quad[7] - quad[5] : g.y;
            g.line = lines;
            glyphs.push_back(std::move(g));
        }
    }
    return glyphs;
}

namespace {

std::string Describe(const PdfGlyph& g)
{
    return "\"" + g.text.toStdString() + "\" (" + g.font.toStdString() + ", " + std::to_string(g.size) +
           " pt, raised " + std::to_string(g.raise) + ")";
}

// A glyph the comparison holds, with whether it is set right after the one before on its line.
struct Ink {
    const PdfGlyph* g;
    bool joined;
};

std::vector<Ink> InkOf(const std::vector<PdfGlyph>& all)
{
    static const QString kHyphens = QStringLiteral("-\x2010\xad");
    std::vector<Ink> out;
    bool gap = true;
    for (const PdfGlyph& g : all) {
        if (g.text.trimmed().isEmpty() || (g.text.size() == 1 && kHyphens.contains(g.text[0]))) {
            gap = true;
            continue;
        }
        const bool sameLine = !out.empty() && std::fabs(out.back().g->y + out.back().g->raise - g.y - g.raise) < 0.05;
        out.push_back({&g, !gap && sameLine});
        gap = false;
    }
    return out;
}

} // namespace

namespace {

// The pairs of neighbours on a line drawn over each other, by their two characters, with a count.
std::map<std::pair<QString, QString>, int> Overlaps(const std::vector<PdfGlyph>& glyphs)
{
    std::map<std::pair<QString, QString>, int> out;
    const PdfGlyph* prev = nullptr;
    for (const PdfGlyph& g : glyphs) {
        if (g.text.trimmed().isEmpty())
            continue;
        if (prev && prev->line == g.line) {
            // Along the line's direction, from the glyph before's origin.
            const double dx = prev->endX - prev->x, dy = prev->endY - prev->y;
            const double length = std::hypot(dx, dy);
            const double along = length > 0 ? ((g.x - prev->x) * dx + (g.y - prev->y) * dy) / length : 0;
            // Full-width punctuation draws its ink in half its em: it may be set half an em closer.
            auto halfInked = [](const QString& t) {
                static const QRegularExpression punctuation(
                    QStringLiteral("^[\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF0F}\\x{FF1A}-\\x{FF20}\\x{FF3B}-"
                                   "\\x{FF40}\\x{FF5B}-\\x{FF65}\\x{2018}-\\x{201F}\\x{30FB}]$"));
                return punctuation.match(t).hasMatch();
            };
            const double share = halfInked(prev->text) || halfInked(g.text) ? 0.55 : 0.15;
            if (length > 0 && along < length - share * prev->size)
                ++out[{prev->text, g.text}];
        }
        prev = &g;
    }
    return out;
}

} // namespace

std::string NewOverlapFault(const std::vector<PdfGlyph>& before, const std::vector<PdfGlyph>& after)
{
    const auto was = Overlaps(before);
    for (const auto& [pair, count] : Overlaps(after)) {
        const auto it = was.find(pair);
        if (it == was.end() || it->second < count)
            return "\"" + pair.second.toStdString() + "\" is drawn over \"" + pair.first.toStdString() + "\"";
    }
    return {};
}

std::string GlyphsKeptFault(const std::vector<PdfGlyph>& before, const std::vector<PdfGlyph>& after,
                            const QString& added, int removed, std::vector<PdfGlyph>* addedGlyphs, bool spacing)
{
    const std::vector<Ink> a = InkOf(before), b = InkOf(after);
    QString addedInk = added;
    addedInk.remove(QRegularExpression(QStringLiteral("\\s")));
    size_t i = 0, j = 0;
    bool edited = false;
    // Where the one edit is: the first glyph that differs (or the end).
    while (i < a.size() || j < b.size()) {
        const bool same = i < a.size() && j < b.size() && a[i].g->text == b[j].g->text;
        if (!same && !edited) {
            edited = true;
            // (Their text is not compared: a font without a map to Unicode reads it otherwise.)
            for (int k = 0; k < addedInk.size(); ++k, ++j) {
                if (j >= b.size())
                    return "the added \"" + addedInk.toStdString() + "\" is not on the page";
                if (addedGlyphs)
                    addedGlyphs->push_back(*b[j].g);
            }
            i += size_t(removed);
            continue;
        }
        if (!same)
            return "glyph " + std::to_string(i) + " " + (i < a.size() ? Describe(*a[i].g) : std::string("(none)")) +
                   " reads " + (j < b.size() ? Describe(*b[j].g) : std::string("(none)")) + " after the edit";
        const PdfGlyph &x = *a[i].g, &y = *b[j].g;
        // A height is compared where the glyph stands within its line's height (a mark): text the
        // extraction puts on one line with text far above or below it (a chart's labels) has no
        // height there to keep.
        const bool onItsLine = std::fabs(x.raise) <= x.size && std::fabs(y.raise) <= y.size;
        if (x.font != y.font || std::fabs(x.size - y.size) > 0.01 || (onItsLine && std::fabs(x.raise - y.raise) > 0.02))
            return "glyph " + std::to_string(i) + " was " + Describe(x) + ", is " + Describe(y);
        if (spacing && i > 0 && j > 0 && a[i].joined && b[j].joined && a[i - 1].g->text == b[j - 1].g->text &&
            std::fabs((x.x - a[i - 1].g->x) - (y.x - b[j - 1].g->x)) > 0.02)
            return "glyph " + std::to_string(i) + " " + Describe(x) + " stands " + std::to_string(y.x - b[j - 1].g->x) +
                   " after the one before, not " + std::to_string(x.x - a[i - 1].g->x);
        ++i, ++j;
    }
    if (!edited && (!addedInk.isEmpty() || removed > 0))
        return "the page does not show the edit";
    return {};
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
            // Measured by the taller of the two boxes: a line whose raised marks come first (their
            // boxes end higher) still takes its words.
            const PdfWord& ref = lines.back().front();
            if (std::fabs(middle - (ref.yMin + ref.yMax) / 2) < 0.4 * std::max(ref.yMax - ref.yMin, w.yMax - w.yMin)) {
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

QStringList GlyphWarnings(const QString& pdf, int page)
{
    const ProcessResult r = RunTool(QStringLiteral("mutool"),
                                    {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                     QStringLiteral("36"), QStringLiteral("-F"), QStringLiteral("pgm"),
                                     QStringLiteral("-o"), QStringLiteral("/dev/null"), pdf, QString::number(page)});
    QStringList out;
    for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QLatin1String("glyph"), Qt::CaseInsensitive) && !out.contains(line))
            out << line;
    if (r.exitCode != 0)
        out << QStringLiteral("mutool draw failed: ") + r.err.trimmed();
    return out;
}

std::vector<PdfGlyph> InklessGlyphs(const QString& pdf, int page, const std::vector<PdfGlyph>& glyphs)
{
    constexpr double kScale = 2; // 144 dpi
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    RunTool(QStringLiteral("mutool"),
            {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(72 * kScale),
             QStringLiteral("-o"), png, pdf, QString::number(page)});
    const QImage picture(png);
    std::vector<PdfGlyph> out;
    for (const PdfGlyph& g : glyphs) {
        if (g.text.trimmed().isEmpty())
            continue;
        const QRect box(int(g.x * kScale), int((g.y - 0.8 * g.size) * kScale), int(0.9 * g.size * kScale),
                        int(0.9 * g.size * kScale));
        int ink = 0;
        for (int y = std::max(0, box.top()); y <= std::min(picture.height() - 1, box.bottom()); ++y)
            for (int x = std::max(0, box.left()); x <= std::min(picture.width() - 1, box.right()); ++x)
                ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        if (ink < 4)
            out.push_back(g);
    }
    return out;
}

} // namespace vtest
