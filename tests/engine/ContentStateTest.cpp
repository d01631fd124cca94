// A page captured and put back (what undo of a whole-page change uses), and the resources an edit
// adds leaving again with its undo: judged by mutool renders, qpdf's view of the saved file and the
// content stream itself.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <functional>

using namespace etest;

namespace {

const char* kPage = "BT 1 0 0 rg /F1 14 Tf 20 250 Td (Red title) Tj ET\n"
                    "BT 20 220 Td [(Inherits)-900(red)] TJ ET\n"
                    "0 g BT /F1 12 Tf 20 150 Td (Under the box) Tj ET\n"
                    "1 1 0 rg 10 140 150 30 re f\n";

class ContentStateTest : public EngineTest {
protected:
    QString MakePage(const QString& name)
    {
        return MakePdfFromContents(name, {QString::fromLatin1(kPage)}, 300, 300,
                                   QStringLiteral("%%Font F1 Helvetica\n"));
    }
    QImage Render(const QString& pdf) { return MutoolRender(pdf); }
    // A PNG of one colour, `side` pixels square, for adding as an image.
    QString Picture(Qt::GlobalColor colour, int side)
    {
        const QString png = Path(QStringLiteral("pic.png"));
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(png));
        return png;
    }
    // The names in the first page's font and image resources, and the fonts its content selects.
    struct Names {
        QStringList fonts, images, selected;
    };
    Names Read(const QString& pdf)
    {
        Names n;
        const QpdfView v = ReadWithQpdf(pdf);
        const QJsonObject page = v.Object(v.pages.value(0));
        QJsonObject res = page.value(QStringLiteral("/Resources")).toObject();
        if (res.isEmpty())
            res = v.Object(page.value(QStringLiteral("/Resources")).toString());
        auto keys = [&](const QString& cat) {
            QJsonObject d = res.value(cat).toObject();
            if (d.isEmpty())
                d = v.Object(res.value(cat).toString());
            QStringList out = d.keys();
            out.sort();
            return out;
        };
        n.fonts = keys(QStringLiteral("/Font"));
        n.images = keys(QStringLiteral("/XObject"));
        const QString content = vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("show"), QStringLiteral("-b"),
                                                                          pdf, QStringLiteral("pages/1/Contents")})
                                    .out;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(/[^\\s/\\[\\]<>()]+)\\s+[-\\d.]+\\s+Tf")).globalMatch(content);
        while (it.hasNext())
            n.selected << it.next().captured(1);
        n.selected.removeDuplicates();
        n.selected.sort();
        return n;
    }
};

} // namespace

// Add Text (a standard face and an installed one for a character the standard one lacks), then
// undo: the page draws as before and neither its resources nor its content name the added fonts.
// The same for an added image.
TEST_F(ContentStateTest, UndoOfAddedTextAndImageTakesTheirResourcesAway)
{
    AllowMessages();
    const QString pdf = MakePage(QStringLiteral("add.pdf"));
    const QImage original = Render(pdf);
    const Names before = Read(pdf);
    DocPtr doc = Open(pdf);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(analyser->Analyse(page.get()), 1);

    IPdfEngineParagraph* made = analyser->CreateParagraph(150, 80, 40, 12);
    ASSERT_TRUE(made);
    Ptr<IPdfEngineParaUndo> typed(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    ASSERT_GT(made->InsertText(0, nullptr, 11.2f, 0xFF000000, U"Added \u2713", 0, 0, 0, typed.get()), 0);
    ASSERT_EQ(made->Commit(), 1);
    const QString png = Picture(Qt::blue, 8);
    IPdfEnginePageObject* image = page->AddImageObject(png, PdfRectF{200, 200, 240, 240});
    ASSERT_TRUE(image);
    ASSERT_EQ(page->Regenerate(), 1);
    const QString added = SaveChecked(doc.get(), QStringLiteral("added.pdf"));
    const Names with = Read(added);
    EXPECT_GT(with.fonts.size(), before.fonts.size());
    EXPECT_GT(with.images.size(), before.images.size());

    ASSERT_EQ(page->RemoveObject(image), 1); // what undo of Add Image does
    ASSERT_EQ(page->Regenerate(), 1);
    ASSERT_EQ(analyser->Analyse(page.get()), 1);
    ASSERT_EQ(typed->Undo(analyser.get()), 1);
    const QString undone = SaveChecked(doc.get(), QStringLiteral("undone.pdf"));
    const Names after = Read(undone);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.images, before.images);
    for (const QString& name : after.selected)
        EXPECT_TRUE(after.fonts.contains(name)) << "the content selects a font the page lacks: " << name.toStdString();
    EXPECT_EQ(Render(undone), original);
}

