// Edits and their undo on every page of the real-world corpus (tests/fixtures/real: files made by
// TeX, word processors, Ghostscript, form designers and scanners, none of them here): a page the
// engine agrees to edit must come back exactly after every undo, and an edit may change only what
// it edits. Pages are drawn in process at 72 dpi while editing; at the end of each file the saved
// copy is judged by qpdf, mutool and pdftotext against the original.

#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfRender.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

using namespace etest;

namespace {

QStringList Words(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

PdfRectF BoxOf(const PdfPointF c[4])
{
    PdfRectF r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (int i = 0; i < 4; ++i) {
        r.left = std::min(r.left, c[i].x);
        r.right = std::max(r.right, c[i].x);
        r.bottom = std::min(r.bottom, c[i].y);
        r.top = std::max(r.top, c[i].y);
    }
    return r;
}

class ContentRoundTrip : public EngineTest, public ::testing::WithParamInterface<std::string> {
protected:
    struct Page {
        Ptr<IPdfEnginePage> page;
        Ptr<IPdfEngineMatrix> matrix{PDSDK_NewMatrix()};
        QRect all;
    };
    static Page At(IPdfEngineDocument* doc, int index)
    {
        Page p;
        p.page.reset(doc->GetPage(index));
        const int w = int(std::lround(p.page->GetWidth())), h = int(std::lround(p.page->GetHeight()));
        p.page->GetDisplayMatrix(p.matrix.get(), 0, 0, w, h, 0);
        p.all = QRect(0, 0, w, h);
        return p;
    }
    static QImage Draw(const Page& p) { return PdfRenderPageToImage(p.page.get(), p.matrix.get(), p.all); }
    // What the harnesses compare an edited page with: its picture, how pdftotext reads it (words
    // in reading and in content order, and the words' boxes as -bbox-layout gives them) and its
    // glyphs as mutool extracts them (face, size and height above the line of each).
    struct PageAsRead {
        QImage picture;
        QStringList words, wordsInOrder;
        std::vector<vtest::PdfWord> boxes;
        std::vector<vtest::PdfGlyph> glyphs;
        vtest::PdfWordsOptions options; // the page alone, its crop box, -bbox-layout
    };
    PageAsRead ReadAsIs(const QString& file, const Page& p, int index);
    // The words of this file's page text `text` (see JoinedWords).
    QStringList PageWords(const QString& text) const;
    // Device pixels of a page rectangle.
    static QRect Device(const Page& p, const PdfRectF& r, int margin)
    {
        const PdfPointF c[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
        QRect out;
        for (const PdfPointF& q : c) {
            float x = q.x, y = q.y;
            p.matrix->TransformPoint(&x, &y);
            // Objects of unbounded extent (a clip-free fill, a huge path) stay in int range.
            x = std::clamp(x, -1.0e6f, 1.0e6f);
            y = std::clamp(y, -1.0e6f, 1.0e6f);
            out |= QRect(int(std::floor(x)), int(std::floor(y)), 1, 1);
        }
        return out.adjusted(-margin, -margin, margin, margin);
    }
    static int Changed(const QImage& a, const QImage& b) { return DiffOutside(a, b, {}); }
    // Where two word lists first part, for a readable failure.
    static std::string FirstDifference(const QStringList& got, const QStringList& want)
    {
        int i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            ++i;
        return ("got \"" + got.mid(std::max(0, i - 3), 8).join(QLatin1Char(' ')) + "\", want \"" +
                want.mid(std::max(0, i - 3), 8).join(QLatin1Char(' ')) + "\"")
            .toStdString();
    }
    static int DiffOutside(const QImage& a, const QImage& b, const std::vector<QRect>& allowed, QPoint* first = nullptr)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = SamePixelRow(a, y, b, y) ? a.width() : 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                bool inside = false;
                for (const QRect& r : allowed)
                    inside |= r.contains(x, y);
                if (!inside && n++ == 0 && first)
                    *first = QPoint(x, y);
            }
        return n;
    }
    // Pixels of `moved` that differ from `original` moved `dy` device pixels up, outside `allowed`.
    // A glyph whose position lies on a rounding edge of the renderer's sub-pixel placement may land
    // a fraction of a pixel apart after the move (a change in the last bit of a float), which
    // shades its edges differently; a changed colour or a new line break changes pixels by far more
    // than half their range, so only such differences count.
    static int DiffShifted(const QImage& original, const QImage& moved, int dy, const std::vector<QRect>& allowed)
    {
        if (original.size() != moved.size())
            return -1;
        auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) < 0x80 && std::abs(qGreen(a) - qGreen(b)) < 0x80 &&
                   std::abs(qBlue(a) - qBlue(b)) < 0x80;
        };
        int n = 0;
        for (int y = dy; y < original.height(); ++y)
            for (int x = SamePixelRow(original, y, moved, y - dy) ? original.width() : 0; x < original.width(); ++x) {
                if (near(original.pixel(x, y), moved.pixel(x, y - dy)))
                    continue;
                bool inside = false;
                for (const QRect& r : allowed)
                    inside |= r.contains(x, y) || r.contains(x, y - dy);
                n += inside ? 0 : 1;
            }
        return n;
    }
    // A page's text in pdftotext's reading order, or with `contentOrder` in the order the content
    // draws it (pdftotext -raw).
    QString PageText(const QString& pdf, int page, bool contentOrder = false)
    {
        QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
        if (contentOrder)
            args << QStringLiteral("-raw");
        const auto r = vtest::RunTool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }
    QImage MutoolPage(const QString& pdf, int page, int dpi) { return MutoolRender(pdf, page, dpi); }
    // The saved copy draws and reads as the original, page by page, and passes qpdf's check.
    void ExpectSameAsOriginal(IPdfEngineDocument* doc, const QString& original, const QString& name)
    {
        const QString copy = Path(name);
        if (!Save(doc, copy)) {
            // Some cuts hold object streams that name objects they lack; the writer refuses
            // those whether edited or not, and that is no fault of the edits.
            DocPtr fresh = Open(original);
            ASSERT_TRUE(fresh);
            ASSERT_EQ(Save(fresh.get(), Path(QStringLiteral("unedited.pdf"))), 0) << "only the edited copy failed";
            std::cout << "not saved (the unedited file is refused too): " << original.toStdString() << "\n";
            return;
        }
        const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy});
        EXPECT_NE(check.exitCode, 2) << check.out.toStdString() << check.err.toStdString();
        EXPECT_EQ(vtest::RunTool(QStringLiteral("pdftotext"), {copy, QStringLiteral("-")}).out,
                  vtest::RunTool(QStringLiteral("pdftotext"), {original, QStringLiteral("-")}).out);
        for (int i = 1; i <= doc->GetPageCount(); ++i)
            EXPECT_EQ(Changed(MutoolPage(copy, i, 72), MutoolPage(original, i, 72)), 0) << "page " << i;
    }
};

// Enter and leave every paragraph, Select All + Up + Undo, delete and undo one object and one
// paragraph: each undo gives the page back pixel for pixel, and the saved file equals the original.
TEST_P(ContentRoundTrip, EditsAndUndoKeepEveryPage)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QString::fromStdString(GetParam())).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc) << file.toStdString();
    for (int index = 0; index < doc->GetPageCount(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        Page p = At(doc.get(), index);
        const QImage original = Draw(p);
        ASSERT_FALSE(original.isNull());
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!analyser->Analyse(p.page.get()))
            continue; // a page the engine does not read is not edited either

        // Entering and leaving (a commit with nothing changed) writes nothing.
        std::vector<unsigned> editable;
        std::vector<QRect> unmoved;
        for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* para = analyser->GetParagraph(i);
            PdfPointF c[4];
            para->GetBounds(c);
            if (para->GetEditability()) {
                editable.push_back(para->GetId());
                EXPECT_EQ(para->Commit(), 1);
            } else {
                // Glyphs of big operators reach beyond the line box.
                const PdfRectF box = BoxOf(c);
                unmoved.push_back(Device(p, box, 2 + int(box.Height() / 2)));
            }
        }
        EXPECT_EQ(Changed(Draw(p), original), 0) << "entering and leaving changed the page";

        // Select All + Up + Undo. Whatever moved draws as before one point higher, in its own
        // colours and lines; what could not move stays.
        std::vector<IPdfEnginePageObject*> objects;
        for (int i = 0; i < p.page->GetObjectCount(); ++i) {
            IPdfEnginePageObject* o = p.page->GetObject(i);
            const PdfRectF b = o->GetBounds();
            // A path or image moves inside the clip it was drawn in, so only text is judged
            // pixel for pixel after the move.
            if (!o->IsExcluded() && (o->AsImage() || o->AsPath()))
                objects.push_back(o);
            if (o->GetType() != kPdfObjectText)
                unmoved.push_back(Device(p, b, 2));
        }
        {
            Ptr<IPdfEngineContentState> before(p.page->CaptureContent());
            ASSERT_TRUE(before);
            for (IPdfEnginePageObject* o : objects)
                o->Translate(0, 1);
            analyser->TranslateParagraphs(editable.data(), int(editable.size()), 0, 1);
            ASSERT_EQ(p.page->Regenerate(), 1);
            const QImage moved = Draw(p);
            float x0 = 0, y0 = 0, x1 = 0, y1 = 1;
            p.matrix->TransformPoint(&x0, &y0);
            p.matrix->TransformPoint(&x1, &y1);
            if (std::fabs(x1 - x0) < 0.01f && std::fabs(y0 - y1 - 1) < 0.01f) { // upright page, 1 pt = 1 px
                EXPECT_EQ(DiffShifted(original, moved, 1, unmoved), 0) << "moving changed how things draw";
            }
            ASSERT_EQ(p.page->RestoreContent(before.get()), 1);
            EXPECT_EQ(Changed(Draw(p), original), 0) << "Select All, Up, Undo changed the page";
            ASSERT_EQ(analyser->Analyse(p.page.get()), 1);
        }

        // Delete one object and undo it: back in its place in the drawing order.
        if (!objects.empty()) {
            const int count = p.page->GetObjectCount();
            IPdfEnginePageObject* victim = p.page->GetObject(p.page->GetObjectIndex(objects.front()));
            const int at = p.page->GetObjectIndex(victim);
            Ptr<IPdfEnginePageObject> copy(victim->Clone());
            ASSERT_EQ(p.page->RemoveObject(victim), 1);
            ASSERT_EQ(p.page->Regenerate(), 1);
            EXPECT_EQ(p.page->GetObjectCount(), count - 1);
            IPdfEnginePageObject* back = p.page->InsertObject(at, copy.get());
            ASSERT_TRUE(back);
            ASSERT_EQ(p.page->Regenerate(), 1);
            EXPECT_EQ(p.page->GetObjectIndex(back), at);
            EXPECT_EQ(Changed(Draw(p), original), 0) << "deleting an object and undoing it changed the page";
        }

        // Delete the first editable paragraph and undo it: no text object without glyphs is left,
        // and the page comes back with the text under what covered it.
        if (!editable.empty()) {
            ASSERT_EQ(analyser->Analyse(p.page.get()), 1);
            Ptr<IPdfEngineContentState> before(p.page->CaptureContent());
            auto emptyTexts = [&] {
                int n = 0;
                for (int i = 0; i < p.page->GetObjectCount(); ++i) {
                    const PdfRectF b = p.page->GetObject(i)->GetBounds();
                    n += p.page->GetObject(i)->GetType() == kPdfObjectText &&
                         !(std::isfinite(b.left) && std::isfinite(b.top) && b.right >= b.left && b.top >= b.bottom &&
                           b.Width() < 1e5f && b.Height() < 1e5f);
                }
                return n;
            };
            const int count = p.page->GetObjectCount(), empty = emptyTexts();
            ASSERT_EQ(analyser->RemoveParagraphs(editable.data(), 1), 1);
            EXPECT_LE(p.page->GetObjectCount(), count);
            EXPECT_EQ(emptyTexts(), empty) << "a text object without glyphs was left";
            ASSERT_EQ(p.page->RestoreContent(before.get()), 1);
            EXPECT_EQ(Changed(Draw(p), original), 0) << "deleting a paragraph and undoing it changed the page";
        }
    }
    ExpectSameAsOriginal(doc.get(), file, QStringLiteral("undone.pdf"));
}

