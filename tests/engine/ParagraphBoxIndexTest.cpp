// The analyser keeps its paragraphs' page boxes in an index, so that a keystroke's question "does
// other text stand here" looks at the paragraphs near the place, not at every one of the page.
// Every question of a table is asked of the analyser and answered here by looking at every
// paragraph: on real pages, a page of turned text and a page turned by its /Rotate, and again after
// the boxes moved (a paragraph typed into, one moved, one removed, a new box made, typed into and
// taken away, the page read whole again). The index may never answer less than looking at every
// paragraph does. The frames the analyser keeps for the views (measured again only where a
// paragraph moved) are every paragraph's box as measured at that moment.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/para/MuParagraph.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <algorithm>
#include <vector>

using namespace etest;

namespace {

fz_rect Box(IPdfEngineParagraph* p)
{
    PdfPointF c[4];
    p->GetBounds(c);
    fz_rect box = fz_empty_rect;
    for (const PdfPointF& q : c)
        box = fz_include_point_in_rect(box, fz_make_point(q.x, q.y));
    return box;
}

bool Meets(const fz_rect& a, const fz_rect& b) { return !fz_is_empty_rect(fz_intersect_rect(a, b)); }

std::string Str(const fz_rect& r)
{
    return "[" + std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) + " " +
           std::to_string(r.y1) + "]";
}

class ParagraphBoxIndexTest : public EngineTest {
protected:
    struct Answers {
        int occupied = 0, free = 0, columns = 0;
    };

    // Asks the table's questions, each with no paragraph, the first, a middle one and the last as
    // the one asking (left out of the answer), and compares each answer with every paragraph's box
    // looked at.
    static void ExpectAsScanned(MuStructAnalyser& a, Answers& n)
    {
        const std::vector<PdfParagraphFrame>& frames = a.GetFrames();
        ASSERT_EQ(frames.size(), size_t(a.GetParagraphCount()));
        for (size_t k = 0; k < frames.size(); ++k) {
            IPdfEngineParagraph* p = a.GetParagraph(int(k));
            PdfPointF c[4];
            p->GetBounds(c);
            EXPECT_EQ(frames[k].id, p->GetId()) << "frame " << k;
            EXPECT_EQ(frames[k].frameless, p->IsFrameless() != 0) << "frame " << k;
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(frames[k].corners[i].x == c[i].x && frames[k].corners[i].y == c[i].y)
                    << "frame " << k << " corner " << i << ": " << frames[k].corners[i].x << ","
                    << frames[k].corners[i].y << " against " << c[i].x << "," << c[i].y;
        }
        std::vector<MuParagraph*> list;
        std::vector<fz_rect> boxes;
        fz_rect all = fz_empty_rect;
        for (int k = 0; k < a.GetParagraphCount(); ++k) {
            list.push_back(static_cast<MuParagraph*>(a.GetParagraph(k)));
            boxes.push_back(Box(list.back()));
            all = fz_union_rect(all, boxes.back());
        }
        ASSERT_FALSE(list.empty());
        // A grid of areas at three sizes over the paragraphs and a cell past them on every side;
        // each paragraph's box, its middle, a band right of it and one below it; nothing.
        std::vector<fz_rect> areas;
        for (const float div : {3.0f, 12.0f, 40.0f}) {
            const float w = (all.x1 - all.x0) / div, h = (all.y1 - all.y0) / div;
            for (int i = -1; i <= int(div); ++i)
                for (int j = -1; j <= int(div); ++j)
                    areas.push_back({all.x0 + float(i) * w, all.y0 + float(j) * h, all.x0 + float(i + 1) * w,
                                     all.y0 + float(j + 1) * h});
        }
        for (const fz_rect& b : boxes) {
            const float w = (b.x1 - b.x0) / 3, h = (b.y1 - b.y0) / 3;
            areas.push_back(b);
            areas.push_back({b.x0 + w, b.y0 + h, b.x1 - w, b.y1 - h});
            areas.push_back({b.x1, b.y0, b.x1 + 20, b.y1});
            areas.push_back({b.x0, b.y0 - 15, b.x1, b.y0 - 1});
        }
        areas.push_back(fz_empty_rect);
        areas.push_back({all.x1 + 500, all.y1 + 500, all.x1 + 600, all.y1 + 600});

        for (const MuParagraph* self :
             {static_cast<MuParagraph*>(nullptr), list.front(), list[list.size() / 2], list.back()}) {
            for (const fz_rect& area : areas) {
                bool want = false;
                for (size_t k = 0; k < list.size() && !want; ++k)
                    want = list[k] != self && Meets(boxes[k], area);
                const bool got = a.Occupied(area, self);
                EXPECT_EQ(got, want) << "area " << Str(area) << (self ? " asked by a paragraph" : "");
                ++(want ? n.occupied : n.free);
            }
            // The column of a line at the top of each paragraph's box.
            for (const fz_rect& b : boxes) {
                const fz_rect line{b.x0, b.y1 - 10, b.x1, b.y1};
                const float reach = 10 * (line.y1 - line.y0);
                fz_rect want = fz_empty_rect;
                for (size_t k = 0; k < list.size(); ++k) {
                    const fz_rect& o = boxes[k];
                    if (list[k] != self && list[k]->Lay().lines.size() >= 2 && o.x1 > line.x0 && o.x0 < line.x1 &&
                        o.y1 > line.y0 - reach && o.y0 < line.y1 + reach)
                        want = fz_union_rect(want, o);
                }
                const fz_rect got = a.ColumnOf(line, self);
                EXPECT_TRUE(got.x0 == want.x0 && got.y0 == want.y0 && got.x1 == want.x1 && got.y1 == want.y1)
                    << "column of " << Str(line) << ": " << Str(got) << " against " << Str(want);
                n.columns += fz_is_empty_rect(want) ? 0 : 1;
            }
        }
    }

