// A keystroke whose paragraph cannot be read again alone, written through an analyser that reads
// aside (SetReadAside, as the editing session's does): the write reads nothing more and the page is
// read on a worker afterwards. That read must give what the keystroke's own read of the whole page
// on the window thread gives: the same paragraphs (ids, text, editability, boxes), the written one
// reconciled with what the key meant (its caret, its lines kept together). Each keystroke is made
// on two copies of the page, one read aside and one read whole after it, at many caret places, and
// its undo then draws every pixel as before.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace etest;

namespace {

// What a user of the paragraphs sees of one: its id, text, editability and box.
std::string Seen(IPdfEngineStructAnalyser* a)
{
    std::ostringstream out;
    for (int i = 0; i < a->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a->GetParagraph(i);
        const PdfRectF box = ParagraphBox(p);
        out << p->GetId() << " " << p->GetEditability() << " [" << box.left << " " << box.bottom << " " << box.right
            << " " << box.top << "] " << p->GetText().toStdString() << "\n";
    }
    return out.str();
}

// Reads the page on a worker when the last write left it unread, as the editing session does: 1
// when so read, 0 when the read failed, -1 when the write read its paragraph again itself.
int ReadAsideIfLeft(IPdfEngineStructAnalyser* a, IPdfEnginePage* page)
{
    if (a->IsCurrent())
        return -1;
    std::atomic<int> stop{0};
    int read = 0;
    std::thread worker([&] { read = a->AnalyseAside(page, &stop); });
    worker.join();
    return read;
}

// A keystroke at `caret` of the paragraph, written: Commit's answer, 0 when refused.
using Key = std::function<int(IPdfEngineParagraph*, int caret, IPdfEngineParaUndo*)>;

int LetterKey(IPdfEngineParagraph* p, int caret, IPdfEngineParaUndo* r)
{
    return p->InsertText(caret, nullptr, 0, 0, U"x", -1, -1, -1, r) > 0 ? p->Commit() : 0;
}
int LineBreakKey(IPdfEngineParagraph* p, int caret, IPdfEngineParaUndo* r)
{
    return p->InsertLineBreak(caret, r) > 0 ? p->Commit() : 0;
}
int BackspaceKey(IPdfEngineParagraph* p, int caret, IPdfEngineParaUndo* r)
{
    return caret > 0 && p->DeleteBackward(caret, r) > 0 ? p->Commit() : 0;
}

// The keys each place is typed with.
const struct {
    const char* name;
    Key key;
} kKeys[] = {{"a letter", LetterKey}, {"a line break", LineBreakKey}, {"Backspace", BackspaceKey}};

class ParagraphKeyReadAside : public EngineTest {
protected:
    void TearDown() override
    {
        // Given back while the engine is still loaded, each page before its document.
        for (AnalysedPage* a : {&aside, &whole}) {
            a->analyser.reset();
            a->page.reset();
            a->doc.reset();
        }
        EngineTest::TearDown();
    }
    // Two copies of `pdf`'s first page: `aside` reads aside, `whole` reads the page whole after a
    // write that cannot read its paragraph alone.
    void OpenBoth(const QString& pdf)
    {
        aside = OpenAnalysed(pdf);
        whole = OpenAnalysed(pdf);
        ASSERT_TRUE(aside.analyser && whole.analyser);
        aside.analyser->SetReadAside(1);
        before = DrawWhole(aside.page.get());
    }
    // The key on paragraph `id` at `caret` of both copies: they must read alike afterwards, and its
    // undo draws the page as before. Whether the key was read aside.
    bool KeyOnBoth(unsigned id, int caret, const Key& key, const std::string& what)
    {
        SCOPED_TRACE(what);
        IPdfEngineParagraph* a = aside.analyser->GetParagraphById(id);
        IPdfEngineParagraph* w = whole.analyser->GetParagraphById(id);
        EXPECT_TRUE(a && w);
        if (!a || !w)
            return false;
        Ptr<IPdfEngineParaUndo> ra(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        Ptr<IPdfEngineParaUndo> rw(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        const int done = key(a, caret, ra.get());
        EXPECT_EQ(done, key(w, caret, rw.get())) << "written on one copy only";
        if (!done)
            return false;
        const int read = ReadAsideIfLeft(aside.analyser.get(), aside.page.get());
        EXPECT_NE(read, 0) << "the page was not read aside";
        EXPECT_EQ(aside.analyser->IsCurrent(), 1);
        EXPECT_EQ(Seen(aside.analyser.get()), Seen(whole.analyser.get()));
        a = aside.analyser->GetParagraphById(id);
        w = whole.analyser->GetParagraphById(id);
        EXPECT_TRUE(a && w) << "the written paragraph lost its id";
        if (a && w) {
            EXPECT_EQ(a->GetCaretIndex(), w->GetCaretIndex()) << "the caret after the key";
        }
        EXPECT_EQ(ra->Undo(aside.analyser.get()), 1);
        EXPECT_EQ(rw->Undo(whole.analyser.get()), 1);
        EXPECT_EQ(PixelsDiffering(DrawWhole(aside.page.get()), before), 0) << "the undo";
        return read == 1;
    }

    AnalysedPage aside, whole;
    QImage before;
};

// "Target one" and "Target two" drawn by one text object (a write of either rewrites the other's
// glyphs: never read alone), "Target three" by its own: a letter, a line break and a Backspace at
// every caret place of the first, then of the last after a write of the first (another paragraph's
// lines marked written: not read alone either).
TEST_F(ParagraphKeyReadAside, KeysAtEveryCaretPlaceReadAsideAsTheWholeReadAfterThem)
{
    OpenBoth(MakePdfFromContents(QStringLiteral("shared.pdf"),
                                 {QStringLiteral("BT /F1 12 Tf 40 250 Td (Target one) Tj 0 -60 Td (Target two) Tj ET\n"
                                                 "BT /F1 12 Tf 40 100 Td (Target three) Tj ET")},
                                 300, 300, "%%Font F1 Helvetica\n"));
    ASSERT_FALSE(HasFatalFailure());
    IPdfEngineParagraph* one = Starting(aside.analyser.get(), QStringLiteral("Target one"));
    ASSERT_TRUE(one);
    const unsigned id = one->GetId();
    int readAside = 0;
    for (const auto& k : kKeys)
        for (int caret = 0; caret <= 10; ++caret)
            readAside += KeyOnBoth(id, caret, k.key, std::string(k.name) + " at " + std::to_string(caret)) ? 1 : 0;
    EXPECT_GE(readAside, 25) << "the keys on the shared object were read alone";

    // A write of the first paragraph, read whole on both, then keys in the third.
    ASSERT_EQ(LetterKey(Starting(aside.analyser.get(), QStringLiteral("Target one")), 0, nullptr), 1);
    ASSERT_EQ(ReadAsideIfLeft(aside.analyser.get(), aside.page.get()), 1);
    ASSERT_EQ(LetterKey(Starting(whole.analyser.get(), QStringLiteral("Target one")), 0, nullptr), 1);
    before = DrawWhole(aside.page.get());
    const unsigned third = Starting(aside.analyser.get(), QStringLiteral("Target three"))->GetId();
    for (int caret = 0; caret <= 12; caret += 3)
        KeyOnBoth(third, caret, LetterKey, "the third paragraph at " + std::to_string(caret));
}

// A new box's first keystroke puts a paragraph on the page that the page's read has not seen.
TEST_F(ParagraphKeyReadAside, ANewBoxsFirstKeyIsReadAsideAsTheWholeReadAfterIt)
{
    OpenBoth(MakePdfFromContents(QStringLiteral("box.pdf"), {QStringLiteral("BT /F1 12 Tf 40 250 Td (Heading) Tj ET")},
                                 300, 300, "%%Font F1 Helvetica\n"));
    ASSERT_FALSE(HasFatalFailure());
    IPdfEngineParagraph* a = aside.analyser->CreateParagraph(40, 150, 200, 14);
    IPdfEngineParagraph* w = whole.analyser->CreateParagraph(40, 150, 200, 14);
    ASSERT_TRUE(a && w);
    ASSERT_EQ(a->GetId(), w->GetId());
    const unsigned id = a->GetId();
    ASSERT_EQ(LetterKey(a, 0, nullptr), 1);
    ASSERT_EQ(LetterKey(w, 0, nullptr), 1);
    EXPECT_EQ(ReadAsideIfLeft(aside.analyser.get(), aside.page.get()), 1);
    EXPECT_EQ(Seen(aside.analyser.get()), Seen(whole.analyser.get()));
    ASSERT_TRUE(aside.analyser->GetParagraphById(id)) << "the new box lost its id";
    EXPECT_EQ(aside.analyser->GetParagraphById(id)->GetCaretIndex(),
              whole.analyser->GetParagraphById(id)->GetCaretIndex());
    before = DrawWhole(aside.page.get());
    for (int caret = 0; caret <= 1; ++caret)
        KeyOnBoth(id, caret, LetterKey, "the new box at " + std::to_string(caret));
}

// A read aside stopped at any moment (the window wanting the page at once) leaves the page as the
// key meant: a read the worker finished stands, and a read it had not finished is made here, as the
// editing session does. A Space after a hyphen that ends a line of justified columns: read afresh,
// without what the key meant, the hyphen and the Space go and the next line's word is joined on.
// The stops are spread over the read's whole time, its laying out of the paragraphs included.
TEST_F(ParagraphKeyReadAside, AReadAsideStoppedAtAnyMomentReadsAsTheKeyMeant)
{
    const QString pdf = vtest::RealCorpusFile(QStringLiteral("own-sources/columns-xetex.pdf")).path;
    ASSERT_FALSE(pdf.isEmpty());
    OpenBoth(pdf);
    ASSERT_FALSE(HasFatalFailure());
    const auto hyphenEnd = [](IPdfEngineStructAnalyser* a, unsigned* id) {
        for (int i = 0; i < a->GetParagraphCount(); ++i)
            if (const int at = a->GetParagraph(i)->GetText().indexOf(QStringLiteral("deter-")); at >= 0) {
                *id = a->GetParagraph(i)->GetId();
                return at + 6;
            }
        return -1;
    };
    const auto space = [](IPdfEngineParagraph* p, int caret) {
        return p && p->InsertText(caret, nullptr, 0, 0, U" ", -1, -1, -1, nullptr) > 0 ? p->Commit() : 0;
    };
    unsigned id = 0;
    const int caret = hyphenEnd(whole.analyser.get(), &id);
    ASSERT_GT(caret, 0);
    ASSERT_EQ(space(whole.analyser->GetParagraphById(id), caret), 1);
    const std::string expected = Seen(whole.analyser.get());
    ASSERT_NE(expected.find("deter-  mines"), std::string::npos) << expected; // the Space, then the line's end

    // One copy per stop, keyed alike; the first read to its end gives the read's time.
    std::chrono::nanoseconds full{0};
    for (int step = -1; step <= 24; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step) + " of 24");
        AnalysedPage copy = OpenAnalysed(pdf);
        ASSERT_TRUE(copy.analyser);
        copy.analyser->SetReadAside(1);
        ASSERT_EQ(space(copy.analyser->GetParagraphById(id), caret), 1);
        ASSERT_EQ(copy.analyser->IsCurrent(), 0) << "the key read its paragraph alone: nothing to stop";
        std::atomic<int> stop{0};
        const auto start = std::chrono::steady_clock::now();
        std::future<int> read =
            std::async(std::launch::async, [&] { return copy.analyser->AnalyseAside(copy.page.get(), &stop); });
        if (step < 0) {
            ASSERT_EQ(read.get(), 1);
            full = std::chrono::steady_clock::now() - start;
        } else {
            std::this_thread::sleep_until(start + full * step / 24);
            stop = 1;
            if (!read.get()) {
                ASSERT_EQ(copy.analyser->Analyse(copy.page.get()), 1);
            }
        }
        EXPECT_EQ(Seen(copy.analyser.get()), expected);
        IPdfEngineParagraph* p = copy.analyser->GetParagraphById(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetCaretIndex(), whole.analyser->GetParagraphById(id)->GetCaretIndex());
        copy.analyser.reset();
        copy.page.reset();
    }
}

// Real pages (first page of each file of the corpus, one test per file): a letter, a line break
// and a Backspace at the start, middle and end of the first editable paragraphs. Most writes of these pages'
// paragraphs cannot be read alone (one text object holds several paragraphs).
class ParagraphKeyReadAsideReal : public ParagraphKeyReadAside, public ::testing::WithParamInterface<std::string> {};

TEST_P(ParagraphKeyReadAsideReal, KeysReadAsideAsTheWholeReadAfterThem)
{
    AllowMessages(); // damaged and repaired files say so
    const vtest::RealFile f = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(f.path.isEmpty());
    if (DocPtr doc = Open(f.path); !doc)
        GTEST_SKIP() << "does not open without a password";
    OpenBoth(f.path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Seen(aside.analyser.get()), Seen(whole.analyser.get()));
    std::vector<std::pair<unsigned, int>> places;
    for (int i = 0, taken = 0; i < aside.analyser->GetParagraphCount() && taken < 6; ++i) {
        IPdfEngineParagraph* p = aside.analyser->GetParagraph(i);
        if (!p->GetEditability() || p->GetCharCount() < 2)
            continue;
        ++taken;
        for (const int at : {0, p->GetCharCount() / 2, p->GetCharCount()})
            places.emplace_back(p->GetId(), at);
    }
    int readAside = 0, keys = 0;
    for (const auto& [id, at] : places)
        for (const auto& k : kKeys) {
            ++keys;
            const std::string what =
                std::string(k.name) + " in paragraph " + std::to_string(id) + " at " + std::to_string(at);
            readAside += KeyOnBoth(id, at, k.key, what) ? 1 : 0;
        }
    std::cout << f.producer.toStdString() << ": " << keys << " keys, read aside: " << readAside << "\n";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParagraphKeyReadAsideReal);
INSTANTIATE_TEST_SUITE_P(Real, ParagraphKeyReadAsideReal, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

} // namespace