// A paragraph typed into again with an undo step that was undone once holds the step's page
// objects; an analyser let go of (the tool left, the tab closed) frees such a paragraph where it
// is let go of, not on the disposal thread, and the step still puts the page back through another
// analyser.
TEST_F(ContentStateTest, AnUndoStepOutlivesTheAnalyserItsKeysWereTypedThrough)
{
    AllowMessages();
    const QString pdf = MakePage(QStringLiteral("typed.pdf"));
    const QImage original = Render(pdf);
    DocPtr doc = Open(pdf);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineParaUndo> typed(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    {
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(analyser->Analyse(page.get()), 1);
        auto type = [&](const char32_t* key) {
            IPdfEngineParagraph* title = nullptr;
            for (int i = 0; i < analyser->GetParagraphCount() && !title; ++i)
                if (analyser->GetParagraph(i)->GetText().contains(QStringLiteral("title")))
                    title = analyser->GetParagraph(i);
            return title &&
                   title->InsertText(int(title->GetText().indexOf(QStringLiteral("title"))), nullptr, 0, 0, key, -1, -1,
                                     -1, typed.get()) > 0 &&
                   title->Commit() == 1;
        };
        ASSERT_TRUE(type(U"N"));
        ASSERT_EQ(typed->Undo(analyser.get()), 1); // the step now keeps the page's objects as typed
        ASSERT_TRUE(type(U"New"));
    }
    const QString written = SaveChecked(doc.get(), QStringLiteral("written.pdf"));
    EXPECT_TRUE(
        vtest::RunTool(QStringLiteral("pdftotext"), {written, QStringLiteral("-")}).out.contains("Red Newtitle"));
    Ptr<IPdfEngineStructAnalyser> again(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(again->Analyse(page.get()), 1);
    ASSERT_EQ(typed->Undo(again.get()), 1);
    EXPECT_EQ(Render(SaveChecked(doc.get(), QStringLiteral("undone.pdf"))), original);
}

// A captured page comes back exactly: the same drawing, the same objects with the same ids in the
// same order, and the fonts and images it named; also after the document was saved in between. A
// state of another page is refused and changes nothing.
TEST_F(ContentStateTest, CapturedPageComesBackExactly)
{
    AllowMessages();
    const QString pdf = MakePdfFromContents(QStringLiteral("two.pdf"),
                                            {QString::fromLatin1(kPage), QStringLiteral("0 0 1 rg 10 10 50 50 re f")},
                                            300, 300, QStringLiteral("%%Font F1 Helvetica\n"));
    const QImage original = Render(pdf);
    DocPtr doc = Open(pdf);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEnginePage> other(doc->GetPage(1));
    std::vector<unsigned> ids;
    for (int i = 0; i < page->GetObjectCount(); ++i)
        ids.push_back(page->GetObject(i)->GetId());
    Ptr<IPdfEngineContentState> state(page->CaptureContent());
    ASSERT_TRUE(state);
    EXPECT_EQ(page->IsContentAt(state.get()), 1);

    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(analyser->Analyse(page.get()), 1);
    std::vector<unsigned> paragraphs;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i)
        paragraphs.push_back(analyser->GetParagraph(i)->GetId());
    ASSERT_EQ(analyser->RemoveParagraphs(paragraphs.data(), int(paragraphs.size())), 3);
    const QString png = Picture(Qt::red, 4);
    ASSERT_TRUE(page->AddImageObject(png, PdfRectF{100, 100, 150, 150}));
    ASSERT_EQ(page->Regenerate(), 1);
    EXPECT_EQ(page->IsContentAt(state.get()), 0);
    EXPECT_EQ(vtest::RunTool(QStringLiteral("pdftotext"),
                             {SaveChecked(doc.get(), QStringLiteral("saved.pdf")), QStringLiteral("-")})
                  .out.simplified(),
              QString());

    EXPECT_EQ(other->RestoreContent(state.get()), 0);
    ASSERT_EQ(page->RestoreContent(state.get()), 1);
    EXPECT_EQ(page->IsContentAt(state.get()), 1);
    ASSERT_EQ(page->GetObjectCount(), int(ids.size()));
    for (int i = 0; i < page->GetObjectCount(); ++i)
        EXPECT_EQ(page->GetObject(i)->GetId(), ids[size_t(i)]);
    const QString back = SaveChecked(doc.get(), QStringLiteral("back.pdf"));
    EXPECT_EQ(Render(back), original);
    EXPECT_EQ(Read(back).images, Read(pdf).images);
    EXPECT_EQ(vtest::RunTool(QStringLiteral("pdftotext"), {back, QStringLiteral("-")}).out,
              vtest::RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
}

// A save leaves out the fonts and images the editor added once nothing shows them, and the
// document is read again from the saved file: a capture that shows them still puts them back, and
// the page draws as it did.
TEST_F(ContentStateTest, AddedFontsAndImagesComeBackAfterASaveDroppedThem)
{
    AllowMessages();
    const QString pdf = MakePage(QStringLiteral("plain.pdf"));
    DocPtr doc = Open(pdf);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineContentState> plain(page->CaptureContent());
    ASSERT_TRUE(plain);
    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(analyser->Analyse(page.get()), 1);
    IPdfEngineParagraph* made = analyser->CreateParagraph(150, 80, 40, 12);
    ASSERT_TRUE(made);
    ASSERT_GT(made->InsertText(0, nullptr, 11.2f, 0xFF000000, U"Added \u2713", 0, 0, 0, nullptr), 0);
    ASSERT_EQ(made->Commit(), 1);
    const QString png = Picture(Qt::blue, 8);
    ASSERT_TRUE(page->AddImageObject(png, PdfRectF{200, 200, 240, 240}));
    ASSERT_EQ(page->Regenerate(), 1);
    Ptr<IPdfEngineContentState> added(page->CaptureContent());
    ASSERT_TRUE(added);
    const QString withThem = SaveChecked(doc.get(), QStringLiteral("added.pdf"));

    ASSERT_EQ(page->RestoreContent(plain.get()), 1);
    const QString without = Path(QStringLiteral("without.pdf"));
    ASSERT_EQ(Save(doc.get(), without), 1);
    EXPECT_EQ(Read(without).fonts, Read(pdf).fonts);
    EXPECT_EQ(Read(without).images, Read(pdf).images);
    doc->Close(1);
    ASSERT_EQ(doc->Load(without, 1), kPdfLoadOk);

    ASSERT_EQ(page->RestoreContent(added.get()), 1);
    const QString back = SaveChecked(doc.get(), QStringLiteral("back.pdf"));
    EXPECT_EQ(Render(back), Render(withThem));
    EXPECT_EQ(Read(back).fonts, Read(withThem).fonts);
    EXPECT_EQ(Read(back).images, Read(withThem).images);
    EXPECT_EQ(vtest::RunTool(QStringLiteral("pdftotext"), {back, QStringLiteral("-")}).out,
              vtest::RunTool(QStringLiteral("pdftotext"), {withThem, QStringLiteral("-")}).out);
}

// Captures share the page's objects until one side changes them. An object changed after the page
// was captured (moved, cropped, typed into), then changed again after the page was put back, leaves
// each capture as it was taken: each state is judged after the page was written from its objects
// again (a neighbouring box nudged away and back), not only from the bytes put back.
TEST_F(ContentStateTest, TheEditionGrowsWithEveryChangeToTheObjectsAndOnlyThen)
{
    // Frames on the screen are kept while the edition stays: a change it misses leaves a frame
    // where nothing is, and one counted for a read throws the kept frames away on every paint.
    AllowMessages();
    const QString pdf = MakePdfFromContents(
        QStringLiteral("edition.pdf"), {QString::fromLatin1(kPage) + QStringLiteral("0 0 1 rg 200 20 40 40 re f\n")},
        300, 300, QStringLiteral("%%Font F1 Helvetica\n"));
    DocPtr doc = Open(pdf);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_GT(page->GetObjectCount(), 0);
    Ptr<IPdfEngineContentState> first(page->CaptureContent());
    ASSERT_TRUE(first);
    auto box = [&] { return page->GetObjectAt(220, 40, 0); };

    using Step = std::function<bool()>;
    const std::pair<const char*, Step> reads[] = {
        {"objects counted and their bounds read",
         [&] {
             for (int i = 0; i < page->GetObjectCount(); ++i)
                 page->GetObject(i)->GetBounds();
             return box() != nullptr;
         }},
        {"the page captured", [&] { return Ptr<IPdfEngineContentState>(page->CaptureContent()) != nullptr; }},
        {"compared with a capture", [&] { return page->IsContentAt(first.get()) == 1; }},
        {"paragraphs read", [&] { return analyser->Analyse(page.get()) == 1; }},
        {"regenerated unchanged", [&] { return page->Regenerate() == 1; }},
    };
    for (const auto& [name, read] : reads) {
        const unsigned before = page->GetContentEdition();
        ASSERT_TRUE(read()) << name;
        EXPECT_EQ(page->GetContentEdition(), before) << name;
    }

    const std::pair<const char*, Step> changes[] = {
        {"an object moved", [&] { return box() && box()->Translate(5, 0) == 1; }},
        {"objects removed",
         [&] {
             IPdfEnginePageObject* o = box();
             return o && page->RemoveObjects(&o, 1) == 1;
         }},
        {"the first state put back", [&] { return page->Regenerate() == 1 && page->RestoreContent(first.get()) == 1; }},
        {"text typed",
         [&] {
             if (analyser->Analyse(page.get()) != 1)
                 return false;
             for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
                 IPdfEngineParagraph* para = analyser->GetParagraph(i);
                 if (para->GetText().startsWith(QStringLiteral("Red")))
                     return para->InsertText(0, nullptr, 0, 0, U"New ", -1, -1, -1, nullptr) > 0 && para->Commit() == 1;
             }
             return false;
         }},
    };
    for (const auto& [name, change] : changes) {
        const unsigned before = page->GetContentEdition();
        ASSERT_TRUE(change()) << name;
        EXPECT_NE(page->GetContentEdition(), before) << name;
    }
    EXPECT_TRUE(page->IsContentAt(first.get()) == 0);
}

// Once the model wrote the page, it stands for the content only while the content is what it
// wrote: any other hand's change to it (other bytes, the stream's own buffer grown, a filter, more
// streams) has the model read again, and what it then counts is what the page now draws.
TEST_F(ContentStateTest, AWrittenModelIsReadAgainOnlyWhenAnotherHandChangedTheContent)
{
    AllowMessages();
    const QString pdf = MakePdfFromContents(
        QStringLiteral("written.pdf"), {QString::fromLatin1(kPage) + QStringLiteral("0 0 1 rg 200 20 40 40 re f\n")},
        300, 300, QStringLiteral("%%Font F1 Helvetica\n"));
    const char* kMore = "0 1 0 rg 100 20 30 30 re f\n";
    // Each change runs under the document's lock on the page's content as the model wrote it.
    using Change = std::function<void(fz_context*, pdf_document*, pdf_obj * page, pdf_obj * contents)>;
    const struct {
        const char* name;
        Change change;
        int added; // objects the page draws more than the model wrote; -1: none are read any more
    } cases[] = {
        {"nothing changed", [](fz_context*, pdf_document*, pdf_obj*, pdf_obj*) {}, 0},
        {"the same bytes in a stream of their own",
         [](fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* contents) {
             mu::Owned<fz_buffer> bytes(ctx, pdf_load_stream(ctx, contents));
             pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), pdf_add_stream(ctx, doc, bytes.get(), nullptr, 0));
         },
         0},
        {"other bytes in the same stream",
         [kMore](fz_context* ctx, pdf_document* doc, pdf_obj*, pdf_obj* contents) {
             mu::Owned<fz_buffer> was(ctx, pdf_load_stream(ctx, contents));
             unsigned char* data = nullptr;
             const size_t len = fz_buffer_storage(ctx, was.get(), &data);
             mu::Owned<fz_buffer> bytes(ctx, fz_new_buffer_from_copied_data(ctx, data, len));
             fz_append_string(ctx, bytes.get(), kMore);
             pdf_update_stream(ctx, doc, contents, bytes.get(), 0);
         },
         1},
        {"the stream's own buffer grown where it is",
         [kMore](fz_context* ctx, pdf_document*, pdf_obj*, pdf_obj* contents) {
             mu::Owned<fz_buffer> bytes(ctx, pdf_load_stream(ctx, contents));
             fz_append_string(ctx, bytes.get(), kMore);
         },
         1},
        {"the same buffer read through a filter",
         [](fz_context* ctx, pdf_document*, pdf_obj*, pdf_obj* contents) {
             pdf_dict_put(ctx, contents, PDF_NAME(Filter), PDF_NAME(ASCIIHexDecode));
         },
         -1},
        {"a second stream drawn after it",
         [kMore](fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* contents) {
             mu::Owned<fz_buffer> more(ctx, fz_new_buffer_from_copied_data(
                                                ctx, reinterpret_cast<const unsigned char*>(kMore), strlen(kMore)));
             pdf_obj* both = pdf_new_array(ctx, doc, 2);
             pdf_array_push(ctx, both, contents);
             pdf_array_push_drop(ctx, both, pdf_add_stream(ctx, doc, more.get(), nullptr, 0));
             pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), both);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = Open(pdf);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        auto* mu = dynamic_cast<MuPage*>(page.get());
        auto* muDoc = dynamic_cast<MuDocument*>(doc.get());
        ASSERT_TRUE(mu && muDoc);
        IPdfEnginePageObject* box = page->GetObjectAt(220, 40, 0);
        ASSERT_TRUE(box && box->Translate(5, 0) == 1);
        ASSERT_EQ(page->Regenerate(), 1); // the model writes the page
        const int written = page->GetObjectCount();
        {
            DocChange lock(muDoc->Mutex());
            fz_context* ctx = mu::Ctx();
            pdf_obj* pageObj = mu->PageObject();
            ASSERT_TRUE(mu::TryCall(
                ctx, [&] { c.change(ctx, muDoc->Pdf(), pageObj, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents))); }));
        }
        const unsigned edition = page->GetContentEdition();
        ASSERT_EQ(page->Regenerate(), 1); // nothing of the model's to write: the page is looked at again
        const int now = page->GetObjectCount();
        if (c.added == 0) {
            EXPECT_EQ(page->GetContentEdition(), edition) << "the model was read again";
            EXPECT_EQ(now, written);
        } else {
            EXPECT_NE(page->GetContentEdition(), edition) << "the model was kept";
            EXPECT_EQ(now, c.added < 0 ? 0 : written + c.added);
        }
    }
}