// Files whose first editable paragraph typing still damages (the page then reads otherwise): the
// damage is printed, not failed, until the engine keeps or refuses it.
const QStringList kFirstParagraphTypingDamagesList = {};

// Typing a word into the first editable paragraph of each page changes only that paragraph's
// box, reads with every word and space, and its undo gives the page back.
TEST_P(ContentRoundTrip, TypingAndUndoInTheFirstParagraph)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QString::fromStdString(GetParam())).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc) << file.toStdString();
    const QString typed = QStringLiteral("Zqxj");
    const bool damageExpected = kFirstParagraphTypingDamagesList.contains(QString::fromStdString(GetParam()));
    bool damaged = false;
    for (int index = 0; index < doc->GetPageCount(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        Page p = At(doc.get(), index);
        const QImage original = Draw(p);
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!analyser->Analyse(p.page.get()))
            continue;
        IPdfEngineParagraph* para = nullptr;
        for (int i = 0; i < analyser->GetParagraphCount() && !para; ++i)
            if (analyser->GetParagraph(i)->GetEditability() && analyser->GetParagraph(i)->GetCharCount() > 3)
                para = analyser->GetParagraph(i);
        if (!para)
            continue;
        const QString before = PageText(file, index + 1);
        PdfPointF c[4];
        para->GetBounds(c);
        const PdfRectF oldBox = BoxOf(c);
        const unsigned id = para->GetId();
        Ptr<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        if (para->InsertText(0, nullptr, 0, 0, (typed + QLatin1Char(' ')).toStdU32String(), -1, -1, -1, record.get()) <=
            0)
            continue; // refused: the font cannot show the letters, which is a good answer
        ASSERT_EQ(para->Commit(), 1);
        para = analyser->GetParagraphById(id);
        ASSERT_TRUE(para);
        para->GetBounds(c);
        const PdfRectF newBox = BoxOf(c);
        EXPECT_EQ(DiffOutside(original, Draw(p), {Device(p, oldBox, 3), Device(p, newBox, 3)}), 0)
            << "typing changed pixels outside the paragraph";
        // Read back with pdftotext where the writer takes the file at all (some cuts it refuses
        // unedited too, see ExpectSameAsOriginal).
        const QString edited = Path(QStringLiteral("typed-%1.pdf").arg(index));
        if (Save(doc.get(), edited)) {
            QStringList words = Words(PageText(edited, index + 1));
            const int at = int(words.indexOf(QRegularExpression(QStringLiteral("^") + typed)));
            ASSERT_GE(at, 0) << "the typed word is not read back";
            if (words[at] == typed)
                words.removeAt(at);
            else
                words[at] = words[at].mid(typed.size()); // a line start glued to it: caught below
            damaged |= words != Words(before);
            if (words != Words(before) && damageExpected)
                std::cout << "damaged on page " << index + 1 << ": " << FirstDifference(words, Words(before)) << "\n";
            EXPECT_TRUE(words == Words(before) || damageExpected)
                << "the page no longer reads with the same words and spaces: " << FirstDifference(words, Words(before));
        }
        ASSERT_EQ(record->Undo(analyser.get()), 1);
        EXPECT_EQ(Changed(Draw(p), original), 0) << "undo of typing did not give the page back";
    }
    EXPECT_TRUE(!damageExpected || damaged) << "no damage left: take the file off the list";
}

// Characters of scripts written without word spaces, as a reader of Chinese and Japanese knows
// them: ideographs, kana, CJK and full-width punctuation, and the quotes and dashes they share with
// Latin text.
QString CjkClass()
{
    return QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF01}-\\x{FF9F}\\x{2018}\\x{2019}\\x{201C}"
                          "\\x{201D}\\x{2014}\\x{2026}]");
}

// The words of a page's text, with words hyphenated at a line end joined as pdftotext readers do,
// and lines that end and go on with CJK characters joined without a gap, as a reader of those
// scripts reads them (a blank within a line between two of them stays and parts the text there).
// A page whose producer does not hyphenate (`compounds`) ends lines only after compounds' hyphens,
// which a reader keeps when joining the lines (before a capital too: "pre-" / "Christmas").
QStringList JoinedWords(QString text, bool compounds = false)
{
    if (compounds)
        text.replace(QRegularExpression(QStringLiteral("([a-z][-\\x{2010}])\\s*\\n\\s*([A-Za-z])")),
                     QStringLiteral("\\1\\2"));
    text.replace(QRegularExpression(QStringLiteral("([a-z])[-\\x{2010}\\x{00AD}]\\s*\\n\\s*([a-z])")),
                 QStringLiteral("\\1\\2"));
    text.replace(QRegularExpression(QStringLiteral("(%1)[ \\t]*\\n\\s*(?=%1)").arg(CjkClass())), QStringLiteral("\\1"));
    return Words(text);
}

QStringList ContentRoundTrip::PageWords(const QString& text) const
{
    return JoinedWords(text, vtest::RealCorpusFile(QString::fromStdString(GetParam())).Has("compound-hyphens"));
}

// What a CJK page shows wrong after an edit that `before` (pdftotext -raw of the page as read, its
// glyphs `beforeGlyphs`) did not: a blank between two CJK characters within a line, or a line
// that starts with closing punctuation, a comma or stop, a small kana or the prolonged sound mark
// (lines found by the glyphs' baselines, which pdftotext may part where punctuation is drawn
// shifted); empty when nothing.
std::string CjkFault(const QString& before, const std::vector<vtest::PdfGlyph>& beforeGlyphs, const QString& after,
                     const std::vector<vtest::PdfGlyph>& afterGlyphs)
{
    const QRegularExpression blank(QStringLiteral("%1[ \\t]+%1").arg(CjkClass()));
    if (after.count(blank) > before.count(blank)) {
        const QRegularExpressionMatch m = blank.match(after);
        return "a blank between two CJK characters: \"" +
               after.mid(std::max<qsizetype>(0, m.capturedStart() - 8), 20).toStdString() + "\"";
    }
    const QString noStart = QString::fromUtf8(".,\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\u300D\u300F"
                                              "\u3011\u300B\u3009\u201D\u2019\u30FC\u30FB\u3041\u3043\u3045"
                                              "\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5"
                                              "\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE");
    // The first glyph of each line: lines are glyphs on one baseline (within a third of their size).
    const auto lineStarts = [&](const std::vector<vtest::PdfGlyph>& glyphs) {
        std::vector<const vtest::PdfGlyph*> firsts;
        for (const vtest::PdfGlyph& g : glyphs) {
            if (g.text.trimmed().isEmpty())
                continue;
            const double y = g.y + g.raise;
            auto line = std::find_if(firsts.begin(), firsts.end(), [&](const vtest::PdfGlyph* f) {
                return std::fabs(f->y + f->raise - y) < std::max(g.size, f->size) / 3;
            });
            if (line == firsts.end())
                firsts.push_back(&g);
            else if (g.x < (*line)->x)
                *line = &g;
        }
        QStringList out;
        for (const vtest::PdfGlyph* f : firsts)
            if (noStart.contains(f->text.left(1)))
                out << f->text;
        return out;
    };
    const QStringList was = lineStarts(beforeGlyphs), now = lineStarts(afterGlyphs);
    if (now.size() > was.size())
        return "a line starts with \"" + now.join(QLatin1Char(' ')).toStdString() + "\"";
    return {};
}

// A page's text as its characters and what parts each from the one before it: 'N' nothing, 'B' a
// blank within a line, 'L' a line end (which a reader of Korean takes for a gap or for none: a
// typesetter may end a line inside a word and writes no space at a line end).
struct Spacing {
    std::u32string chars;
    std::string before;
};

Spacing SpacingOf(const QString& text)
{
    Spacing s;
    char pending = 'N';
    for (const char32_t c : text.toUcs4()) {
        if (c == '\n' || c == '\f')
            pending = 'L';
        else if (QChar::isSpace(c))
            pending = pending == 'N' ? 'B' : pending;
        else {
            s.chars += c;
            s.before += pending;
            pending = 'N';
        }
    }
    return s;
}

