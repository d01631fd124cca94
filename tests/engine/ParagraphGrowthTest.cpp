// Words typed at the end of a paragraph on real pages until it needs a line more than it had. The
// editor pushes nothing down, so the new line takes the room below the paragraph. Judged by
// pdftotext's words and blocks and by the analyser on the saved page:
// - the grown paragraph reads apart from what follows it: the same paragraphs and blocks as before,
//   and the new last line stands further from the next line below than the paragraph's own pitch
//   (a reader takes a line at the pitch for a continuation);
// - it overlaps no other paragraph, and its lines keep the pitch as read;
// - where the line would do otherwise, the keystroke is refused for want of room, the page as it
//   was; undo gives back every pixel.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/engine/EngineTestSupport.h"
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

using namespace etest;

namespace {

// A line of pdftotext's words: its words' bottom edge (page points from the top) and extent.
struct WordLine {
    double bottom = 0, height = 0, left = 1e9, right = -1e9;
};

// The first page's words grouped into lines by their bottom edge, top to bottom; a raised mark
// (a footnote's number, smaller than the words of its line) joins the line it overlaps.
std::vector<WordLine> WordLines(const std::vector<vtest::PdfWord>& words)
{
    std::vector<vtest::PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.yMax - a.yMin > b.yMax - b.yMin; });
    std::vector<WordLine> lines;
    for (const vtest::PdfWord& w : sorted) {
        const double h = w.yMax - w.yMin;
        WordLine* into = nullptr;
        for (WordLine& l : lines)
            if (w.xMin < l.right + 2 * l.height && w.xMax > l.left - 2 * l.height &&
                (std::fabs(w.yMax - l.bottom) < 0.3 * l.height ||
                 (h < 0.8 * l.height && w.yMax > l.bottom - l.height && w.yMax < l.bottom)))
                into = &l;
        if (!into) {
            lines.push_back({w.yMax, h, w.xMin, w.xMax});
            continue;
        }
        into->left = std::min(into->left, w.xMin);
        into->right = std::max(into->right, w.xMax);
        into->height = std::max(into->height, h);
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.bottom < b.bottom; });
    return lines;
}

// How a paragraph's box (page points, y up) sits among pdftotext's lines: its own lines' pitch, its
// last line and the nearest line below it that shares some of its width.
struct Placement {
    double pitch = 0, last = 0;
    std::optional<double> next;
};

Placement PlacementOf(const std::vector<WordLine>& lines, const PdfRectF& box, double pageHeight)
{
    const double top = pageHeight - box.top, bottom = pageHeight - box.bottom;
    std::vector<double> own;
    Placement p;
    for (const WordLine& l : lines) {
        const bool across = l.left < box.right - 1 && l.right > box.left + 1;
        if (!across)
            continue;
        const double mid = l.bottom - l.height / 2;
        if (mid > top && mid < bottom)
            own.push_back(l.bottom);
        else if (mid >= bottom && !p.next)
            p.next = l.bottom;
    }
    if (own.size() >= 2) {
        std::vector<double> steps;
        for (size_t i = 1; i < own.size(); ++i)
            steps.push_back(own[i] - own[i - 1]);
        std::sort(steps.begin(), steps.end());
        p.pitch = steps[steps.size() / 2];
    }
    p.last = own.empty() ? 0 : own.back();
    return p;
}

std::vector<vtest::PdfWord> FirstPageWords(const QString& pdf, bool layout)
{
    vtest::PdfWordsOptions o;
    o.lastPage = 1;
    o.layout = layout;
    return vtest::PdfWords(pdf, o);
}

// The paragraph's words of letters, shortest first: what is typed comes from the page's own glyphs.
QStringList WordsOf(const QString& text)
{
    QStringList words = text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return w.size() < 3; });
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    return words;
}

class ParagraphGrowthTest : public EngineTest {};

