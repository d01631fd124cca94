// Documents open together never use each other's fonts, glyph procedures or shadings. The pairs
// (tests/fixtures/stores/make-pairs.sh) keep their page resources as direct dictionaries with the
// same entries and the same object numbers inside, but different content: the library finds such
// a resource by comparing its content, so with one store for all documents the second file drew,
// read and checked typing with the first file's resources, and kept them after it closed.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfPageDesigner.h"
#include "engine/PdfRender.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <hb-subset.h>

namespace {

using namespace etest;

struct Pair {
    const char* name;
    const char* text; // what the page's text reads
};
const Pair kPairs[] = {{"type3", "aaaaa"}, {"truetype", "Hamburgefonts"}, {"shading", ""}};

class DocumentStoresTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MakePairs({});
    }

    // The pairs into the test's folder; with `fonts` (full face, other face, name) only a TrueType
    // pair of those faces under that name.
    void MakePairs(const QStringList& fonts)
    {
        const auto r = vtest::RunTool(
            "sh", QStringList{QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/stores/make-pairs.sh"), Path("pairs")} +
                      fonts);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QString PairFile(const char* name, char which) const
    {
        return Path(QStringLiteral("pairs/%1-%2.pdf").arg(QLatin1String(name)).arg(QLatin1Char(which)));
    }

    // The first page at `dpi`, as the engine draws it straight from the page.
    static QImage Draw(IPdfEngineDocument* doc, int dpi)
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        const QSize size = SizeAt(page.get(), dpi);
        page->GetDisplayMatrix(m.get(), 0, 0, size.width(), size.height(), 0);
        return PdfRenderPageToImage(page.get(), m.get(), QRect(QPoint(0, 0), size));
    }
    static QSize SizeAt(IPdfEnginePage* page, int dpi)
    {
        const PdfRectF box = page->GetMediaBox();
        return QSize(qRound((box.right - box.left) * dpi / 72.0), qRound((box.top - box.bottom) * dpi / 72.0));
    }
    // The first page drawn from a recording of it.
    static QImage DrawList(IPdfEnginePage* page, const PdfDisplayList& list, int dpi)
    {
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        const QSize size = SizeAt(page, dpi);
        page->GetDisplayMatrix(m.get(), 0, 0, size.width(), size.height(), 0);
        return list.Rasterise(m.get(), QRect(QPoint(0, 0), size), nullptr);
    }
    static QString Text(IPdfEngineDocument* doc)
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        IPdfEngineTextPage* text = page->GetTextPage();
        if (!text || !text->Prepare())
            return {};
        // Glyphs set wider than they are read as words of their own: the letters are what counts.
        return text->GetText(0, text->GetCharCount() - 1).remove(QRegularExpression(QStringLiteral("\\s")));
    }
    void ExpectDrawnAsAlone(const QImage& got, const QString& pdf, int dpi, int page = 1)
    {
        const QImage want = MutoolRender(pdf, page, dpi);
        ASSERT_FALSE(want.isNull());
        // The pairs differ in thousands of pixels; the same drawing differs in none.
        EXPECT_LE(PixelsDiffering(got, want), want.width() * want.height() / 1000)
            << pdf.toStdString() << " page " << page << " at " << dpi;
    }
    // `second` opened beside `first` (both drawn, so that each loaded its resources): drawn as
    // mutool draws it alone, directly and from a recording made beside `first`, and again after
    // `first` closed, at a second zoom; its text read after the close.
    void ExpectOwnBesideAndAfterClose(const QString& first, const QString& second, const char* text)
    {
        DocPtr a = Open(first);
        ASSERT_TRUE(a);
        ExpectDrawnAsAlone(Draw(a.get(), 72), first, 72);
        DocPtr b = Open(second);
        ASSERT_TRUE(b);
        ExpectDrawnAsAlone(Draw(b.get(), 72), second, 72);
        // And the first file, drawn again after the second loaded its resources.
        ExpectDrawnAsAlone(Draw(a.get(), 72), first, 72);
        Ptr<IPdfEnginePage> page(b->GetPage(0));
        const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get(), kPdfRenderContents);
        ASSERT_TRUE(list);
        a.reset();
        ExpectDrawnAsAlone(DrawList(page.get(), *list, 72), second, 72);
        ExpectDrawnAsAlone(Draw(b.get(), 180), second, 180);
        EXPECT_EQ(Text(b.get()), QLatin1String(text));
    }
};

TEST_F(DocumentStoresTest, EachFileDrawsAndReadsWithItsOwnResourcesBesideTheOtherAndAfterItCloses)
{
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        ExpectOwnBesideAndAfterClose(PairFile(pair.name, 'a'), PairFile(pair.name, 'b'), pair.text);
    }
}

// Two copies of one file open at once: closing one leaves the other whole.
TEST_F(DocumentStoresTest, TwoCopiesOfOneFileDrawAloneOnceTheOtherCloses)
{
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        ExpectOwnBesideAndAfterClose(PairFile(pair.name, 'b'), PairFile(pair.name, 'b'), pair.text);
    }
}