// What a Korean page's text (pdftotext -raw: `before` as read, `after` once edited) shows wrong
// besides the edit, which put in the characters `added` and took out `removed` at one place: an
// untouched character is lost or changed, or a blank within a line appears between two characters
// that had none or goes from between two that had one (a line end on either side may stand for
// either). The parting where the edit took place is the user's; empty when nothing is wrong.
std::string HangulGapFault(const QString& before, const QString& after, const QString& added, const QString& removed)
{
    const Spacing b = SpacingOf(before), a = SpacingOf(after);
    const std::u32string put = SpacingOf(added).chars, took = SpacingOf(removed).chars;
    size_t head = 0;
    while (head < b.chars.size() && head < a.chars.size() && b.chars[head] == a.chars[head])
        ++head;
    size_t tail = 0;
    while (tail < b.chars.size() - head && tail < a.chars.size() - head &&
           b.chars[b.chars.size() - 1 - tail] == a.chars[a.chars.size() - 1 - tail])
        ++tail;
    const auto show = [](const std::u32string& chars, size_t at) {
        const size_t from = at > 8 ? at - 8 : 0;
        return QString::fromUcs4(chars.data() + from, qsizetype(std::min(chars.size(), at + 8) - from)).toStdString();
    };
    const size_t bMiddle = b.chars.size() - head - tail, aMiddle = a.chars.size() - head - tail;
    if (a.chars.size() + took.size() != b.chars.size() + put.size() || bMiddle > took.size() || aMiddle > put.size())
        return "the text changed besides the edit near \"" + show(a.chars, head) + "\"";
    const auto agree = [](char x, char y) { return x == y || x == 'L' || y == 'L'; };
    int touched = put.empty() && took.empty() ? 1 : 0; // the parting a key took out or put in
    for (size_t i = 1; i < head; ++i)
        if (!agree(b.before[i], a.before[i]) && touched-- <= 0)
            return std::string(a.before[i] == 'B' ? "a blank appears" : "a blank goes") + " in \"" + show(a.chars, i) +
                   "\"";
    for (size_t t = 0; t + 1 < tail && b.chars.size() - 1 - t >= head; ++t) {
        const size_t bi = b.chars.size() - 1 - t, ai = a.chars.size() - 1 - t;
        if (!agree(b.before[bi], a.before[ai]) && touched-- <= 0)
            return std::string(a.before[ai] == 'B' ? "a blank appears" : "a blank goes") + " in \"" +
                   show(a.chars, ai) + "\"";
    }
    return {};
}

// A glyph the saved page (`edited`) cannot draw where the page as read (`file`) drew every one: a
// warning of mutool's drawing that the original's does not give ("FT_Load_Glyph(...): invalid
// argument" for a code the font file lacks), or a typed glyph (of `added`) without ink (a code whose
// glyph a subset left empty); empty when none.
std::string MissingGlyphFault(const QString& file, const QString& edited, int page,
                              const std::vector<vtest::PdfGlyph>& added)
{
    const QStringList before = vtest::GlyphWarnings(file, page);
    for (const QString& warning : vtest::GlyphWarnings(edited, page))
        if (!before.contains(warning))
            return "the saved page draws a glyph as missing: " + warning.toStdString();
    if (const std::vector<vtest::PdfGlyph> blank = vtest::InklessGlyphs(edited, page, added); !blank.empty())
        return "the saved page draws no ink for the typed \"" + blank.front().text.toStdString() + "\"";
    return {};
}

ContentRoundTrip::PageAsRead ContentRoundTrip::ReadAsIs(const QString& file, const Page& p, int index)
{
    PageAsRead read;
    read.picture = Draw(p);
    read.words = PageWords(PageText(file, index + 1));
    read.wordsInOrder = PageWords(PageText(file, index + 1, true));
    read.options.firstPage = read.options.lastPage = index + 1;
    read.options.cropBox = true;
    read.options.layout = true;
    read.boxes = vtest::PdfWords(file, read.options);
    read.glyphs = vtest::PdfGlyphs(file, index + 1);
    return read;
}

QString NoHyphens(QString word) { return word.remove(QRegularExpression(QStringLiteral("[-\\x{2010}\\x{00AD}]"))); }

// Whether `pieces` stand one after another among the word boxes pdftotext finds on the edited page
// (`after`), each with the same text and box as on the original page (`before`).
bool StandInPlace(const QStringList& pieces, const std::vector<vtest::PdfWord>& before,
                  const std::vector<vtest::PdfWord>& after)
{
    auto same = [](const vtest::PdfWord& a, const vtest::PdfWord& b) {
        constexpr double kTolerance = 0.01;
        return a.text == b.text && std::fabs(a.xMin - b.xMin) < kTolerance && std::fabs(a.xMax - b.xMax) < kTolerance &&
               std::fabs(a.yMin - b.yMin) < kTolerance && std::fabs(a.yMax - b.yMax) < kTolerance;
    };
    for (size_t k = 0; k + size_t(pieces.size()) <= after.size(); ++k) {
        bool all = true;
        for (int i = 0; i < pieces.size() && all; ++i) {
            const vtest::PdfWord& w = after[k + size_t(i)];
            all = w.text == pieces[i] &&
                  std::any_of(before.begin(), before.end(), [&](const vtest::PdfWord& b) { return same(b, w); });
        }
        if (all)
            return true;
    }
    return false;
}

// The words where two readings part: what `got` reads and `want` had between their common head and
// tail; `why` says so.
std::pair<QStringList, QStringList> Differing(const QStringList& got, const QStringList& want, std::string* why)
{
    int head = 0;
    while (head < got.size() && head < want.size() && got[head] == want[head])
        ++head;
    int tail = 0;
    while (tail < got.size() - head && tail < want.size() - head &&
           got[got.size() - 1 - tail] == want[want.size() - 1 - tail])
        ++tail;
    QStringList g = got.mid(head, got.size() - head - tail), w = want.mid(head, want.size() - head - tail);
    *why = "read \"" + g.join(QLatin1Char(' ')).toStdString() + "\" where the page had \"" +
           w.join(QLatin1Char(' ')).toStdString() + "\"";
    return {g, w};
}

// Whether `got` reads as `want` with exactly one insertion of `typed`: as a word of its own
// (`alone`), or inside one word. No other word may change, merge or split; a hyphenated word the
// insertion parts may lose its join. pdftotext's plain reading sets a line's word gaps from the
// widths of all its gaps, so a word whose glyphs the page draws as separate word boxes may read
// parted once the line holds a wider gap: it is no damage when `inPlace` finds every piece
// exactly where the original page drew it.
bool ReadsWithInsertion(const QStringList& got, const QStringList& want, const QString& typed, bool alone,
                        std::string* why, const std::function<bool(const QStringList&)>& inPlace = {})
{
    const auto [g, w] = Differing(got, want, why);
    if (w.size() > 1 || g.isEmpty())
        return false;
    if (!alone) {
        // Inside the one word typed into.
        if (g.size() != 1 || w.size() != 1 || !g[0].contains(typed))
            return false;
        return NoHyphens(QString(g[0]).remove(typed)) == NoHyphens(w[0]);
    }
    const int at = int(g.indexOf(typed));
    if (at < 0)
        return false; // glued to a neighbour
    QStringList rest = g;
    rest.removeAt(at);
    if (rest.size() == w.size())
        return rest.isEmpty() || NoHyphens(rest[0]) == NoHyphens(w[0]);
    if (w.size() == 1 && rest.size() > 1 && rest.join(QString()) == w[0] && inPlace && inPlace(rest))
        return true;
    // Typed after the hyphen of a word broken at the line's end: its parts stand on either side.
    return rest.size() == 2 && at == 1 && w.size() == 1 && NoHyphens(rest.join(QString())) == NoHyphens(w[0]);
}

// Whether `b` is word `a` where it stood: the same text, its box within a hundredth of a point
// (a page written again may round positions in the last digits).
bool StoodStill(const vtest::PdfWord& a, const vtest::PdfWord& b)
{
    constexpr double kStill = 0.01;
    return a.text == b.text && std::fabs(a.xMin - b.xMin) < kStill && std::fabs(a.yMin - b.yMin) < kStill &&
           std::fabs(a.xMax - b.xMax) < kStill && std::fabs(a.yMax - b.yMax) < kStill;
}

// Whether every word of the page outside `area` (where the typed paragraph stood and stands, in
// pdftotext's space) is drawn where it was, no word appears or goes outside it, and no word
// written anew covers one that stayed (judged in the middle of the words' height, which lines
// above and below do not reach).
bool OthersStayPut(const std::vector<vtest::PdfWord>& before, const std::vector<vtest::PdfWord>& after,
                   const QRectF& area, std::string* why)
{
    auto middle = [](const vtest::PdfWord& w) {
        const double h = w.yMax - w.yMin;
        return QRectF(QPointF(w.xMin, w.yMin + h / 3), QPointF(w.xMax, w.yMax - h / 3));
    };
    auto inside = [&](const vtest::PdfWord& w) {
        return area.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2));
    };
    std::vector<bool> matched(after.size(), false);
    for (const vtest::PdfWord& w : before) {
        size_t k = 0;
        while (k < after.size() && (matched[k] || !StoodStill(w, after[k])))
            ++k;
        if (k < after.size()) {
            matched[k] = true;
        } else if (!inside(w)) {
            *why += "; \"" + w.text.toStdString() + "\" outside the paragraph moved or went";
            return false;
        }
    }
    std::vector<const vtest::PdfWord*> added;
    std::vector<QRectF> stayed;
    for (size_t k = 0; k < after.size(); ++k) {
        if (matched[k])
            stayed.push_back(middle(after[k]));
        else
            added.push_back(&after[k]);
    }
    for (const vtest::PdfWord* w : added) {
        if (!inside(*w)) {
            *why += "; \"" + w->text.toStdString() + "\" appeared outside the paragraph";
            return false;
        }
        for (const QRectF& r : stayed)
            if (r.intersects(middle(*w))) {
                *why += "; \"" + w->text.toStdString() + "\" is drawn over a word that stayed";
                return false;
            }
    }
    return true;
}

// The measure a paragraph of several lines was read with, in pdftotext's space: from the leftmost
// to the rightmost edge of the words standing in its box (`area`) on the page as read.
std::pair<double, double> MeasureAsRead(const std::vector<vtest::PdfWord>& before, const QRectF& area)
{
    double left = 1e30, right = -1e30;
    for (const vtest::PdfWord& w : before)
        if (area.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2))) {
            left = std::min(left, w.xMin);
            right = std::max(right, w.xMax);
        }
    return {left, right};
}