TEST_F(ContentStateTest, CapturesKeepTheirObjectsThroughLaterEdits)
{
    AllowMessages();
    const QString png = Picture(Qt::green, 8);
    using Edit = std::function<bool(IPdfEnginePage*, IPdfEngineStructAnalyser*, int round)>;
    const std::pair<QString, Edit> cases[] = {
        {QStringLiteral("moved"),
         [](IPdfEnginePage* page, IPdfEngineStructAnalyser*, int round) {
             IPdfEnginePageObject* box = page->GetObjectAt(220, 40, 0);
             return box && box->Translate(25.0f * float(round), 10) == 1;
         }},
        {QStringLiteral("cropped"),
         [](IPdfEnginePage* page, IPdfEngineStructAnalyser*, int round) {
             IPdfEnginePageObject* image = page->GetObjectAt(250, 250, 0);
             const float cut = 10.0f * float(round);
             return image && image->AsImage() &&
                    image->AsImage()->SetCrop(PdfRectF{200 + cut, 200, 260, 260 - cut}) == 1;
         }},
        {QStringLiteral("typed"),
         [](IPdfEnginePage* page, IPdfEngineStructAnalyser* analyser, int round) {
             if (analyser->Analyse(page) != 1)
                 return false;
             for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
                 IPdfEngineParagraph* para = analyser->GetParagraph(i);
                 if (para->GetText().startsWith(QStringLiteral("Red")))
                     return para->InsertText(0, nullptr, 0, 0, round == 1 ? U"Once " : U"Twice ", -1, -1, -1, nullptr) >
                                0 &&
                            para->Commit() == 1;
             }
             return false;
         }},
    };
    // Each case on its own document; a failed assertion ends only its case.
    auto run = [&](const QString& name, const Edit& edit) {
        const QString pdf =
            MakePdfFromContents(name + QStringLiteral(".pdf"),
                                {QString::fromLatin1(kPage) + QStringLiteral("0 0 1 rg 200 20 40 40 re f\n")}, 300, 300,
                                QStringLiteral("%%Font F1 Helvetica\n"));
        DocPtr doc = Open(pdf);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_TRUE(page->AddImageObject(png, PdfRectF{200, 200, 260, 260}));
        ASSERT_EQ(page->Regenerate(), 1);
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        int saved = 0;
        auto drawn = [&] {
            return Render(SaveChecked(doc.get(), name + QString::number(++saved) + QStringLiteral(".pdf")));
        };
        auto rewrite = [&] {
            IPdfEnginePageObject* box = page->GetObjectAt(85, 145, 0); // the yellow box
            ASSERT_TRUE(box);
            ASSERT_EQ(box->Translate(0, 30), 1);
            ASSERT_EQ(box->Translate(0, -30), 1);
            ASSERT_EQ(page->Regenerate(), 1);
        };

        Ptr<IPdfEngineContentState> before(page->CaptureContent());
        const QImage original = drawn();
        ASSERT_TRUE(edit(page.get(), analyser.get(), 1));
        ASSERT_EQ(page->Regenerate(), 1);
        Ptr<IPdfEngineContentState> after(page->CaptureContent());
        const QImage edited = drawn();
        ASSERT_NE(edited, original);

        ASSERT_EQ(page->RestoreContent(before.get()), 1); // undo
        rewrite();
        EXPECT_EQ(drawn(), original) << "the undo state took the later change";
        ASSERT_TRUE(edit(page.get(), analyser.get(), 2)); // a new change of the same object
        ASSERT_EQ(page->Regenerate(), 1);
        ASSERT_EQ(page->RestoreContent(after.get()), 1); // redo
        rewrite();
        EXPECT_EQ(drawn(), edited) << "the redo state took the change made after the undo";
        ASSERT_EQ(page->RestoreContent(before.get()), 1);
        rewrite();
        EXPECT_EQ(drawn(), original) << "the undo state took the change made after the undo";
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name.toStdString());
        run(name, edit);
    }
}