// A damaged second file (its cross-reference table points nowhere), repaired as it opens beside
// the first: drawn as mutool draws the same damaged file.
TEST_F(DocumentStoresTest, ADamagedFileRepairedOnOpenDrawsItsOwnResources)
{
    AllowMessages();
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        QFile good(PairFile(pair.name, 'b'));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        const qsizetype at = bytes.lastIndexOf("startxref");
        ASSERT_GT(at, 0);
        bytes.truncate(at);
        bytes += "startxref\n9\n%%EOF\n";
        const QString damaged = Path(QStringLiteral("%1-damaged.pdf").arg(QLatin1String(pair.name)));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        ExpectOwnBesideAndAfterClose(PairFile(pair.name, 'a'), damaged, pair.text);
    }
}

// A thread works in the store of the document whose lock it took last and still holds, whatever
// order the locks end in; a lock taken again inside keeps the outer one's store, even when a
// document opened meanwhile changed every document's share.
TEST_F(DocumentStoresTest, EachLockLeavesTheThreadInTheStoreItFound)
{
    DocPtr a = Open(PairFile("type3", 'a'));
    DocPtr b = Open(PairFile("type3", 'b'));
    ASSERT_TRUE(a && b);
    a->SetStaysOpen();
    b->SetStaysOpen();
    auto* ma = dynamic_cast<MuDocument*>(a.get());
    auto* mb = dynamic_cast<MuDocument*>(b.get());
    ASSERT_TRUE(ma && mb);
    fz_context* ctx = mu::Ctx();
    fz_store* own = ctx->store;
    fz_store* storeOfA = nullptr;
    {
        std::unique_lock lockA(ma->Mutex());
        storeOfA = ctx->store;
        EXPECT_NE(storeOfA, own);
        std::unique_lock lockB(mb->Mutex());
        fz_store* storeOfB = ctx->store;
        EXPECT_NE(storeOfB, storeOfA);
        lockA.unlock();
        EXPECT_EQ(ctx->store, storeOfB);
        lockA.lock();
        EXPECT_EQ(ctx->store, storeOfA);
        lockB.unlock();
        EXPECT_EQ(ctx->store, storeOfA);
        DocPtr c = Open(PairFile("shading", 'a'));
        ASSERT_TRUE(c);
        c->SetStaysOpen(); // every share shrinks: A's store is let go
        DocLock inner(ma->Mutex());
        EXPECT_EQ(ctx->store, storeOfA);
    }
    EXPECT_EQ(ctx->store, own);
    ExpectDrawnAsAlone(Draw(a.get(), 72), PairFile("type3", 'a'), 72);
    ExpectDrawnAsAlone(Draw(b.get(), 72), PairFile("type3", 'b'), 72);
}

// The entries of the store the calling thread works in, as the library lists them.
int StoredItems()
{
    fz_context* ctx = mu::Ctx();
    int items = -1;
    mu::TryCall(ctx, [&] {
        fz_buffer* listed = fz_new_buffer(ctx, 1024);
        fz_output* out = fz_new_output_with_buffer(ctx, listed);
        fz_debug_store(ctx, out);
        fz_close_output(ctx, out);
        fz_drop_output(ctx, out); // by hand: inside the library's error frame
        items = QString::fromLatin1(fz_string_from_buffer(ctx, listed)).count(QLatin1String("[size="));
        fz_drop_buffer(ctx, listed); // by hand: inside the library's error frame
    });
    return items;
}

// A document opened for a moment (a file's thumbnail on the start page, a batch input, a source
// of pages) draws in a store of its own: the store of a document that stays open keeps what it
// holds while such documents open, draw and close. A second document that stays open still takes
// its share from the first.
TEST_F(DocumentStoresTest, ADocumentOpenedForAMomentLeavesTheOpenDocumentsStoresAlone)
{
    DocPtr open = Open(PairFile("truetype", 'a'));
    ASSERT_TRUE(open);
    open->SetStaysOpen();
    ExpectDrawnAsAlone(Draw(open.get(), 72), PairFile("truetype", 'a'), 72);
    auto* mu = dynamic_cast<MuDocument*>(open.get());
    ASSERT_TRUE(mu);
    const auto held = [&] {
        DocLock lock(mu->Mutex());
        return StoredItems();
    };
    const int items = held();
    const size_t cap = mu->Mutex().Store()->Cap();
    ASSERT_GT(items, 0) << "the drawing kept its font";
    ASSERT_GT(cap, 0u);
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        DocPtr moment = Open(PairFile(pair.name, 'b'));
        ASSERT_TRUE(moment);
        ExpectDrawnAsAlone(Draw(moment.get(), 72), PairFile(pair.name, 'b'), 72);
        EXPECT_EQ(held(), items);
        moment.reset();
        EXPECT_EQ(held(), items);
        EXPECT_EQ(mu->Mutex().Store()->Cap(), cap);
    }
    DocPtr second = Open(PairFile("shading", 'a'));
    ASSERT_TRUE(second);
    second->SetStaysOpen();
    EXPECT_EQ(mu->Mutex().Store()->Cap(), 0u) << "the first store, above its new share, was let go";
    ExpectDrawnAsAlone(Draw(open.get(), 72), PairFile("truetype", 'a'), 72);
    EXPECT_GT(mu->Mutex().Store()->Cap(), 0u);
    EXPECT_LT(mu->Mutex().Store()->Cap(), cap);
}