// Whether every word of the edited page (`after`) on the typed-into paragraph's lines (its vertical
// centre within `area`'s height, where the paragraph stood and stands) that does not stand where a
// word stood before (the same text, every edge within a hundredth of a point) keeps within
// `measure` (half a point of slack): a line re-broken or grown keeps the paragraph's measure, not
// running into the gutter or past its column.
bool KeepsMeasure(const std::vector<vtest::PdfWord>& before, const std::vector<vtest::PdfWord>& after,
                  const QRectF& area, std::pair<double, double> measure, std::string* why)
{
    constexpr double kSlack = 0.5, kSame = 0.01;
    std::vector<bool> used(before.size(), false);
    for (const vtest::PdfWord& w : after) {
        const double middle = (w.yMin + w.yMax) / 2;
        if (middle < area.top() || middle > area.bottom())
            continue;
        bool stood = false;
        for (size_t i = 0; i < before.size() && !stood; ++i) {
            const vtest::PdfWord& b = before[i];
            stood = !used[i] && b.text == w.text && std::fabs(b.xMin - w.xMin) < kSame &&
                    std::fabs(b.xMax - w.xMax) < kSame && std::fabs(b.yMin - w.yMin) < kSame &&
                    std::fabs(b.yMax - w.yMax) < kSame;
            if (stood)
                used[i] = true;
        }
        if (!stood && (w.xMin < measure.first - kSlack || w.xMax > measure.second + kSlack)) {
            *why = "\"" + w.text.toStdString() + "\" stands at " + std::to_string(w.xMin) + ".." +
                   std::to_string(w.xMax) + ", outside the paragraph's measure " + std::to_string(measure.first) +
                   ".." + std::to_string(measure.second);
            return false;
        }
    }
    return true;
}

// Whether a paragraph read as justified is set justified again once typed into. `before` holds
// the page's words as read, `after` as edited; the paragraph's lines are those whose words' middles
// stand in `read` (as read) and in `area` (where it stood and stands); `right` is its edge as read.
// It was read as justified when at least two of its lines before the last, and most of them, end
// at that edge (as the paragraph finder reads one); a ragged paragraph is left to the measure check.
// Every line of the edited paragraph but its last that does not stand exactly as read, and does not
// end before a line set apart by a short line as read, is judged by
// vtest::JustifiedLineFault against that range: it ends at the edge, with gaps within the range
// the original's full lines show, wider only where the line cannot be filled within them (where a
// page cannot be filled within its own gap range, what the original shows - its own widest gap -
// is accepted, and a gap beyond it only as the line's even share).
bool FillsJustified(const std::vector<vtest::PdfWord>& before, const std::vector<vtest::PdfWord>& after,
                    const QRectF& read, const QRectF& area, double right, std::string* why)
{
    constexpr double kFull = 1.5; // a line reaches the edge as the paragraph finder judges it
    const auto within = [](const std::vector<vtest::PdfWord>& words, const QRectF& r) {
        std::vector<vtest::PdfWord> in;
        for (const vtest::PdfWord& w : words)
            if (r.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2)))
                in.push_back(w);
        return vtest::PdfLines(in);
    };
    const std::vector<std::vector<vtest::PdfWord>> was = within(before, read), now = within(after, area);
    if (was.size() < 2 || now.size() < 2)
        return true;
    const bool hanging = was.size() > 1 && was[0].front().xMin < was[1].front().xMin - 1;
    int full = 0;
    double gapMin = 1e30, gapMax = 0;
    for (size_t k = 0; k + 1 < was.size(); ++k) {
        if (std::fabs(was[k].back().xMax - right) >= kFull)
            continue;
        ++full;
        for (const double g : vtest::PdfWordGaps(was[k], k == 0 && hanging)) {
            gapMin = std::min(gapMin, g);
            gapMax = std::max(gapMax, g);
        }
    }
    // Lines that all show one gap width are set ragged and end near the edge by chance.
    constexpr double kOneWidth = 0.05;
    if (full < 2 || full * 2 < int(was.size()) - 1 || !(gapMax > 0) || gapMax - gapMin < kOneWidth)
        return true;
    const auto stood = [&](const vtest::PdfWord& w) {
        constexpr double kSame = 0.01;
        for (const std::vector<vtest::PdfWord>& line : was)
            for (const vtest::PdfWord& b : line)
                if (b.text == w.text && std::fabs(b.xMin - w.xMin) < kSame && std::fabs(b.xMax - w.xMax) < kSame &&
                    std::fabs(b.yMin - w.yMin) < kSame)
                    return true;
        return false;
    };
    // A line the page ended short inside the paragraph (where two paragraphs meet without a gap or
    // an indent) sets the next one apart: the re-broken lines before it end there as a
    // paragraph's last line does, and the lines from it on stand as read.
    const auto setApart = [&](const std::vector<vtest::PdfWord>& line) {
        if (!std::all_of(line.begin(), line.end(), stood))
            return false;
        for (size_t k = 1; k < was.size(); ++k)
            if (std::fabs(was[k - 1].back().xMax - right) >= kFull && was[k].front().text == line.front().text &&
                std::fabs(was[k].front().xMin - line.front().xMin) < 0.01 &&
                std::fabs(was[k].front().yMin - line.front().yMin) < 0.01)
                return true;
        return false;
    };
    for (size_t k = 0; k + 1 < now.size(); ++k) {
        const std::vector<vtest::PdfWord>& line = now[k];
        if (std::all_of(line.begin(), line.end(), stood) || setApart(now[k + 1]))
            continue;
        *why = vtest::JustifiedLineFault(line, now[k + 1], right, gapMin, gapMax, k == 0 && hanging);
        if (!why->empty())
            return false;
    }
    return true;
}

// A refusal's reason as the typing summary names it.
std::string RefusalName(int refusal)
{
    switch (refusal) {
    case kPdfParaRefusedNoRoom:
        return "no-room";
    case kPdfParaRefusedNoFace:
        return "no-face";
    case kPdfParaRefusedLeader:
        return "leader";
    case kPdfParaRefusedNotKept:
        return "not-kept";
    case kPdfParaRefusedLineEndStays:
        return "line-end-stays";
    default:
        return "other";
    }
}

// Where a user types in a paragraph: after the last glyph of each line (End), at the paragraph's
// end, and in the middle of a word near the paragraph's middle (-index - 1 for inside a word).
std::vector<int> CaretPlaces(IPdfEngineParagraph* para)
{
    std::vector<int> out;
    const int n = para->GetCharCount();
    for (int i = 0; i < n;) {
        const int end = para->GetLineEnd(i);
        if (out.empty() || out.back() != end)
            out.push_back(end);
        const int next = para->MoveCaret(para->GetLineStart(i), 2);
        if (next <= i || para->GetLineStart(next) <= para->GetLineStart(i))
            break;
        i = para->GetLineStart(next);
    }
    const QString text = para->GetText(0, n);
    for (int i = n / 2; i + 2 < n; ++i)
        if (text[i - 1].isLetter() && text[i].isLetter() && text[i + 1].isLetter()) {
            out.push_back(-i - 1);
            break;
        }
    return out;
}

// Files whose paragraphs typing at a line's end still damages (a word glued to a neighbour or split,
// a rewritten line read out of order, lines above the edit redrawn): their damaged places are
// counted and printed, not failed, until the engine keeps or refuses every one of them. (None now:
// on the Korean pages that break lines between syllables, a line kept to its end as read that the
// typed text would push over that end is refused for room.)
const QStringList kLineEndTypingDamagesList = {};

// At most this many caret places per page (spread over all its paragraphs) keep the harness within
// the test command's time on two cores.
constexpr int kPlacesPerPage = 8;
// The one-page two-column files from each producer are typed into at every caret place of both
// columns: a rewritten line there may be read with the other column.
bool TypedEverywhere(const QString& name) { return name.startsWith(QLatin1String("own-sources/columns-")); }