    // The table asked after each change that moves boxes: the last paragraph removed, text typed
    // at the end of a middle paragraph (its box grows), another moved, the page read whole again. A change the page
    // refuses (no room) moves nothing and is asked about all the same.
    void ExpectAsScannedThroughChanges(const QString& pdf)
    {
        AnalysedPage page = OpenAnalysed(pdf);
        ASSERT_TRUE(page.analyser);
        auto* a = dynamic_cast<MuStructAnalyser*>(page.analyser.get());
        ASSERT_NE(a, nullptr);
        ASSERT_GE(a->GetParagraphCount(), 3);
        Answers n;
        {
            SCOPED_TRACE("as read");
            ExpectAsScanned(*a, n);
        }
        auto editable = [&](int from) -> IPdfEngineParagraph* {
            for (int k = 0; k < a->GetParagraphCount(); ++k) {
                IPdfEngineParagraph* p = a->GetParagraph((from + k) % a->GetParagraphCount());
                if (p->GetEditability() && p->GetCharCount() > 0)
                    return p;
            }
            return nullptr;
        };
        // The last paragraph removed (as the touch-up tool's Delete of selected frames removes them).
        {
            const unsigned id = a->GetParagraph(a->GetParagraphCount() - 1)->GetId();
            const int before = a->GetParagraphCount();
            ASSERT_EQ(a->RemoveParagraphs(&id, 1), 1);
            EXPECT_EQ(a->GetParagraphCount(), before - 1);
            EXPECT_EQ(a->GetParagraphById(id), nullptr);
            SCOPED_TRACE("removed");
            ExpectAsScanned(*a, n);
        }
        const int count = a->GetParagraphCount();
        IPdfEngineParagraph* heading = Starting(a, QStringLiteral("Text runs page"));
        const unsigned headingId = heading ? heading->GetId() : 0;
        const float headingEnd = heading ? Box(heading).x1 : 0;
        // Typed into twice: the second time the paragraph's box is in the index as the first
        // left it, and only its own change tells the index that it moved.
        if (IPdfEngineParagraph* typed = heading ? heading : editable(count / 2)) {
            const unsigned id = typed->GetId();
            Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
            for (const char* words : {" more", " and words typed to grow its box past where it stood"}) {
                int refusal = kPdfParaRefusedNone;
                IPdfEngineParagraph* p = a->GetParagraphById(id);
                if (!p)
                    break;
                const Typed t = TypeAt(a, id, p->GetCharCount(), QString::fromLatin1(words), undo.get(), &refusal);
                EXPECT_NE(t, Typed::NotWritten);
                SCOPED_TRACE(words);
                ExpectAsScanned(*a, n);
            }
            // The heading takes words up to the page's edge.
            if (heading) {
                EXPECT_GT(Box(a->GetParagraphById(headingId)).x1, headingEnd + 40);
            }
        }
        if (IPdfEngineParagraph* moved = editable(count / 3)) {
            Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoMove));
            EXPECT_EQ(moved->Translate(37, -23, undo.get()), 1);
            SCOPED_TRACE("moved");
            ExpectAsScanned(*a, n);
        }
        // A new box: made, typed into (its text not written yet), written, then taken away again.
        if (IPdfEngineParagraph* box = a->CreateParagraph(30, 30, 60, 14)) {
            {
                SCOPED_TRACE("new box");
                ExpectAsScanned(*a, n);
            }
            ASSERT_EQ(box->InsertText(0, nullptr, 0, 0, U"Boxed words", -1, -1, -1, nullptr), 11);
            {
                SCOPED_TRACE("new box typed into");
                ExpectAsScanned(*a, n);
            }
            EXPECT_EQ(box->Commit(), 1);
            {
                SCOPED_TRACE("new box written");
                ExpectAsScanned(*a, n);
            }
            const int before = a->GetParagraphCount();
            EXPECT_EQ(a->RemoveParagraph(a->GetParagraphById(box->GetId()), nullptr), 1);
            EXPECT_EQ(a->GetParagraphCount(), before - 1);
            SCOPED_TRACE("new box taken away");
            ExpectAsScanned(*a, n);
        } else {
            ADD_FAILURE() << "no new box made";
        }
        ASSERT_EQ(a->Analyse(page.page.get()), 1);
        {
            SCOPED_TRACE("read whole again");
            ExpectAsScanned(*a, n);
        }
        // The table asks about text that stands there and about places where none does.
        EXPECT_GT(n.occupied, 100);
        EXPECT_GT(n.free, 100);
        RecordProperty("answers", std::to_string(n.occupied) + " occupied, " + std::to_string(n.free) + " free, " +
                                      std::to_string(n.columns) + " columns");
    }
};