// The page-design preview draws a copy of the page made in a new file, which numbers the copy's
// objects afresh: the copy of page 2 of two-faces.pdf (tests/fixtures/stores/make-two-faces.py)
// holds its font, DejaVu Serif, under the number the file gives page 1's, DejaVu Sans. Previewed
// before and after page 1 is drawn, page 2 shows its own face, and page 1 its own after it.
TEST_F(DocumentStoresTest, TheDesignPreviewDrawsThePagesCopyWithItsOwnFonts)
{
    const QString file = Path("two-faces.pdf");
    const auto made =
        vtest::RunTool("python3", {QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/stores/make-two-faces.py"), file});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc);
    doc->SetStaysOpen();
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    ASSERT_TRUE(designer);
    // At the page's size in points the preview draws at 72 dpi.
    ExpectDrawnAsAlone(designer->RenderPreview(1, kDesignWatermark, 0, 240, 100), file, 72, 2);
    ExpectDrawnAsAlone(Draw(doc.get(), 72), file, 72, 1);
    ExpectDrawnAsAlone(designer->RenderPreview(1, kDesignWatermark, 0, 240, 100), file, 72, 2);
    ExpectDrawnAsAlone(designer->RenderPreview(0, kDesignWatermark, 0, 240, 100), file, 72, 1);
    ExpectDrawnAsAlone(Draw(doc.get(), 72), file, 72, 1);
}

// DejaVu Sans cut down to the page's letters, written into the test's folder.
QString WriteSubset(const QString& path, const char* keep)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!blob)
        return {};
    hb_face_t* face = hb_face_create(blob, 0);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    QByteArray bytes;
    if (input) {
        for (const char* c = keep; *c; ++c)
            hb_set_add(hb_subset_input_unicode_set(input), hb_codepoint_t(*c));
        if (hb_face_t* cut = hb_subset_or_fail(face, input)) {
            hb_blob_t* out = hb_face_reference_blob(cut);
            unsigned length = 0;
            const char* data = hb_blob_get_data(out, &length);
            bytes = QByteArray(data, int(length));
            hb_blob_destroy(out);
            hb_face_destroy(cut);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A letter the second file's embedded subset lacks, typed while the first file (the whole face,
// under the same inline font dictionary) is open and drawn: the outcome is the file's own, as when
// it is open alone, and what is written draws as that.
TEST_F(DocumentStoresTest, TypingChecksALetterAgainstTheFilesOwnSubset)
{
    const QString subset = WriteSubset(Path("subset.ttf"), " Hamburgefonts");
    ASSERT_FALSE(subset.isEmpty());
    MakePairs({QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), subset, QStringLiteral("typing")});
    const QString whole = PairFile("typing", 'a');
    const QString cut = PairFile("typing", 'b');

    struct Outcome {
        Typed typed;
        int refusal;
        QString saved;
    };
    auto typeInto = [&](const QString& name) {
        Outcome o{Typed::Lost, kPdfParaRefusedNone, {}};
        auto b = OpenAnalysed(cut);
        EXPECT_EQ(b.analyser->GetParagraphCount(), 1);
        if (b.analyser->GetParagraphCount() < 1)
            return o;
        IPdfEngineParagraph* p = b.analyser->GetParagraph(0);
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        o.typed = TypeAt(b.analyser.get(), p->GetId(), 3, QStringLiteral("z"), undo.get(), &o.refusal);
        if (o.typed == Typed::Done)
            o.saved = SaveChecked(b.doc.get(), name);
        return o;
    };
    const Outcome alone = typeInto(QStringLiteral("alone.pdf"));

    DocPtr a = Open(whole);
    ASSERT_TRUE(a);
    ExpectDrawnAsAlone(Draw(a.get(), 72), whole, 72);
    const Outcome beside = typeInto(QStringLiteral("beside.pdf"));
    EXPECT_EQ(int(beside.typed), int(alone.typed));
    EXPECT_EQ(beside.refusal, alone.refusal);
    if (alone.typed == Typed::Done && beside.typed == Typed::Done) {
        EXPECT_EQ(PixelsDiffering(MutoolRender(beside.saved, 1, 144), MutoolRender(alone.saved, 1, 144)), 0);
        EXPECT_EQ(PageTexts(beside.saved), PageTexts(alone.saved));
    }
}

} // namespace