// Typing where users type (End, Space and a word at line ends; a few letters inside a word), one
// keystroke at a time as the touch-up tool writes them: the saved page reads as before with exactly
// that insertion, the lines above the one typed into keep every pixel, and undo gives the page
// back. A keystroke refused with its reason is a good answer.
TEST_P(ContentRoundTrip, TypingAtEveryCaretPlaceReadsAsTyped)
{
    AllowMessages();
    const QString name = QString::fromStdString(GetParam());
    const QString file = vtest::RealCorpusFile(name).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc) << file.toStdString();
    const bool damageExpected = kLineEndTypingDamagesList.contains(name);
    const QString typed = QStringLiteral("Zqx");
    // On a CJK page a line's end is typed into in turn with two ideographs (no gap: one a subset
    // may lack) and with a Latin word set apart by gaps; inside a word the Latin letters go.
    const bool cjk = vtest::RealCorpusFile(name).Has("cjk");
    const QString ideographs = QString::fromUtf8("\u6C34\u66DC");
    // On a Korean page the same, with a Korean word (its syllables on the page) in their place.
    const bool korean = vtest::RealCorpusFile(name).Has("korean");
    const QString syllables = QString::fromUtf8("\uC555\uCD95");
    int typedPlaces = 0, damaged = 0, readAlone = 0, restoredAlone = 0;
    std::map<std::string, int> refused; // by reason
    QImage typedPicture;
    for (int index = 0; index < doc->GetPageCount(); ++index) {
        Page p = At(doc.get(), index);
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!analyser->Analyse(p.page.get()))
            continue;
        const PageAsRead read = ReadAsIs(file, p, index);
        std::vector<std::pair<unsigned, int>> places;
        for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* para = analyser->GetParagraph(i);
            if (para->GetEditability() && para->GetCharCount() > 3)
                for (const int place : CaretPlaces(para))
                    places.emplace_back(para->GetId(), place);
        }
        const size_t stride =
            TypedEverywhere(name) ? 1 : std::max<size_t>(1, (places.size() + kPlacesPerPage - 1) / kPlacesPerPage);
        for (size_t k = 0; k < places.size(); k += stride) {
            const auto [id, place] = places[k];
            IPdfEngineParagraph* para = analyser->GetParagraphById(id);
            ASSERT_TRUE(para);
            const bool inWord = place < 0;
            const int at = inWord ? -place - 1 : place;
            const QString where = QStringLiteral("page %1, \"%2|%3\"")
                                      .arg(index + 1)
                                      .arg(para->GetText(std::max(0, at - 12), at), para->GetText(at, at + 12));
            SCOPED_TRACE(where.toStdString());
            // The line typed into is the one of the glyph before the caret (after a line-end
            // hyphen the caret index is also the next line's start).
            PdfPointF top, bottom, c[4];
            para->GetCaretLine(std::max(0, at - 1), &top, &bottom);
            para->GetBounds(c);
            const PdfRectF box = BoxOf(c);
            // A paragraph of one line shows no measure of its own (a heading, a label, a cell grows
            // with its text): only one of several lines is held to the measure it was read with.
            const bool oneLine = para->GetLineStart(para->GetCharCount()) == 0;
            const std::pair<double, double> measure = MeasureAsRead(read.boxes, QRectF(Device(p, box, 0)));
            Ptr<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
            int refusal = kPdfParaRefusedNone;
            const bool ideographic = (cjk || korean) && !inWord && (k / stride) % 2 == 0;
            const QString word = ideographic ? (korean ? syllables : ideographs) : typed;
            const QString keys = inWord || ideographic ? word
                                 : cjk                 ? QLatin1Char(' ') + typed + QLatin1Char(' ')
                                                       : QLatin1Char(' ') + typed;
            const bool alone = !inWord && !ideographic;
            const Typed result = TypeAt(analyser.get(), id, at, keys, record.get(), &refusal);
            if (result == Typed::Refused || result == Typed::NotWritten) {
                const std::string reason = result == Typed::NotWritten ? "not-written" : RefusalName(refusal);
                ++refused[reason];
                std::cout << "refused at " << where.toStdString() << " (\"" << keys.toStdString() << "\"): " << reason
                          << "\n";
            } else if (result == Typed::Lost) {
                ++damaged;
                if (damageExpected)
                    std::cout << "damaged at " << where.toStdString() << ": refused without a reason or lost\n";
                EXPECT_TRUE(damageExpected) << "a keystroke was refused without a reason or the paragraph was lost";
            } else {
                ++typedPlaces;
                typedPicture = Draw(p);
                para = analyser->GetParagraphById(id);
                ASSERT_TRUE(para);
                para->GetBounds(c);
                const PdfRectF now = BoxOf(c);
                // Lines above the one typed into keep every pixel: above along the text's up (the
                // lines above a label set upwards stand left of it).
                PdfRectF below{std::min(box.left, now.left), std::min(box.bottom, now.bottom),
                               std::max(box.right, now.right), std::max(box.top, now.top)};
                const float upX = top.x - bottom.x, upY = top.y - bottom.y;
                if (std::fabs(upY) >= std::fabs(upX) && upY >= 0)
                    below.top = std::max(top.y, bottom.y) + 1;
                else if (std::fabs(upY) >= std::fabs(upX))
                    below.bottom = std::min(top.y, bottom.y) - 1;
                else if (upX > 0)
                    below.right = std::max(top.x, bottom.x) + 1;
                else
                    below.left = std::min(top.x, bottom.x) - 1;
                std::string why;
                QPoint changedAt;
                bool ok = DiffOutside(read.picture, Draw(p), {Device(p, below, 3)}, &changedAt) == 0;
                if (!ok)
                    why = "typing changed pixels above the line typed into (first at " + std::to_string(changedAt.x()) +
                          "," + std::to_string(changedAt.y()) + ")";
                const QString edited = Path(QStringLiteral("typed.pdf"));
                if (ok && Save(doc.get(), edited)) {
                    const std::vector<vtest::PdfWord> editedWords = vtest::PdfWords(edited, read.options);
                    ok = ReadsWithInsertion(
                        PageWords(PageText(edited, index + 1)), read.words, word, alone, &why,
                        [&](const QStringList& pieces) { return StandInPlace(pieces, read.boxes, editedWords); });
                    // The rewritten lines keep their place in the content: in the order the
                    // content draws it, the page reads as before with the insertion. pdftotext's
                    // plain reading orders words by where they stand, so a line that grew under the
                    // words of another column may be read after them: such a page is right when
                    // every word outside the paragraph stands where it stood and nothing written
                    // covers one of them.
                    std::string inOrder;
                    const bool orderKept = ReadsWithInsertion(
                        PageWords(PageText(edited, index + 1, true)), read.wordsInOrder, word, alone, &inOrder,
                        [&](const QStringList& pieces) { return StandInPlace(pieces, read.boxes, editedWords); });
                    if (!ok && orderKept)
                        ok =
                            OthersStayPut(read.boxes, editedWords, QRectF(Device(p, box, 1) | Device(p, now, 1)), &why);
                    else if (ok && !orderKept) {
                        ok = false;
                        why = "in content order: " + inOrder;
                    }
                    // Line ends on a Korean page tell no gaps: its text is judged by what parts its
                    // characters.
                    if (korean) {
                        why = HangulGapFault(PageText(file, index + 1, true), PageText(edited, index + 1, true), keys,
                                             QString());
                        ok = why.empty();
                    }
                    if (ok && !oneLine)
                        ok = KeepsMeasure(read.boxes, editedWords, QRectF(Device(p, box, 1) | Device(p, now, 1)),
                                          measure, &why);
                    if (ok && !oneLine)
                        ok = FillsJustified(read.boxes, editedWords, QRectF(Device(p, box, 0)),
                                            QRectF(Device(p, box, 1) | Device(p, now, 1)), measure.second, &why);
                    // Every glyph the keystroke did not add keeps its face, size and rise.
                    if (ok) {
                        const std::vector<vtest::PdfGlyph> glyphs = vtest::PdfGlyphs(edited, index + 1);
                        std::vector<vtest::PdfGlyph> added;
                        why = vtest::GlyphsKeptFault(read.glyphs, glyphs, word, 0, &added, false);
                        // The read-back's own judge, by another reader: no glyph drawn over its
                        // neighbour that was not so before.
                        if (why.empty())
                            why = vtest::NewOverlapFault(read.glyphs, glyphs);
                        if (why.empty() && (cjk || korean))
                            why = CjkFault(PageText(file, index + 1, true), read.glyphs,
                                           PageText(edited, index + 1, true), glyphs);
                        if (why.empty() && cjk)
                            why = MissingGlyphFault(file, edited, index + 1, added);
                        ok = why.empty();
                    }
                }
                damaged += ok ? 0 : 1;
                if (!ok && damageExpected)
                    std::cout << "damaged at " << where.toStdString() << ": " << why << "\n";
                EXPECT_TRUE(ok || damageExpected) << why;
            }
            record->Undo(analyser.get());
            ASSERT_EQ(Changed(Draw(p), read.picture), 0) << "undo of typing did not give the page back";
            // Redone, the page is as typed; undone again, as before.
            if (result == Typed::Done) {
                ASSERT_EQ(record->Redo(analyser.get()), 1);
                ASSERT_EQ(Changed(Draw(p), typedPicture), 0) << "redo of typing did not give the typed page back";
                ASSERT_EQ(record->Undo(analyser.get()), 1);
                ASSERT_EQ(Changed(Draw(p), read.picture), 0) << "undo after redo did not give the page back";
            }
        }
        readAlone += ReadsAlone(analyser.get());
        restoredAlone += RestoresAlone(analyser.get());
    }
    // One line per file for bench/typing-shares.sh, which sums them per producer.
    std::cout << "typing shares: " << name.toStdString() << " typed=" << typedPlaces << " damaged=" << damaged;
    for (const auto& [reason, n] : refused)
        std::cout << " refused-" << reason << "=" << n;
    std::cout << "\n";
    // Keystrokes that read only their paragraph again (each compared with the whole page by the
    // test build's read check).
    std::cout << "keystrokes read alone: " << readAlone << "\n";
    // Undos and redos of them that read only the paragraph they put back again (compared so too).
    std::cout << "undos and redos read alone: " << restoredAlone << "\n";
    // The list holds only files still damaged: one typed into cleanly leaves it.
    EXPECT_TRUE(!damageExpected || damaged > 0) << "no damaged place left: take the file off the list";
}

// Whether `got` reads as `want` with exactly one character gone: a word gap (the two words around
// it read as one) or one character of one word (a hyphen that broke a word at a line end included:
// the word then reads as before; a word of one letter may go as a whole). `gone` is the character
// deleted (white space: a gap); `word` is what the paragraph now holds where it went (the joined
// word, the word that lost a letter).
bool ReadsWithDeletion(const QStringList& got, const QStringList& want, QChar gone, const QString& word,
                       std::string* why)
{
    const bool gap = gone.isSpace();
    const auto [g, w] = Differing(got, want, why);
    if (gap && word.isEmpty()) // one of several spaces (a preformatted line's indent): the words stay
        return g.isEmpty() && w.isEmpty();
    if (gap)
        return w.size() == 2 && g.size() == 1 && NoHyphens(g[0]) == NoHyphens(w[0] + w[1]) &&
               NoHyphens(g[0]) == NoHyphens(word);
    if (g.isEmpty() && w.isEmpty()) // the words read as before: only a line-end hyphen may go so
        return !gap && NoHyphens(QString(gone)).isEmpty() && !word.isEmpty();
    if (g.isEmpty())
        return w.size() == 1 && w[0].size() == 1 && word.isEmpty();
    // The letter after a line-end hyphen went ("wan-" "t it" to "wan-" "it"): a reader joins the
    // hyphen's line to the next word, as the page shows it.
    if (g.size() == 1 && w.size() == 2 && !word.isEmpty() && NoHyphens(word.right(1)).isEmpty())
        return NoHyphens(g[0]) == NoHyphens(word + w[1]) && QString(w[0]).remove(w[0].size() - 1, 1) == NoHyphens(word);
    if (g.size() != 1 || w.size() != 1 || NoHyphens(g[0]) != NoHyphens(word))
        return false;
    const QString a = NoHyphens(g[0]), b = NoHyphens(w[0]);
    if (a == b)
        return w[0].size() == g[0].size() + 1; // the hyphen went
    // A ligature the user sees as one character reads as its letters.
    const int letters = int(QString(gone).normalized(QString::NormalizationForm_KC).size());
    for (int i = 0; i + letters <= b.size(); ++i)
        if (QString(b).remove(i, letters) == a)
            return true;
    return false;
}

// Whether the page's text in the order the content draws it (`got`, pdftotext -raw) reads as before
// (`want`) with exactly that gap or letter (`gone`) gone: its letters, run together without their
// gaps and hyphens, are the same in the same order but for the one that went, and at most two words
// became one. (Where a line now breaks, and how a raised mark is set apart, the content order reads
// each its own way.)
bool ReadsInOrderWithDeletion(const QStringList& got, const QStringList& want, QChar gone, std::string* why)
{
    const QString a = NoHyphens(got.join(QString())), b = NoHyphens(want.join(QString()));
    int d = 0;
    while (d < a.size() && d < b.size() && a[d] == b[d])
        ++d;
    const int letters = gone.isSpace() || NoHyphens(QString(gone)).isEmpty()
                            ? 0
                            : int(QString(gone).normalized(QString::NormalizationForm_KC).size());
    // Two words may have become one; a line broken anew or a mark set apart may read as before.
    const qsizetype fewer = want.size() - got.size();
    if (a == QString(b).remove(d, letters) && (fewer == 0 || fewer == 1))
        return true;
    *why = "in content order: read \"" + a.mid(std::max(0, d - 12), 24).toStdString() + "\" where the page had \"" +
           b.mid(std::max(0, d - 12), 24).toStdString() + "\"";
    return false;
}