TEST_F(ParagraphGrowthTest, AParagraphThatGrowsALineStaysApartFromTheNextOrIsRefused)
{
    AllowMessages();
    int grown = 0, refused = 0;
    for (const char* name : {"columns-xetex.pdf", "columns-luatex.pdf", "columns-dvips.pdf", "columns-chromium.pdf",
                             "columns-weasyprint.pdf", "columns-wkhtmltopdf.pdf", "columns-abiword.pdf"}) {
        const QString src = vtest::RealCorpusFile(QStringLiteral("own-sources/") + QLatin1String(name)).path;
        SCOPED_TRACE(name);
        const QImage before = MutoolRender(src, 1, 72);
        const int blocksBefore = int(vtest::PdfBlocks(FirstPageWords(src, true)).size());
        const std::vector<WordLine> linesBefore = WordLines(FirstPageWords(src, false));
        auto a = OpenAnalysed(src);
        const PdfRectF media = a.page->GetMediaBox();
        const double height = media.top - media.bottom;
        const int paragraphs = a.analyser->GetParagraphCount();
        int fileGrown = 0, fileRefused = 0;
        for (int i = 0; i < paragraphs; ++i) {
            IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
            const QString text = p->GetText(0, -1);
            if (!p->GetEditability() || p->GetLineEnd(0) >= text.size() - 1)
                continue; // one line: it widens rather than grows
            SCOPED_TRACE(text.left(40).toStdString());
            const unsigned id = p->GetId();
            const PdfRectF was = ParagraphBox(p);
            const Placement read = PlacementOf(linesBefore, was, height);
            const float size = p->GetFontSizeAt(0);
            // Words at the end, one keystroke each, until the paragraph takes a line more.
            std::vector<Ptr<IPdfEngineParaUndo>> undos;
            bool grew = false;
            int refusal = kPdfParaRefusedNone;
            for (const QString& word : WordsOf(text)) {
                p = a.analyser->GetParagraphById(id);
                ASSERT_NE(p, nullptr);
                auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
                const std::u32string typed = (QLatin1Char(' ') + word).toStdU32String();
                if (p->InsertText(p->GetCharCount(), nullptr, 0, 0, typed, -1, -1, -1, undo.get()) == 0) {
                    refusal = p->GetRefusal();
                    break;
                }
                ASSERT_EQ(p->Commit(), 1);
                undos.push_back(std::move(undo));
                p = a.analyser->GetParagraphById(id);
                if (ParagraphBox(p).bottom < was.bottom - size / 2) {
                    grew = true;
                    break;
                }
            }
            if (!grew) {
                // Refused (or never filled its last line): the reason is the room, and the refused
                // keystroke left the paragraph as the last one that was taken.
                if (refusal != kPdfParaRefusedNone) {
                    EXPECT_EQ(refusal, kPdfParaRefusedNoRoom);
                    ++fileRefused;
                }
            } else {
                ++fileGrown;
                const QString now = a.analyser->GetParagraphById(id)->GetText(0, -1);
                const QString out = SaveChecked(a.doc.get(), QStringLiteral("grown-%1-%2.pdf").arg(name).arg(i));
                // The analyser and pdftotext split the page where they did.
                auto saved = OpenAnalysed(out);
                EXPECT_EQ(saved.analyser->GetParagraphCount(), paragraphs);
                EXPECT_EQ(int(vtest::PdfBlocks(FirstPageWords(out, true)).size()), blocksBefore);
                IPdfEngineParagraph* again = nullptr;
                for (int k = 0; k < saved.analyser->GetParagraphCount(); ++k)
                    if (saved.analyser->GetParagraph(k)->GetText(0, -1) == now)
                        again = saved.analyser->GetParagraph(k);
                ASSERT_NE(again, nullptr) << "the grown paragraph reads as one: " << now.toStdString();
                // No other paragraph's box reaches into the room the new line took (a footnote's
                // mark, read apart, may stand inside the lines that were there).
                const PdfRectF box = ParagraphBox(again);
                for (int k = 0; k < saved.analyser->GetParagraphCount(); ++k) {
                    IPdfEngineParagraph* q = saved.analyser->GetParagraph(k);
                    const PdfRectF o = ParagraphBox(q);
                    if (q != again) {
                        EXPECT_FALSE(o.left < box.right - 0.5f && o.right > box.left + 0.5f &&
                                     o.bottom < was.bottom - 0.5f && o.top > box.bottom + 0.5f)
                            << "overlaps " << q->GetText(0, 30).toStdString();
                    }
                }
                // As pdftotext places the lines: the pitch as read, and a line below, if any, further
                // away than the pitch.
                const Placement grownAt = PlacementOf(WordLines(FirstPageWords(out, false)), box, height);
                EXPECT_NEAR(grownAt.pitch, read.pitch, 0.3);
                EXPECT_NEAR(grownAt.last - read.last, read.pitch, 0.3) << "the new line is not one pitch down";
                if (grownAt.next) {
                    EXPECT_GT(*grownAt.next - grownAt.last, read.pitch + 0.25 * size)
                        << "the next line below reads as the paragraph's own";
                }
            }
            for (auto u = undos.rbegin(); u != undos.rend(); ++u)
                ASSERT_EQ((*u)->Undo(a.analyser.get()), 1);
        }
        EXPECT_EQ(MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("undone-%1").arg(name)), 1, 72), before)
            << "undo left pixels changed";
        std::cout << name << ": " << fileGrown << " paragraphs grew by a line, " << fileRefused
                  << " refused for want of room\n";
        grown += fileGrown;
        refused += fileRefused;
    }
    // Both outcomes occur on these pages: a paragraph at a column's foot grows, one above another
    // is refused.
    EXPECT_GE(grown, 3);
    EXPECT_GE(refused, 3);
}

} // namespace