// A keystroke writes only the objects it changed and copies the rest of the content from the last
// write: an object it did not touch that changes afterwards (moved, removed, turned, or put back by
// undo of the page) is written with its change, and keeps it through the keystrokes after it.
TEST_F(ContentStateTest, ObjectsChangedBetweenKeystrokesAreWrittenWithTheirChange)
{
    AllowMessages();
    const QRgb yellow = qRgb(255, 255, 0);
    // The yellow box of kPage spans x 10-160 and y 140-170 in the page; pixels at 72 dpi run down.
    const QPoint boxAt(140, 300 - 165), belowBox(140, 300 - 55), turnedBoxAt(85, 300 - 100);
    struct Case {
        const char* name;
        std::function<bool(IPdfEnginePage*, IPdfEnginePageObject* box)> change;
        QPoint yellowAt, notYellowAt;
    };
    const Case cases[] = {
        {"moved", [](IPdfEnginePage*, IPdfEnginePageObject* box) { return box->Translate(0, -100) == 1; }, belowBox,
         boxAt},
        {"removed", [](IPdfEnginePage* page, IPdfEnginePageObject* box) { return page->RemoveObject(box) == 1; },
         QPoint(-1, -1), boxAt},
        {"turned", [](IPdfEnginePage*, IPdfEnginePageObject* box) { return box->Rotate(1) == 1; }, turnedBoxAt, boxAt},
        // Moved, then the page put back as captured before the move: the box is where it was.
        {"put back",
         [](IPdfEnginePage* page, IPdfEnginePageObject* box) {
             Ptr<IPdfEngineContentState> before(page->CaptureContent());
             return before && box->Translate(0, -100) == 1 && page->Regenerate() == 1 &&
                    page->RestoreContent(before.get()) == 1;
         },
         boxAt, belowBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = Open(MakePage(QStringLiteral("%1.pdf").arg(c.name)));
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        auto type = [&](const char32_t* text) {
            ASSERT_EQ(analyser->Analyse(page.get()), 1);
            for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
                IPdfEngineParagraph* para = analyser->GetParagraph(i);
                if (para->GetText().contains(QStringLiteral("Red title"))) {
                    ASSERT_GT(para->InsertText(0, nullptr, 0, 0, text, -1, -1, -1, nullptr), 0);
                    ASSERT_EQ(para->Commit(), 1);
                    return;
                }
            }
            FAIL() << "no title paragraph";
        };
        int saved = 0;
        auto check = [&] {
            const QImage drawn = Render(SaveChecked(doc.get(), QStringLiteral("%1-%2.pdf").arg(c.name).arg(++saved)));
            ASSERT_EQ(drawn.size(), QSize(300, 300));
            if (c.yellowAt.x() >= 0) {
                EXPECT_EQ(drawn.pixel(c.yellowAt), yellow);
            }
            EXPECT_NE(drawn.pixel(c.notYellowAt), yellow);
        };
        type(U"A");
        IPdfEnginePageObject* box = page->GetObjectAt(140, 165, 0);
        ASSERT_TRUE(box);
        ASSERT_TRUE(c.change(page.get(), box));
        ASSERT_EQ(page->Regenerate(), 1);
        check();
        type(U"B");
        check();
        EXPECT_TRUE(
            vtest::RunTool(QStringLiteral("pdftotext"),
                           {SaveChecked(doc.get(), QStringLiteral("%1-text.pdf").arg(c.name)), QStringLiteral("-")})
                .out.contains(QStringLiteral("BARed title")));
    }
}