// Whether the page after a join reads right: in the order the content draws it (`inOrder`, see
// ReadsInOrderWithDeletion), and in pdftotext's plain reading (`plain`, the page's `plainBefore`)
// with exactly that gap or letter gone. The plain reading orders words by where they stand, so a
// rewritten line may be read with the other column's: such a page is right when every word outside
// the paragraph (`area`) stands where it stood and nothing written covers one of them. The words'
// boxes are read only when the plain reading does not tell (each reading is another run of
// pdftotext over the page).
bool JoinReadsRight(const QStringList& plain, const QStringList& plainBefore,
                    const std::function<QStringList()>& inOrder, const QStringList& inOrderBefore, QChar gone,
                    const QString& word, const std::vector<vtest::PdfWord>& beforeWords,
                    const std::function<std::vector<vtest::PdfWord>()>& afterWords, const QRectF& area,
                    std::string* why)
{
    if (!ReadsInOrderWithDeletion(inOrder(), inOrderBefore, gone, why))
        return false;
    if (ReadsWithDeletion(plain, plainBefore, gone, word, why))
        return true;
    return OthersStayPut(beforeWords, afterWords(), area, why);
}

// The word of `text` around position `at`, where a character went (empty when white space surrounds
// it).
QString WordAround(const QString& text, int at)
{
    int a = at, b = at;
    while (a > 0 && !text[a - 1].isSpace())
        --a;
    while (b < text.size() && !text[b].isSpace())
        ++b;
    return text.mid(a, b - a);
}

// Files where joining lines at a line start or end still damages a page: their damaged places
// are printed, not failed, until the engine keeps every one of them. (None now: a Delete at a
// Korean line end that tells no gap, where the line would still end at the same place, is refused
// with its reason.)
const QStringList kLineJoinDamagesList = {};

// Backspace at every line start and Delete at every line end of a paragraph (spread as the typing
// is, at every place of the two-column and the licence-prose files): each removes exactly the one
// character before or after the caret (at a line start inside a paragraph the gap between the
// last word above and the first word of the line), the page reads as before with exactly that gap
// or letter gone, and undo gives the page back.
TEST_P(ContentRoundTrip, JoiningLinesRemovesOneGapOrLetter)
{
    AllowMessages();
    const QString name = QString::fromStdString(GetParam());
    const QString file = vtest::RealCorpusFile(name).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc) << file.toStdString();
    const bool damageExpected = kLineJoinDamagesList.contains(name);
    const bool everywhere = TypedEverywhere(name) || name.startsWith(QLatin1String("licence-prose/"));
    const bool cjk = vtest::RealCorpusFile(name).Has("cjk");
    const bool korean = vtest::RealCorpusFile(name).Has("korean");
    int joined = 0, damaged = 0, refused = 0, readAlone = 0;
    for (int index = 0; index < doc->GetPageCount(); ++index) {
        Page p = At(doc.get(), index);
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!analyser->Analyse(p.page.get()))
            continue;
        const PageAsRead read = ReadAsIs(file, p, index);
        // (paragraph, caret, backspace): the caret at a line start for Backspace, at a line end
        // for Delete.
        struct Place {
            unsigned id;
            int caret;
            bool backspace;
        };
        std::vector<Place> places;
        for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* para = analyser->GetParagraph(i);
            if (!para->GetEditability() || para->GetCharCount() <= 3)
                continue;
            const int n = para->GetCharCount();
            for (int at = 0; at < n;) {
                const int start = para->GetLineStart(at), end = para->GetLineEnd(at);
                const int next = para->MoveCaret(start, 2);
                const bool last = next <= at || para->GetLineStart(next) <= start;
                if (start > 0)
                    places.push_back({para->GetId(), start, true});
                if (!last && end < n)
                    places.push_back({para->GetId(), end, false});
                if (last)
                    break;
                at = para->GetLineStart(next);
            }
        }
        const size_t stride =
            everywhere ? 1 : std::max<size_t>(1, (places.size() + kPlacesPerPage - 1) / kPlacesPerPage);
        for (size_t k = 0; k < places.size(); k += stride) {
            const Place& place = places[k];
            IPdfEngineParagraph* para = analyser->GetParagraphById(place.id);
            ASSERT_TRUE(para);
            const int gone = place.backspace ? place.caret - 1 : place.caret;
            const QString text = para->GetText(0, -1);
            const QString where =
                QStringLiteral("page %1, %2 at \"%3|%4\"")
                    .arg(index + 1)
                    .arg(place.backspace ? QStringLiteral("Backspace") : QStringLiteral("Delete"))
                    .arg(text.mid(std::max(0, place.caret - 12), std::min(place.caret, 12)), text.mid(place.caret, 12));
            SCOPED_TRACE(where.toStdString());
            PdfPointF corners[4];
            para->GetBounds(corners);
            const PdfRectF box = BoxOf(corners);
            Ptr<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
            const int changed = place.backspace ? para->DeleteBackward(place.caret, record.get())
                                                : para->DeleteRange(place.caret, place.caret + 1, record.get());
            std::string why;
            bool ok = true;
            if (changed <= 0) {
                ok = para->GetRefusal() != kPdfParaRefusedNone;
                refused += ok ? 1 : 0;
                why = "the key did nothing and gave no reason";
                if (ok)
                    std::cout << "refused at " << where.toStdString() << ": " << RefusalName(para->GetRefusal())
                              << "\n";
            } else if (!para->Commit()) {
                ++refused; // the tool says the text could not be written
                // A write that did not read back as meant leaves every pixel of the page.
                if (para->GetRefusal() == kPdfParaRefusedNotKept) {
                    std::cout << "refused at " << where.toStdString() << ": not-kept\n";
                    EXPECT_EQ(Changed(Draw(p), read.picture), 0) << "a refused write changed the page";
                }
            } else {
                ++joined;
                para = analyser->GetParagraphById(place.id);
                const QString want = QString(text).remove(gone, 1), got = para ? para->GetText(0, -1) : QString();
                ok = SameBarJoinedHyphens(got, want);
                if (!ok) {
                    int d = 0;
                    while (d < got.size() && d < want.size() && got[d] == want[d])
                        ++d;
                    why = "the paragraph reads \"" + got.mid(std::max(0, d - 12), 24).toStdString() + "\" for \"" +
                          want.mid(std::max(0, d - 12), 24).toStdString() + "\" after the key";
                }
                // A key taken shows on the page: one that left every pixel did nothing the user sees.
                if (ok && Changed(Draw(p), read.picture) == 0) {
                    ok = false;
                    why = "the key was taken and the page did not change";
                }
                const QString edited = Path(QStringLiteral("joined.pdf"));
                // A gap next to another space (a preformatted line's indent) leaves the words apart.
                const QString after = QString(text).remove(gone, 1);
                const bool amongGaps = text[gone].isSpace() && ((gone > 0 && after[gone - 1].isSpace()) ||
                                                                (gone < after.size() && after[gone].isSpace()));
                if (ok && Save(doc.get(), edited)) {
                    para->GetBounds(corners);
                    const QRectF area = QRectF(Device(p, box, 1) | Device(p, BoxOf(corners), 1));
                    ok = JoinReadsRight(
                        PageWords(PageText(edited, index + 1)), read.words,
                        [&] { return PageWords(PageText(edited, index + 1, true)); }, read.wordsInOrder, text[gone],
                        amongGaps ? QString() : WordAround(after, gone), read.boxes,
                        [&] { return vtest::PdfWords(edited, read.options); }, area, &why);
                    if (korean) {
                        why = HangulGapFault(PageText(file, index + 1, true), PageText(edited, index + 1, true),
                                             QString(), QString(text[gone]));
                        ok = why.empty();
                    }
                    // The letter that went is the one glyph less (a gap or a hyphen is not
                    // compared); every other keeps its face, size and rise.
                    if (ok) {
                        const bool uncompared =
                            text[gone].isSpace() || QStringLiteral("-\x2010\xad").contains(text[gone]);
                        // (A ligature the user deletes as one character is read as its letters.)
                        const int letters = int(QString(text[gone]).normalized(QString::NormalizationForm_KC).size());
                        const std::vector<vtest::PdfGlyph> glyphs = vtest::PdfGlyphs(edited, index + 1);
                        why = vtest::GlyphsKeptFault(read.glyphs, glyphs, QString(), uncompared ? 0 : letters, nullptr,
                                                     false);
                        if (why.empty())
                            why = vtest::NewOverlapFault(read.glyphs, glyphs);
                        if (why.empty() && (cjk || korean))
                            why = CjkFault(PageText(file, index + 1, true), read.glyphs,
                                           PageText(edited, index + 1, true), glyphs);
                        if (why.empty() && cjk)
                            why = MissingGlyphFault(file, edited, index + 1, {});
                        ok = why.empty();
                    }
                }
            }
            damaged += ok ? 0 : 1;
            if (!ok && damageExpected)
                std::cout << "damaged at " << where.toStdString() << ": " << why << "\n";
            EXPECT_TRUE(ok || damageExpected) << why;
            record->Undo(analyser.get());
            ASSERT_EQ(Changed(Draw(p), read.picture), 0) << "undo of the key did not give the page back";
        }
        readAlone += ReadsAlone(analyser.get());
    }
    std::cout << "joining shares: " << name.toStdString() << " joined=" << joined << " damaged=" << damaged
              << " refused=" << refused << "\n";
    std::cout << "keystrokes read alone: " << readAlone << "\n";
    EXPECT_TRUE(!damageExpected || damaged > 0) << "no damaged place left: take the file off the list";
}