TEST_F(ParagraphBoxIndexTest, RealPagesAnswerAsEveryParagraphLookedAt)
{
    // Dense columns, justified columns, a typeset manual page, centred slides, tables: none draws
    // annotations over its text (those answer beside the paragraphs, not through the index).
    for (const char* name :
         {"asymptote-doc/asy-refcard.pdf", "own-sources/columns-luatex.pdf", "tar/tar-man-ghostscript.pdf",
          "libreoffice-common/debian-impress.pdf", "libreoffice-common/agenda-writer.pdf"}) {
        SCOPED_TRACE(name);
        ExpectAsScannedThroughChanges(vtest::RealCorpusFile(QString::fromLatin1(name)).path);
    }
}

// The driver's page of thousands of small runs under a heading: the heading typed into grows
// right, over cells where no other text stands.
TEST_F(ParagraphBoxIndexTest, AHeadingGrownOverThousandsOfRunsAnswersAsEveryParagraphLookedAt)
{
    ExpectAsScannedThroughChanges(QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/driver/text-runs.pdf"));
}

TEST_F(ParagraphBoxIndexTest, TurnedTextAndATurnedPageAnswerAsEveryParagraphLookedAt)
{
    // Paragraphs set across, up the page, at 30 and -45 degrees, some of them crossing.
    QString content;
    const struct {
        float a, b, c, d, x, y;
    } turns[] = {{1, 0, 0, 1, 30, 560},
                 {0, 1, -1, 0, 380, 60},
                 {0.866f, 0.5f, -0.5f, 0.866f, 60, 200},
                 {0.707f, -0.707f, 0.707f, 0.707f, 150, 520},
                 {1, 0, 0, 1, 200, 300},
                 {0, -1, 1, 0, 40, 500}};
    for (const auto& t : turns)
        for (int line = 0; line < 3; ++line)
            content += QStringLiteral("BT /F1 10 Tf %1 %2 %3 %4 %5 %6 Tm 0 %7 Td (Turned text line %8) Tj ET\n")
                           .arg(t.a)
                           .arg(t.b)
                           .arg(t.c)
                           .arg(t.d)
                           .arg(t.x)
                           .arg(t.y)
                           .arg(-12 * line)
                           .arg(line);
    {
        SCOPED_TRACE("turned text");
        ExpectAsScannedThroughChanges(
            MakePdfFromContents(QStringLiteral("turned.pdf"), {content}, 420, 600, "%%Font F1 Helvetica\n"));
    }
    // A real page turned by its /Rotate: the boxes are in the page's own space, not the view's.
    const QString turned = Path(QStringLiteral("rotated.pdf"));
    const vtest::ProcessResult r = vtest::RunTool(
        QStringLiteral("qpdf"), {QStringLiteral("--rotate=+90"),
                                 vtest::RealCorpusFile(QStringLiteral("octave-doc/refcard-a4.pdf")).path, turned});
    ASSERT_TRUE(QFile::exists(turned)) << r.err.toStdString();
    SCOPED_TRACE("turned page");
    ExpectAsScannedThroughChanges(turned);
}

} // namespace