// A font the editor added stays on the page while a Tf operator of the content names it, also
// where no glyph shows in it: the Tf words that name a font, as the content is searched for them.
TEST(ContentFontNames, ATfWordNamesTheNameItsLastSlashBegins)
{
    const std::string far(190, ' ');
    const struct {
        std::string content, name;
        bool named;
    } cases[] = {
        {"BT /VF1 12 Tf (a) Tj ET\n", "VF1", true},
        {"BT /VF12 12 Tf ET\n", "VF1", false},           // a longer name
        {"BT /VF1 9 TL /VF12 12 Tf ET\n", "VF12", true}, // its second slash
        {"BT /VF1 9 TL /VF12 12 Tf ET\n", "VF1", false}, // another slash nearer the Tf
        {"/VF1 12 Tfx\n", "VF1", false},                 // Tf not a word of its own
        {"/VF1 12 Tf", "VF1", true},                     // at the end of the content
        {"/VF1 12 Tf/VS2 8 Tf\n", "VS2", true},          // a delimiter right after
        {"/VF1Tf\n", "VF1", true},                       // the name runs into the Tf
        {"/VF1 " + far + "12 Tf\n", "VF1", true},        // 198 bytes after the slash
        {"/VF1 " + far + "   12 Tf\n", "VF1", false},    // over 200
        {"/VF1 12 TJ\n", "VF1", false},
        {"BT /F1 12 Tf (VF1 Tf) Tj ET\n", "VF1", false}, // no slash of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(mupm::NamesFont(c.content, c.name), c.named) << c.content.substr(0, 40) << " / " << c.name;
}