// The characters of a text as readers give them, blanks left out: ligatures as their letters, an
// accent as its combining mark (pdfTeX draws it as a glyph of its own over the letter, which
// pdftotext reads as one accented letter), hyphens in one form, or none with `hyphens` false (pdftotext joins a word
// hyphenated at a line end without its hyphen).
std::multiset<QChar> InkedLetters(const QString& text, bool hyphens = true)
{
    std::multiset<QChar> out;
    // Spacing accents that have no decomposition of their own, as the marks they stand for.
    static const std::map<char16_t, char16_t> kMarks = {{0x02C6, 0x0302}, {0x02C7, 0x030C}, {0x02D8, 0x0306},
                                                        {0x02D9, 0x0307}, {0x02DA, 0x030A}, {0x02DC, 0x0303},
                                                        {0x02DD, 0x030B}};
    for (QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c == QChar(0x2010) || c == QChar(0x2011) || c == QChar(0xAD))
            c = QLatin1Char('-');
        if (const auto mark = kMarks.find(c.unicode()); mark != kMarks.end())
            c = QChar(mark->second);
        if (!c.isSpace() && (hyphens || c != QLatin1Char('-')))
            out.insert(c);
    }
    return out;
}

// What one multiset of letters holds that the other does not, for a readable failure.
std::string LettersApart(const std::multiset<QChar>& got, const std::multiset<QChar>& want)
{
    QString more, fewer;
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(more));
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(fewer));
    return "more \"" + more.toStdString() + "\", fewer \"" + fewer.toStdString() + "\"";
}

// Glyphs of `before` that `after` no longer shows in the same place; empty with `*stray` set when
// `after` shows one `before` did not.
std::vector<vtest::PdfGlyph> LostGlyphs(const std::vector<vtest::PdfGlyph>& before,
                                        const std::vector<vtest::PdfGlyph>& after, std::string* stray)
{
    constexpr double kTolerance = 0.02;
    std::multimap<std::pair<QString, long>, const vtest::PdfGlyph*> left;
    for (const vtest::PdfGlyph& g : before)
        if (!g.text.trimmed().isEmpty())
            left.emplace(std::make_pair(g.text, std::lround(g.y)), &g);
    for (const vtest::PdfGlyph& g : after) {
        if (g.text.trimmed().isEmpty())
            continue;
        bool found = false;
        for (long y = std::lround(g.y) - 1; y <= std::lround(g.y) + 1 && !found; ++y) {
            auto [from, to] = left.equal_range({g.text, y});
            const auto it = std::find_if(from, to, [&](const auto& entry) {
                return std::fabs(entry.second->x - g.x) < kTolerance && std::fabs(entry.second->y - g.y) < kTolerance;
            });
            if (it != to) {
                left.erase(it);
                found = true;
            }
        }
        if (!found) {
            *stray = "\"" + g.text.toStdString() + "\" at " + std::to_string(g.x) + ", " + std::to_string(g.y) +
                     " was not on the page";
            return {};
        }
    }
    std::vector<vtest::PdfGlyph> lost;
    for (const auto& entry : left)
        lost.push_back(*entry.second);
    return lost;
}

// How many removals of a page the saved file is read back for (spread over its paragraphs); the
// pixels and the undo are judged for every one.
constexpr int kRemovalsReadPerPage = 60;

// Each paragraph of every page removed in turn with its undo record, as one removal: the page then
// shows no pixel changed outside the paragraph's box, mutool and pdftotext read every glyph and
// letter of the page but exactly the paragraph's, the saved file passes qpdf's check, and undo
// draws every pixel as before (redo the removal again). A removal is refused only where Delete of
// the paragraph (the batch) is too, and leaves the page as it was.
TEST_P(ContentRoundTrip, RemovingEachParagraphTakesOnlyIt)
{
    AllowMessages();
    const QString name = QString::fromStdString(GetParam());
    const QString file = vtest::RealCorpusFile(name).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc) << file.toStdString();
    int removed = 0, refused = 0;
    for (int index = 0; index < doc->GetPageCount(); ++index) {
        Page p = At(doc.get(), index);
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!analyser->Analyse(p.page.get()))
            continue;
        const QImage original = Draw(p);
        const std::vector<vtest::PdfGlyph> glyphs = vtest::PdfGlyphs(file, index + 1);
        const std::multiset<QChar> letters = InkedLetters(PageText(file, index + 1), false);
        const int count = analyser->GetParagraphCount();
        const int stride = std::max(1, (count + kRemovalsReadPerPage - 1) / kRemovalsReadPerPage);
        for (int i = 0; i < count; ++i) {
            IPdfEngineParagraph* para = analyser->GetParagraph(i);
            ASSERT_TRUE(para);
            if (!para->GetEditability())
                continue;
            const QString text = para->GetText(0, -1);
            SCOPED_TRACE(
                QStringLiteral("page %1, paragraph %2 \"%3\"").arg(index + 1).arg(i).arg(text.left(40)).toStdString());
            PdfPointF corners[4], top, bottom;
            para->GetBounds(corners);
            // A big operator's glyph (a root, an integral) reaches past its line, by up to its height.
            const int reach = para->GetCaretLine(0, &top, &bottom)
                                  ? int(std::ceil(std::hypot(top.x - bottom.x, top.y - bottom.y)))
                                  : 0;
            const QRect box = Device(p, BoxOf(corners), 3 + reach);
            const unsigned id = para->GetId();
            Ptr<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoRemove));
            if (!analyser->RemoveParagraph(para, record.get())) {
                ++refused;
                EXPECT_EQ(Changed(Draw(p), original), 0) << "a refused removal changed the page";
                EXPECT_EQ(analyser->GetParagraphCount(), count);
                Ptr<IPdfEngineContentState> before(p.page->CaptureContent());
                EXPECT_EQ(analyser->RemoveParagraphs(&id, 1), 0) << "refused what Delete of the paragraph does";
                ASSERT_EQ(p.page->RestoreContent(before.get()), 1);
                ASSERT_EQ(analyser->Analyse(p.page.get()), 1);
                continue;
            }
            ++removed;
            const QImage after = Draw(p);
            QPoint first;
            EXPECT_EQ(DiffOutside(original, after, {box}, &first), 0)
                << "pixels outside the paragraph's box changed, the first at " << first.x() << ", " << first.y()
                << " (the box " << box.left() << ", " << box.top() << " to " << box.right() << ", " << box.bottom()
                << ")";
            if (!InkedLetters(text).empty()) {
                EXPECT_NE(Changed(after, original), 0) << "the removal left every pixel";
            }
            const QString edited = Path(QStringLiteral("removed.pdf"));
            if (i % stride == 0 && Save(doc.get(), edited)) {
                const auto check = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), edited});
                EXPECT_NE(check.exitCode, 2) << check.out.toStdString() << check.err.toStdString();
                std::string stray;
                const std::vector<vtest::PdfGlyph> lost =
                    LostGlyphs(glyphs, vtest::PdfGlyphs(edited, index + 1), &stray);
                EXPECT_EQ(stray, "");
                QString lostText;
                for (const vtest::PdfGlyph& g : lost)
                    lostText += g.text;
                EXPECT_TRUE(InkedLetters(lostText) == InkedLetters(text))
                    << "mutool lost " << LettersApart(InkedLetters(lostText), InkedLetters(text));
                // pdftotext reads every letter of the page but the paragraph's.
                std::multiset<QChar> left = letters;
                for (QChar c : InkedLetters(text, false))
                    if (auto it = left.find(c); it != left.end())
                        left.erase(it);
                const std::multiset<QChar> read = InkedLetters(PageText(edited, index + 1), false);
                EXPECT_TRUE(read == left) << "pdftotext reads " << LettersApart(read, left);
            }
            ASSERT_EQ(record->Undo(analyser.get()), 1);
            ASSERT_EQ(Changed(Draw(p), original), 0) << "undo of the removal did not give the page back";
            ASSERT_EQ(record->Redo(analyser.get()), 1);
            ASSERT_EQ(Changed(Draw(p), after), 0) << "redo of the removal did not take it away again";
            ASSERT_EQ(record->Undo(analyser.get()), 1);
            ASSERT_EQ(Changed(Draw(p), original), 0) << "undo after redo did not give the page back";
            ASSERT_EQ(analyser->GetParagraphCount(), count) << "the page reads with other paragraphs after undo";
            ASSERT_EQ(analyser->GetParagraph(i)->GetText(0, -1), text);
        }
    }
    std::cout << "removals: " << name.toStdString() << " removed=" << removed << " refused=" << refused << "\n";
}

// The judge itself: typing read back as typed passes; a word glued to the typed one, split, or
// read parted where its glyphs moved does not.
TEST(ContentRoundTripJudge, TellsTypingFromDamage)
{
    const QStringList page{QStringLiteral("See"), QStringLiteral("the"), QStringLiteral("License"),
                           QStringLiteral(",,"), QStringLiteral("process")};
    const vtest::PdfWord comma1{QStringLiteral(","), 541.6, 78.55, 544.093, 90.25},
        comma2{QStringLiteral(","), 546.8, 78.55, 549.293, 90.25};
    vtest::PdfWord moved = comma2;
    moved.xMin += 0.5;
    moved.xMax += 0.5;
    const std::vector<vtest::PdfWord> before{comma1, comma2};
    struct Case {
        const char* read;
        bool alone;
        std::vector<vtest::PdfWord> after;
        bool typed;
    } cases[] = {
        {"See the License Zqx ,, process", true, {comma1, comma2}, true},
        {"See the LicenseZqx ,, process", true, {comma1, comma2}, false},
        {"See the License ZqxDefault ,, process", true, {comma1, comma2}, false},
        {"See the License , , Zqx process", true, {comma1, comma2}, true},
        {"See the License , , Zqx process", true, {comma1, moved}, false},
        {"See the License , , Zqx process", true, {comma1}, false},
        {"See the License ,, Zqx proces s", true, {comma1, comma2}, false},
        {"See the LiZqxcense ,, process", false, {comma1, comma2}, true},
        {"See the LiZqx cense ,, process", false, {comma1, comma2}, false},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto inPlace = [&](const QStringList& pieces) { return StandInPlace(pieces, before, c.after); };
        EXPECT_EQ(
            ReadsWithInsertion(Words(QString::fromUtf8(c.read)), page, QStringLiteral("Zqx"), c.alone, &why, inPlace),
            c.typed)
            << c.read << ": " << why;
    }
}

