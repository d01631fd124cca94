// Undo items of annotations: add, delete, move, reshape and colour, also after the page moved and
// across saves that re-bind the document to the written file. Results judged by qpdf.

#include "AnnotTestSupport.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotPopup.h"
#include "annot/AnnotSelection.h"
#include "annot/AnnotSettings.h"
#include "annot/AnnotUndo.h"
#include "app/RegProfile.h"
#include "engine/EngineHandles.h"
#include "engine/PdfTextPage.h"

#include <QRegularExpression>

using namespace annottest;

namespace {

class AnnotUndo : public DocFixture {
protected:
    CUndoManager* Undo() { return doc->GetUndoManager(); }
    // A new annotation recorded as the tools record it.
    IPdfEngineAnnot* AddRecorded(int pageIndex, int type, PdfRectF rect, bool withPopup)
    {
        // Made as a tool makes it: the recordings called off first.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        IPdfEngineAnnot* a = AddAnnot(pageIndex, type, rect);
        if (a && withPopup) {
            EXPECT_NE(CreateAnnotPopup(a, Page(pageIndex)), nullptr);
        }
        Undo()->AddItem(NewAnnotItem<CAnnotAddUndo>(doc.get(), Page(pageIndex), a));
        return a;
    }
};

TEST_F(AnnotUndo, ANewSquareWithDefaultsNameDatesAndPopupIsWrittenAsReadersExpect)
{
    OpenPages({kA4});
    CRegProfile profile(QStringLiteral("VorelPDFTest"), QStringLiteral("AnnotUndoSquare"));
    profile.DeleteSection(QStringLiteral("AnnotSetting"));
    CAnnotSettings settings(profile);
    AnnotSettingRecord* rec = settings.GetRecord(kPdfAnnotSquare);
    rec->borderColor = RGB(0x12, 0x34, 0x56);
    settings.Save(kPdfAnnotSquare);

    IPdfEngineAnnot* square = AddAnnot(0, kPdfAnnotSquare, {100, 600, 200, 700});
    ASSERT_NE(square, nullptr);
    CAnnotSettings fresh(profile);
    square->SetColor(fresh.GetRecord(kPdfAnnotSquare)->borderColor);
    square->SetName(NewAnnotName());
    square->SetDate(FormatPdfDateNow(), kPdfAnnotCreationDate);
    square->SetDate(FormatPdfDateNow(), kPdfAnnotModDate);
    square->SetAuthor(QStringLiteral("Tester"));
    square->UpdateAppearance();
    IPdfEngineAnnot* popup = CreateAnnotPopup(square, Page(0));
    ASSERT_NE(popup, nullptr);

    const QString saved = SaveAs(QStringLiteral("square.pdf"));
    ASSERT_TRUE(QpdfCheckOk(saved));
    const QpdfView pdf(saved);
    const QStringList refs = pdf.AnnotRefs(0);
    ASSERT_EQ(pdf.Subtypes(0), (QStringList{"Square", "Popup"}));
    const QJsonObject sq = pdf.Object(refs[0]);
    const QJsonArray c = sq.value("/C").toArray();
    ASSERT_EQ(c.size(), 3);
    EXPECT_NEAR(c[0].toDouble(), 0x12 / 255.0, 0.01);
    EXPECT_NEAR(c[1].toDouble(), 0x34 / 255.0, 0.01);
    EXPECT_NEAR(c[2].toDouble(), 0x56 / 255.0, 0.01);
    const QString nm = sq.value("/NM").toString().mid(2); // "u:" text
    EXPECT_EQ(nm.size(), 36);
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(nm).hasMatch())
        << nm.toStdString();
    EXPECT_TRUE(
        QRegularExpression(R"(^D:\d{14}[+-]\d\d'\d\d'$)").match(sq.value("/CreationDate").toString().mid(2)).hasMatch())
        << sq.value("/CreationDate").toString().toStdString();
    EXPECT_EQ(sq.value("/Popup").toString(), refs[1]);
    const QJsonObject pop = pdf.Object(refs[1]);
    EXPECT_EQ(pop.value("/F").toInt(), 28);
    EXPECT_EQ(pop.value("/Parent").toString(), refs[0]);
    EXPECT_EQ(pop.value("/T").toString(), QStringLiteral("u:Tester"));
}