// The judge of a joined line: exactly the gap or the letter that went, at its place.
TEST(ContentRoundTripJudge, TellsJoiningFromDamage)
{
    const QStringList page{QStringLiteral("freedom"), QStringLiteral("to"), QStringLiteral("share"),
                           QStringLiteral("program"), QStringLiteral("a"),  QStringLiteral("works.")};
    struct Case {
        const char* read;
        char gone;
        const char* word;
        bool joined;
    } cases[] = {
        {"freedom toshare program a works.", ' ', "toshare", true},
        {"freedom to share program a works.", ' ', "toshare", false}, // nothing went
        {"freedomto share program a works.", ' ', "toshare", false},  // another gap
        {"freedom toshare program aworks.", ' ', "toshare", false},   // two gaps
        {"freedom to shar program a works.", 'e', "shar", true},      // Delete at a line end
        {"freedom to share program a works.", '-', "program", true},  // the hyphen of "pro-gram"
        {"freedom to share program a works.", 'e', "shar", false},    // a letter that did not go
        {"freedom to share pr gram a works.", '-', "program", false}, // split where it went
        {"freedom to share program works.", 'a', "", true},           // a one-letter word
        {"freedom to hare program a works.", 'e', "shar", false},     // the wrong letter
        {"freedomtoshare program a works.", ' ', "toshare", false},
        {"freedom to share program a works.", ' ', "", true}, // one space of an indent
        {"freedomto share program a works.", ' ', "", false},
        {"freedom to share progra works.", 'm', "program", false}, // the word after it went too
        {"freedom to share prograa works.", 'm', "progra-", true}, // "progra-" at a line end, "a" below
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(ReadsWithDeletion(Words(QString::fromUtf8(c.read)), page, QLatin1Char(c.gone),
                                    QString::fromUtf8(c.word), &why),
                  c.joined)
            << c.read << ": " << why;
    }
    // A ligature deleted at a line end ("justi-" "ﬁed"): its letters go together.
    std::string why;
    EXPECT_TRUE(ReadsWithDeletion({QStringLiteral("justied")}, {QStringLiteral("justified")}, QChar(0xFB01),
                                  QStringLiteral("justi-ed"), &why))
        << why;
    EXPECT_FALSE(ReadsWithDeletion({QStringLiteral("justied")}, {QStringLiteral("justified")}, QLatin1Char('f'),
                                   QStringLiteral("justi-ed"), &why))
        << why;
}

// The judge of a join on a two-column page: a rewritten line that pdftotext's plain reading takes
// with the other column's words is right only when the content order reads with exactly the gap
// gone and every word of the other column stands where it stood.
TEST(ContentRoundTripJudge, TellsAJoinReadInAnotherOrderFromDamage)
{
    using W = vtest::PdfWord;
    const W use{QStringLiteral("use"), 50, 80, 65, 90}, the{QStringLiteral("the"), 70, 80, 85, 90},
        gnu{QStringLiteral("GNU"), 50, 92, 70, 102}, licence{QStringLiteral("Licence"), 300.00499, 79, 340, 89},
        theGnu{QStringLiteral("theGNU"), 70, 80, 105, 90}, general{QStringLiteral("General"), 50, 92, 90, 102};
    W moved = licence, nudged = licence; // a point to the right; in the last digits a writer keeps
    moved.xMin += 1;
    moved.xMax += 1;
    nudged.xMin = 300.00501;
    const std::vector<W> before{use, the, gnu, licence};
    const QRectF left(40, 70, 160, 40);
    const auto words = [](const char* t) { return Words(QString::fromUtf8(t)); };
    const QStringList plainBefore = words("use the Licence GNU General"),
                      orderBefore = words("use the GNU General Licence");
    struct Case {
        const char* plain;
        const char* inOrder;
        std::vector<W> after;
        bool joined;
    } const cases[] = {
        {"use theGNU General Licence", "use theGNU General Licence", {use, theGnu, general, licence}, true},
        {"use Licence theGNU General", "use theGNU General Licence", {use, theGnu, general, licence}, true},
        {"use Licence theGNU General", "use theGNU General Licence", {use, theGnu, general, moved}, false},
        {"use Licence theGNU General", "use theGNU General Licence", {use, theGnu, general, nudged}, true},
        {"use Licence theGNU General", "use theGNUGeneral Licence", {use, theGnu, general, licence}, false},
        {"use Licence theGNU General", "use Licence theGNU General", {use, theGnu, general, licence}, false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(JoinReadsRight(
                      words(c.plain), plainBefore, [&] { return words(c.inOrder); }, orderBefore, QLatin1Char(' '),
                      QStringLiteral("theGNU"), before, [&] { return c.after; }, left, &why),
                  c.joined)
            << c.plain << " / " << c.inOrder << ": " << why;
    }
}

// The judge of a justified line set anew, on the word boxes of a saved page (a LaTeX guide, " Zqx"
// typed after the last word of a full line): the typed word, from a face added to the page, has a
// taller box than its neighbours on the same baseline, and its gap counts like every other. With it
// the next word ("asyinclude") cannot fit at the narrowest gap, so the loose line is right; a line
// as loose whose next word fits is not, nor is a word gap beside a raised footnote mark counted.
TEST(ContentRoundTripJudge, CountsTheGapBesideAWordOfAnotherFace)
{
    using W = vtest::PdfWord;
    constexpr double kRight = 498.4017, kGapMin = 2.71979, kGapMax = 4.463244;
    const W typed{QStringLiteral("Zqx"), 144.72696, 500.390879, 161.31468, 512.19656};
    W sameFace = typed; // as the page's own face would box it
    sameFace.yMin = 502.791866;
    sameFace.yMax = 511.638654;
    const auto body = [](double x) { return W{QString(), x, 502.791866, 0, 511.638654}; };
    const std::vector<std::pair<const char*, double>> rest{
        {"individually", 51.476754}, {"in", 8.302831}, {"the", 13.837055},  {"optional", 35.424017},
        {"argument", 41.270155},     {"to", 8.855755}, {"each", 19.092318}, {"asy", 15.691095},
        {"environment", 53.988309},  {"or", 8.88365}};
    // The line: `first`, then the others with every gap `gap` (the loose line as saved).
    const auto line = [&](const W& first, double gap) {
        std::vector<W> words{first};
        double x = first.xMax + gap;
        for (const auto& [text, width] : rest) {
            W w = body(x);
            w.text = QString::fromLatin1(text);
            w.xMax = x + width;
            if (w.text == QLatin1String("asy")) { // typewriter: its own box
                w.yMin = 503.618761;
                w.yMax = 511.917607;
            }
            words.push_back(w);
            x = w.xMax + gap;
        }
        return words;
    };
    const double loose = (kRight - 144.72696 - 273.409) / 10;
    const W next{QStringLiteral("asyinclude"), 144.72696, 515.573751, 197.03061, 523.872597},
        shortNext{QStringLiteral("or"), 144.72696, 514.746856, 153.61061, 523.593644};
    std::vector<W> marked = line(typed, loose); // a raised mark glued to "individually"
    marked.insert(marked.begin() + 2, W{QStringLiteral("1"), marked[1].xMax, 499.5, marked[1].xMax + 3.97, 505.7});
    struct Case {
        const char* what;
        std::vector<W> words;
        W next;
        bool right;
    } const cases[] = {
        {"the typed word's taller box", line(typed, loose), next, true},
        {"the page's own face's box", line(sameFace, loose), next, true},
        {"a raised mark after a word", marked, next, true},
        {"loose, the next word fits", line(typed, loose), shortNext, false},
        {"loose, the next word fits, the page's own face's box", line(sameFace, loose), shortNext, false},
    };
    for (const Case& c : cases) {
        const std::string why = vtest::JustifiedLineFault(c.words, {c.next}, kRight, kGapMin, kGapMax);
        EXPECT_EQ(why.empty(), c.right) << c.what << ": " << why;
    }
}

// A line whose raised marks end higher than its words (groff's footnote number and an exponent on
// one line, boxes as pdftotext gives them) is one line with them, not a line of the marks above a
// line of the words; the line below stays a line of its own.
TEST(ContentRoundTripJudge, ALinesRaisedMarksStayOnIt)
{
    using W = vtest::PdfWord;
    const std::vector<W> words{{QStringLiteral("mill."), 72, 168.487, 92.482, 178.387},
                               {QStringLiteral("1"), 92.482, 166.231, 96.332, 173.161},
                               {QStringLiteral("Its"), 99.957, 168.487, 110.957, 178.387},
                               {QStringLiteral("m"), 239.1, 168.487, 247.657, 178.387},
                               {QStringLiteral("3"), 247.657, 166.231, 251.507, 173.161},
                               {QStringLiteral("/s"), 251.507, 168.487, 258.843, 178.387},
                               {QStringLiteral("In"), 98, 181.487, 106.558, 191.387}};
    const std::vector<std::vector<W>> lines = vtest::PdfLines(words);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 6u);
    EXPECT_EQ(lines[0].front().text, QStringLiteral("mill."));
    EXPECT_EQ(lines[1].front().text, QStringLiteral("In"));
}

} // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ContentRoundTrip);
INSTANTIATE_TEST_SUITE_P(Real, ContentRoundTrip, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// How many paragraphs of each producer's pages the engine edits, and why it refuses the others.
TEST_F(EngineTest, ContentRoundTripEditableSharesPerProducer)
{
    AllowMessages();
    struct Tally {
        int files = 0, pages = 0, paragraphs = 0, editable = 0;
        std::map<QString, int> reasons;
    };
    std::map<QString, Tally> byProducer;
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        DocPtr doc = Open(file.path);
        ASSERT_TRUE(doc) << file.name.toStdString();
        Tally& t = byProducer[file.producer];
        ++t.files;
        for (int index = 0; index < doc->GetPageCount(); ++index) {
            Ptr<IPdfEnginePage> page(doc->GetPage(index));
            Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
            ++t.pages;
            if (!analyser->Analyse(page.get())) {
                ++t.reasons[QStringLiteral("page not readable")];
                continue;
            }
            for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
                QString reason;
                ++t.paragraphs;
                if (analyser->GetParagraph(i)->GetEditability(&reason))
                    ++t.editable;
                else
                    ++t.reasons[reason];
            }
        }
    }
    if (byProducer.empty())
        GTEST_SKIP() << "no files in tests/fixtures/real";
    for (const auto& [producer, t] : byProducer) {
        std::cout << producer.toStdString() << ": " << t.files << " files, " << t.pages << " pages, " << t.editable
                  << " of " << t.paragraphs << " paragraphs editable";
        for (const auto& [reason, n] : t.reasons)
            std::cout << "; " << n << " refused: " << reason.toStdString();
        std::cout << "\n";
        EXPECT_GT(t.pages, 0);
    }
}