TEST_F(AnnotUndo, AnAddUndoneAndRedoneAcrossSavesComesBackWithItsPopup)
{
    OpenPages({kA4});
    IPdfEngineAnnot* note = AddRecorded(0, kPdfAnnotSquare, {50, 50, 150, 120}, true);
    ASSERT_NE(note, nullptr);
    const int id = note->GetId();
    Undo()->Undo();
    EXPECT_EQ(Read([&] { return List(0)->GetById(id); }), nullptr);

    const QString first = SaveAs(QStringLiteral("first.pdf"));
    EXPECT_TRUE(QpdfView(first).Subtypes(0).isEmpty());

    Undo()->Redo(); // the written file no longer holds the annotation
    IPdfEngineAnnot* back = Read([&] { return List(0)->GetById(id); });
    ASSERT_NE(back, nullptr);
    ASSERT_NE(Read([&] { return back->GetPopup(); }), nullptr);
    EXPECT_EQ(doc->GetSelectionCount(), 1);
    EXPECT_EQ(doc->GetSelectionItem(0)->GetObject(), back);

    const QString second = SaveAs(QStringLiteral("second.pdf"));
    ASSERT_TRUE(QpdfCheckOk(second));
    const QpdfView pdf(second);
    ASSERT_EQ(pdf.Subtypes(0), (QStringList{"Square", "Popup"}));
    const QStringList refs = pdf.AnnotRefs(0);
    EXPECT_EQ(pdf.Object(refs[0]).value("/Popup").toString(), refs[1]);
    EXPECT_EQ(pdf.Object(refs[1]).value("/Parent").toString(), refs[0]);
    const auto show = vtest::RunTool("mutool", {"show", second, refs[0].section(' ', 0, 0)});
    EXPECT_TRUE(show.out.contains("/Square")) << show.out.toStdString();

    // And back again after the second save.
    Undo()->Undo();
    EXPECT_TRUE(QpdfView(SaveAs(QStringLiteral("third.pdf"))).Subtypes(0).isEmpty());
}

TEST_F(AnnotUndo, ADeletedInkCutInTwoComesBackAsTwoStrokesAfterASave)
{
    OpenPages({kA4});
    const auto strokes = [&](IPdfEngineAnnot* a) { return Read([&] { return a->GetStrokeCounts(nullptr, 0); }); };
    IPdfEngineAnnot* ink = nullptr;
    CAnnotReshapeUndo* cut = nullptr;
    // Drawn and cut as the pencil and the eraser do it: the recordings called off.
    Read([&] {
        ink = List(0)->Create(kPdfAnnotInk);
        ASSERT_NE(ink, nullptr);
        const PdfPointF stroke[] = {{100, 400}, {200, 400}, {300, 400}};
        ink->SetPoints(stroke, 3, 0);
        ink->UpdateAppearance();
        // The eraser's cut, recorded as a reshape.
        cut = NewAnnotItem<CAnnotReshapeUndo>(doc.get(), Page(0), ink);
        cut->oldShape = CaptureAnnotShape(ink);
        ASSERT_TRUE(ink->EraseInkRect({190, 390, 210, 410}));
        ASSERT_EQ(ink->GetStrokeCounts(nullptr, 0), 2);
        cut->newShape = CaptureAnnotShape(ink);
    });
    ASSERT_TRUE(ink && cut);
    Undo()->AddItem(cut);
    // Undo and redo of the cut keep the pieces apart.
    Undo()->Undo();
    EXPECT_EQ(strokes(ink), 1);
    Undo()->Redo();
    EXPECT_EQ(strokes(ink), 2);

    Select(0, ink);
    const int id = ink->GetId();
    Read([&] {
        auto* del = NewAnnotItem<CAnnotDeleteUndo>(doc.get(), Page(0), ink);
        List(0)->Remove(ink);
        doc->ClearSelection();
        Undo()->AddItem(del);
    });

    EXPECT_TRUE(QpdfView(SaveAs(QStringLiteral("deleted.pdf"))).Subtypes(0).isEmpty());
    Undo()->Undo();
    IPdfEngineAnnot* back = Read([&] { return List(0)->GetById(id); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(strokes(back), 2);
    const QString saved = SaveAs(QStringLiteral("restored.pdf"));
    ASSERT_TRUE(QpdfCheckOk(saved));
    const QpdfView pdf(saved);
    ASSERT_EQ(pdf.Subtypes(0), QStringList{"Ink"});
    EXPECT_EQ(pdf.Object(pdf.AnnotRefs(0)[0]).value("/InkList").toArray().size(), 2);
}

TEST_F(AnnotUndo, UndoneDeletesPutAnnotationsBackAtTheirPlaceInThePageOrder)
{
    OpenPages({kA4});
    // Three overlapping filled squares, the middle one with a pop-up; later ones draw on top.
    struct Box {
        PdfRectF rect;
        COLORREF fill;
        bool popup;
    };
    const Box boxes[] = {{{100, 480, 300, 680}, RGB(255, 0, 0), false},
                         {{200, 580, 400, 780}, RGB(0, 255, 0), true},
                         {{250, 630, 450, 830}, RGB(0, 0, 255), false}};
    std::vector<int> ids; // objects are replaced when a save re-binds the document; ids stay
    for (const Box& b : boxes) {
        IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, b.rect);
        ASSERT_NE(a, nullptr);
        a->SetInteriorColor(b.fill);
        a->UpdateAppearance();
        if (b.popup) {
            ASSERT_NE(CreateAnnotPopup(a, Page(0)), nullptr);
        }
        ids.push_back(a->GetId());
    }
    // Each square by its fill colour, pop-ups by their parent's, in the written /Annots order.
    const auto order = [](const QString& file) {
        const QpdfView pdf(file);
        QStringList names;
        for (const QString& ref : pdf.AnnotRefs(0)) {
            const QJsonObject o = pdf.Object(ref);
            const QJsonObject owner = o.contains("/Parent") ? pdf.Object(o.value("/Parent").toString()) : o;
            const QJsonArray ic = owner.value("/IC").toArray();
            const char* colour = ic.size() != 3           ? "?"
                                 : ic[0].toDouble() > 0.5 ? "red"
                                 : ic[1].toDouble() > 0.5 ? "green"
                                                          : "blue";
            names << o.value("/Subtype").toString().mid(1) + ":" + colour;
        }
        return names.join(' ');
    };
    const QString before = order(SaveAs(QStringLiteral("before.pdf")));
    ASSERT_EQ(before, "Square:red Square:green Popup:green Square:blue");

    const auto deleteAndUndo = [&](std::vector<int> which) {
        doc->ClearSelection();
        for (int i : which)
            Select(0, Read([&] { return List(0)->GetById(ids[size_t(i)]); }));
        CAnnotSelection selection(&app);
        ASSERT_EQ(selection.DeleteSelected(doc.get(), nullptr), 1);
        ASSERT_EQ(Read([&] { return List(0)->GetCount(); }),
                  4 - int(which.size()) - (std::count(which.begin(), which.end(), 1) ? 1 : 0));
        Undo()->Undo();
    };
    // The middle one alone, then all three selected in a mixed order: one undo each time.
    const std::vector<std::vector<int>> cases = {{1}, {2, 0, 1}};
    for (const auto& which : cases) {
        deleteAndUndo(which);
        const QString saved = SaveAs(QStringLiteral("undone%1.pdf").arg(which.size()));
        ASSERT_TRUE(QpdfCheckOk(saved));
        EXPECT_EQ(order(saved), before) << which.size() << " deleted";
        // The view draws them in that order: where the green and blue squares overlap, blue.
        const QImage overlap = Grab({320, 700, 390, 770});
        const int blue = CountPixels(overlap, [](QRgb c) { return qBlue(c) > 200 && qGreen(c) < 80; });
        EXPECT_GT(blue, overlap.width() * overlap.height() * 9 / 10) << which.size() << " deleted";
    }
    // Redo takes them off again, and a second undo puts them back in place once more.
    Undo()->Redo();
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 0);
    Undo()->Undo();
    EXPECT_EQ(order(SaveAs(QStringLiteral("again.pdf"))), before);
}

TEST_F(AnnotUndo, ItemsFindTheirPageAfterItMovedAndChangeNothingWhenTheAnnotationIsGone)
{
    OpenPages({kA4, kLetter});
    IPdfEngineAnnot* a = AddAnnot(1, kPdfAnnotSquare, {10, 10, 60, 60});
    ASSERT_NE(a, nullptr);
    PdfRectF before;
    auto* move = Read([&] {
        a->GetRect(&before);
        auto* item = NewAnnotItem<CAnnotMoveUndo>(doc.get(), Page(1), a);
        item->dx = 5;
        item->dy = -3;
        a->Move(5, -3);
        return item;
    });
    Undo()->AddItem(move);

    ASSERT_EQ(doc->MovePages(0, {1}), 1); // the Letter page goes first
    ASSERT_EQ(Read([&] { return Page(0)->GetAnnotList()->GetById(a->GetId()); }), a);
    PdfRectF after;
    // The item run as the undo manager runs it: recorded with index 1, found by its engine page at
    // index 0.
    Read([&] {
        move->Undo();
        a->GetRect(&after);
    });
    EXPECT_NEAR(after.left, before.left, 0.01);
    EXPECT_NEAR(after.bottom, before.bottom, 0.01);

    // Gone from the page: the item changes nothing, and does not fail.
    Read([&] {
        Page(0)->GetAnnotList()->Remove(a);
        move->Redo();
        a->GetRect(&after);
    });
    EXPECT_NEAR(after.left, before.left, 0.01);
}

TEST_F(AnnotUndo, OneListPerPageOutlivesReleasedAndRebuiltPageObjects)
{
    OpenPages({kA4, kA4});
    IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, {10, 10, 60, 60});
    Select(0, a);
    // The find pane releases the engine objects of pages it has searched.
    Page(0)->ReleaseEngineObjects();
    EXPECT_EQ(Read([&] { return Page(0)->GetAnnotList()->GetAt(0); }), a);
    EXPECT_EQ(a->GetType(), kPdfAnnotSquare);
    EXPECT_EQ(Page(0)->IsSelected(a), 1);
    // A page operation rebuilds the page objects: entries naming them go, the annotation stays.
    ASSERT_EQ(doc->MovePages(2, {0}), 1);
    EXPECT_EQ(doc->GetSelectionCount(), 0);
    // Lists keep their pages open; the engine still reads each page at its new place.
    const RecordingsCalledOff off(doc->GetEngineDocument()); // read as a user's action reads
    for (int i : {0, 1}) {
        EngineRef<IPdfEnginePage> p(doc->GetEngineDocument()->GetPage(i));
        EngineRef<IPdfEngineTextPage> text(p ? p->GetTextPage() : nullptr);
        ASSERT_TRUE(text && text->Prepare());
        EXPECT_EQ(text->GetText(0, text->GetCharCount() - 1).trimmed(),
                  i == 0 ? QStringLiteral("P2") : QStringLiteral("P1"));
    }
    EXPECT_EQ(Page(1)->GetAnnotList()->GetAt(0), a);
}

TEST_F(AnnotUndo, ColourItemsChangeOnlyTheTypesTheyBelongTo)
{
    OpenPages({kA4});
    const struct {
        int type;
        bool fill;
        bool changesColour;   // /C
        bool changesInterior; // /IC
    } cases[] = {
        {kPdfAnnotSquare, false, true, false},   {kPdfAnnotSquare, true, false, true},
        {kPdfAnnotNote, false, false, false},    {kPdfAnnotNote, true, true, false},
        {kPdfAnnotHighlight, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " fill " << c.fill);
        IPdfEngineAnnot* a = AddAnnot(0, c.type, {100, 100, 150, 150});
        ASSERT_NE(a, nullptr);
        // The item made and run as the tools and the undo manager run it: recordings called off.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        if (c.type == kPdfAnnotHighlight) {
            const PdfPointF quad[4] = {{100, 150}, {150, 150}, {100, 100}, {150, 100}};
            a->SetPoints(quad, 4, 0);
        }
        a->SetColor(0x0000FF);
        if (c.type == kPdfAnnotSquare)
            a->SetInteriorColor(0x0000FF);
        CAnnotColorUndo* item = c.fill ? NewAnnotItem<CAnnotFillColorUndo>(doc.get(), Page(0), a)
                                       : NewAnnotItem<CAnnotColorUndo>(doc.get(), Page(0), a);
        item->type = c.type;
        item->oldColor = 0x0000FF;
        item->newColor = 0x00FF00;
        Undo()->AddItem(item);
        item->Redo();
        std::uint32_t colour = 0, interior = 0;
        a->GetColor(&colour);
        a->GetInteriorColor(&interior);
        EXPECT_EQ(colour == 0x00FF00, c.changesColour);
        EXPECT_EQ(interior == 0x00FF00, c.changesInterior);
        item->Undo();
        a->GetColor(&colour);
        EXPECT_EQ(colour, 0x0000FFu);
        EXPECT_TRUE(item->GetName().isEmpty());
    }
}

} // namespace
