// Comments another program wrote (fixtures/annot/producer-annots.pdf, made by
// make-producer-annots.py, each with an appearance of its own): a change and its undo give every
// comment back as it was, appearance and box included, in the view and in the written file
// (judged by mutool draw and qpdf).

#include "AnnotTestSupport.h"

#include "annot/AnnotDragParts.h"
#include "annot/AnnotHandlerBase.h"
#include "annot/AnnotPopup.h"
#include "annot/NotePopupWnd.h"
#include "annot/panes/AnnotEditPane.h"
#include "annot/panes/AnnotPropertyPane.h"
#include "app/UndoManager.h"
#include "engine/RecordingsOff.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlClasses.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>

using namespace annottest;

namespace {

class ProducerAnnots : public ToolsDocFixture {
protected:
    void SetUp() override
    {
        Start(vtest::Fixture(QStringLiteral("annot/producer-annots.pdf")));
        if (view)
            view->SetZoomMode(1, 0.6f); // the whole page in view
    }
    // The annotation with this /NM (the fixture names each one).
    IPdfEngineAnnot* Named(const QString& name)
    {
        return Read([&]() -> IPdfEngineAnnot* {
            for (int i = 0; i < List(0)->GetCount(); ++i)
                if (List(0)->GetAt(i)->GetName() == name)
                    return List(0)->GetAt(i);
            return nullptr;
        });
    }
    CAnnotHandlerBase* HandlerOf(IPdfEngineAnnot* a)
    {
        return dynamic_cast<CAnnotHandlerBase*>(app.FindAnnotHandlerByType(a->GetType()));
    }
    PdfRectF RectOf(IPdfEngineAnnot* a)
    {
        PdfRectF r{};
        Read([&] { a->GetRect(&r); });
        return r;
    }
    // The page as the view shows it once drawn, nothing selected.
    QImage Seen()
    {
        doc->ClearSelection();
        EXPECT_TRUE(vtest::WaitUntil([&] { return view->IsRenderComplete(); }));
        view->repaint();
        const QRect page = Page(0)->PageToDevice(PdfRectF{0, 0, 612, 792}).ToQt();
        return view->grab(page.intersected(view->rect())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Page 1 of a file as mutool draws it at 72 dpi.
    QImage Drawn(const QString& file) { return vtest::MutoolRender(dir, file, 0, 72); }
    CUndoManager* Undo() { return doc->GetUndoManager(); }
    // A drag of a part of the selected annotation between two page points, ended as the view ends it.
    void Drag(CAnnotHandlerBase* h, CBrxEdtPage* page, IPdfEngineAnnot* a, int part, PdfPointF from, PdfPointF to)
    {
        doc->ClearSelection();
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(a, page);
        doc->AddToSelection(&entry);
        doc->SetCachedObject(&entry);
        const CPoint press = page->PageToDevice(from), release = page->PageToDevice(to);
        h->ApplyDrag(page, a, part, &press, &release);
    }
};

// Each change a user makes to a producer's comment, undone: the view and the written file draw the
// page exactly as the original, and the comment keeps its producer's box and appearance stream.
TEST_F(ProducerAnnots, AChangeUndoneGivesBackTheProducersAppearanceAndBox)
{
    if (testing::Test::IsSkipped())
        return;
    const QImage original = Drawn(path);
    ASSERT_FALSE(original.isNull());
    const QpdfView source(path);
    const struct {
        const char* name;
        const char* change;
        std::function<void(CAnnotHandlerBase*, CBrxEdtPage*, IPdfEngineAnnot*)> apply;
    } cases[] = {
        {"hl-1", "recolour", [](auto* h, auto* p, auto* a) { h->SetFillColor(p, a, 0x0000FF); }},
        {"hl-1", "opacity", [](auto* h, auto* p, auto* a) { h->SetOpacity(p, a, 0.3f); }},
        {"note-1", "recolour", [](auto* h, auto* p, auto* a) { h->SetFillColor(p, a, 0x00FF00); }},
        {"square-1", "recolour", [](auto* h, auto* p, auto* a) { h->SetColor(p, a, 0x0000FF); }},
        {"square-1", "border", [](auto* h, auto* p, auto* a) { h->SetBorderWidth(p, a, 7); }},
        {"square-1", "resize",
         [this](auto* h, auto* p, auto* a) {
             Drag(h, p, a, kDragBottom, {130, 200}, {130, 150});
         }},
        {"note-1", "move",
         [this](auto* h, auto* p, auto* a) {
             Drag(h, p, a, kDragMove, {410, 660}, {310, 610});
         }},
    };
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.change);
        IPdfEngineAnnot* a = Named(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr);
        const PdfRectF box = RectOf(a);
        const QByteArray date = Read([&] { return a->GetDate(kPdfAnnotModDate); });
        const QImage shown = Seen();
        const int before = Undo()->GetPosition();
        {
            const RecordingsCalledOff off(doc->GetEngineDocument());
            c.apply(HandlerOf(a), Page(0), a);
        }
        ASSERT_EQ(Undo()->GetPosition(), before + 1) << "one undo step";
        EXPECT_NE(Read([&] { return a->GetDate(kPdfAnnotModDate); }), date) << "/M follows the change";
        const QString changed = SaveAs(QStringLiteral("changed-%1.pdf").arg(at));
        EXPECT_GT(vtest::CompareImages(Drawn(changed), original, 8).overTolerance, 0.0) << "the change shows";
        Undo()->Undo();
        a = Named(QString::fromLatin1(c.name)); // the save re-bound the document to the written file
        ASSERT_NE(a, nullptr);
        const PdfRectF back = RectOf(a);
        EXPECT_EQ(back.left, box.left);
        EXPECT_EQ(back.bottom, box.bottom);
        EXPECT_EQ(back.right, box.right);
        EXPECT_EQ(back.top, box.top);
        EXPECT_EQ(Read([&] { return a->GetDate(kPdfAnnotModDate); }), date) << "/M comes back with the rest";
        EXPECT_EQ(vtest::CompareImages(Seen(), shown, 0).maxDiff, 0) << "the view draws as before";
        const QString undone = SaveAs(QStringLiteral("undone-%1.pdf").arg(at));
        ASSERT_TRUE(QpdfCheckOk(undone));
        EXPECT_EQ(vtest::CompareImages(Drawn(undone), original, 0).maxDiff, 0)
            << "the written page draws as the original";
        // Redo gives the change back after a save re-bound the document.
        Undo()->Redo();
        EXPECT_EQ(
            vtest::CompareImages(Drawn(SaveAs(QStringLiteral("redone-%1.pdf").arg(at))), Drawn(changed), 0).maxDiff, 0);
        Undo()->Undo();
        ++at;
    }
    // The producer's own appearance streams are written again as they were.
    const QString last = SaveAs(QStringLiteral("last.pdf"));
    const QpdfView written(last);
    for (const char* name : {"hl-1", "note-1"}) {
        SCOPED_TRACE(name);
        QString was, is;
        for (const QString& ref : source.AnnotRefs(0))
            if (source.Object(ref).value("/NM").toString() == QStringLiteral("u:") + name)
                was = source.Object(ref).value("/AP").toObject().value("/N").toString();
        for (const QString& ref : written.AnnotRefs(0))
            if (written.Object(ref).value("/NM").toString() == QStringLiteral("u:") + name)
                is = written.Object(ref).value("/AP").toObject().value("/N").toString();
        ASSERT_FALSE(was.isEmpty());
        ASSERT_FALSE(is.isEmpty());
        EXPECT_EQ(written.Object(is).value("/BBox"), source.Object(was).value("/BBox"));
    }
}

} // namespace

namespace {

TEST_F(ProducerAnnots, WhatIsNotDrawnIsNeitherHitNorSelected)
{
    if (testing::Test::IsSkipped())
        return;
    const struct {
        float x, y;
        const char* selected; // "" for nothing
    } clicks[] = {
        {150, 405, ""},         // the hidden square (/F 2) over text
        {400, 405, ""},         // the no-view square (/F 32)
        {190, 230, "square-1"}, // a hidden note over a visible square: the square is hit
        {100, 230, "square-1"}, // the visible square alone
        {410, 660, "note-1"},   // a visible note
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        doc->ClearSelection();
        Click(c.x, c.y);
        QString name;
        if (doc->GetSelectionCount() == 1)
            name =
                Read([&] { return static_cast<IPdfEngineAnnot*>(doc->GetSelectionItem(0)->GetObject())->GetName(); });
        EXPECT_EQ(doc->GetSelectionCount(), c.selected[0] ? 1 : 0);
        EXPECT_EQ(name, QString::fromLatin1(c.selected));
    }
    // Delete after a click on the hidden square removes nothing.
    doc->ClearSelection();
    Click(150, 405);
    const int count = Read([&] { return List(0)->GetCount(); });
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), count);
}

// Every text string of a written file's objects, as qpdf reads them.
QStringList WrittenTexts(const QString& file)
{
    const auto r =
        vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), file});
    QStringList out;
    std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& v) {
        if (v.isString())
            out << v.toString();
        else if (v.isArray())
            for (const QJsonValue& e : v.toArray())
                walk(e);
        else if (v.isObject())
            for (const QJsonValue& e : v.toObject())
                walk(e);
    };
    walk(QJsonDocument::fromJson(r.out.toUtf8()).object());
    return out;
}

TEST_F(ProducerAnnots, ADeletedNoteTakesItsRepliesAndPopupAndUndoBringsThemBack)
{
    if (testing::Test::IsSkipped())
        return;
    const QStringList texts = {QStringLiteral("u:A bold word here"), QStringLiteral("u:A reply to the note")};
    for (const QString& t : texts)
        ASSERT_TRUE(WrittenTexts(path).contains(t)) << t.toStdString();
    doc->ClearSelection();
    Click(410, 660);
    ASSERT_EQ(doc->GetSelectionCount(), 1);
    const int before = Read([&] { return List(0)->GetCount(); });
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), before - 3) << "the note, its pop-up and its reply";
    const QString deleted = SaveAs(QStringLiteral("deleted.pdf"));
    ASSERT_TRUE(QpdfCheckOk(deleted));
    const QStringList left = WrittenTexts(deleted);
    for (const QString& t : texts)
        EXPECT_FALSE(left.contains(t)) << t.toStdString();
    EXPECT_EQ(QpdfView(deleted).Subtypes(0).count(QStringLiteral("Text")), 2); // the bottom and the hidden note

    // One undo step, after the save re-bound the document: all three back, linked as before.
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), before);
    const QString back = SaveAs(QStringLiteral("back.pdf"));
    const QpdfView pdf(back);
    QString note, reply, popup;
    for (const QString& ref : pdf.AnnotRefs(0)) {
        const QString nm = pdf.Object(ref).value("/NM").toString();
        if (nm == QLatin1String("u:note-1"))
            note = ref;
        else if (nm == QLatin1String("u:reply-1"))
            reply = ref;
        else if (pdf.Object(ref).value("/Subtype").toString() == QLatin1String("/Popup"))
            popup = ref;
    }
    ASSERT_FALSE(note.isEmpty());
    ASSERT_FALSE(reply.isEmpty());
    ASSERT_FALSE(popup.isEmpty());
    EXPECT_EQ(pdf.Object(reply).value("/IRT").toString(), note);
    EXPECT_EQ(pdf.Object(note).value("/Popup").toString(), popup);
    EXPECT_EQ(pdf.Object(popup).value("/Parent").toString(), note);
    EXPECT_EQ(vtest::CompareImages(Drawn(back), Drawn(path), 0).maxDiff, 0);
}

} // namespace

namespace {

TEST_F(ProducerAnnots, TypingAfterADoubleClickOnANoteGoesIntoItsTextAndItsPopupShowsWhole)
{
    if (testing::Test::IsSkipped())
        return;
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    IPdfEngineAnnot* note = Named(QStringLiteral("note-1"));
    ASSERT_NE(note, nullptr);
    const QPoint at = At(410, 660);
    Send(view, QEvent::MouseButtonPress, at);
    Send(view, QEvent::MouseButtonRelease, at);
    Send(view, QEvent::MouseButtonDblClick, at);
    Send(view, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
    CNotePopupWnd* popup = popups->Find(note);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    CAnnotHandlerBase* handler = HandlerOf(note);
    // An open action bar (a pop-up window) would take every key.
    EXPECT_TRUE(!handler->GetEditPane() || !handler->GetEditPane()->isVisible()) << "no action bar over the text";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    host->activateWindow(); // the desktop gives the window back its activation once the bar is gone
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    ASSERT_EQ(QApplication::focusWidget(), popup->Edit()) << "the keys go to the note's text";
    QTest::keyClicks(QApplication::focusWidget(), " too");
    EXPECT_EQ(popup->Edit()->toPlainText(), QStringLiteral("A bold word here too"));

    // The producer's pop-up rectangle (180 x 200 points, here at 60 %) is widened and heightened
    // until its caption and a few lines of text show whole above the swatches.
    const QSize least = popup->SmallestSize();
    EXPECT_GE(popup->width(), least.width());
    EXPECT_GE(popup->height(), least.height());
    EXPECT_LT(popup->Edit()->geometry().bottom(), popup->SwatchRect(0).top() - 8);
    EXPECT_GE(popup->Edit()->height(), 3 * QFontMetrics(popup->Edit()->font()).lineSpacing());
}

// The pop-up a new note gets stays on its page wherever the note is, also at the page's bottom.
TEST_F(ProducerAnnots, ANewPopupStaysOnThePage)
{
    if (testing::Test::IsSkipped())
        return;
    const PdfRectF notes[] = {{300, 10, 320, 30}, {5, 5, 25, 25}, {590, 770, 610, 790}, {300, 400, 320, 420}};
    for (const PdfRectF& n : notes) {
        SCOPED_TRACE(testing::Message() << n.left << "," << n.bottom);
        IPdfEngineAnnot* note = AddAnnot(0, kPdfAnnotNote, n);
        ASSERT_NE(note, nullptr);
        IPdfEngineAnnot* made = CreateAnnotPopup(note, Page(0));
        ASSERT_NE(made, nullptr);
        const PdfRectF r = RectOf(made);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.bottom, 0);
        EXPECT_LE(r.right, 612);
        EXPECT_LE(r.top, 792);
        EXPECT_GT(r.right - r.left, 100);
        EXPECT_GT(r.top - r.bottom, 60);
    }
}

} // namespace

namespace {

// Every type another writer left without an appearance of its own (fixtures/annot/every-type.pdf):
// a recolour and an opacity change undone write the page as an untouched save writes it.
class EveryTypeUndo : public ProducerAnnots {
protected:
    void SetUp() override
    {
        Start(vtest::Fixture(QStringLiteral("annot/every-type.pdf")));
        if (view)
            view->SetZoomMode(1, 0.6f);
    }
};

TEST_F(EveryTypeUndo, ChangesUndoneWriteThePageAsItWas)
{
    if (testing::Test::IsSkipped())
        return;
    const QImage untouched = Drawn(SaveAs(QStringLiteral("untouched.pdf")));
    ASSERT_FALSE(untouched.isNull());
    const int count = Read([&] { return List(0)->GetCount(); });
    int judged = 0;
    for (int i = 0; i < count; ++i) {
        IPdfEngineAnnot* a = Read([&] { return List(0)->GetAt(i); });
        const int type = Read([&] { return a->GetType(); });
        CAnnotHandlerBase* h = HandlerOf(a);
        if (!h || type == kPdfAnnotLink)
            continue;
        SCOPED_TRACE(testing::Message() << "type " << type);
        const int id = Read([&] { return a->GetId(); });
        {
            const RecordingsCalledOff off(doc->GetEngineDocument());
            if (IsShapeAnnotType(type))
                h->SetColor(Page(0), a, 0x00FF00);
            else
                h->SetFillColor(Page(0), a, 0x00FF00);
            h->SetOpacity(Page(0), a, 0.4f);
        }
        Undo()->Undo();
        Undo()->Undo();
        EXPECT_EQ(vtest::CompareImages(Drawn(SaveAs(QStringLiteral("undone-%1.pdf").arg(id))), untouched, 0).maxDiff,
                  0);
        ++judged;
    }
    EXPECT_GE(judged, 12); // the shapes, the markups and the note
}

} // namespace

namespace {

// The shape pane's sliders show each value live while dragged and record the change once: its
// undo gives back the producer's double frame, not one rebuilt while the thumb moved.
TEST_F(ProducerAnnots, ASliderDragUndoneGivesBackTheProducersAppearance)
{
    if (testing::Test::IsSkipped())
        return;
    RegisterSkinnedControlClasses();
    const QImage original = Drawn(path);
    IPdfEngineAnnot* square = Named(QStringLiteral("square-2"));
    ASSERT_NE(square, nullptr);
    Click(445, 205); // on its frame
    CAnnotEditPane* bar = HandlerOf(square)->GetEditPane();
    ASSERT_NE(bar, nullptr);
    ClickControl(bar, IDC_ANNOT_EDIT_PANE_PROPERTY);
    auto* pane = dynamic_cast<CAnnotPropertyPane*>(bar->GetPropertyPane());
    ASSERT_NE(pane, nullptr);
    const struct {
        const char* slider;
        std::function<void(bool)> move;
    } drags[] = {
        {"opacity", [&](bool end) { pane->SlideOpacity(end ? 40 : 70, end); }},
        {"thickness", [&](bool end) { pane->SlideThickness(end ? 9 : 6, end); }},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.slider);
        const int before = Undo()->GetPosition();
        d.move(false);
        d.move(false);
        d.move(true);
        EXPECT_EQ(Undo()->GetPosition(), before + 1);
        Undo()->Undo();
        const QString undone = SaveAs(QStringLiteral("slid-%1.pdf").arg(d.slider));
        EXPECT_EQ(vtest::CompareImages(Drawn(undone), original, 0).maxDiff, 0);
        square = Named(QStringLiteral("square-2")); // the save re-bound the document
        ASSERT_NE(square, nullptr);
        Click(445, 205);
        bar = HandlerOf(square)->GetEditPane();
        ASSERT_NE(bar, nullptr);
        ClickControl(bar, IDC_ANNOT_EDIT_PANE_PROPERTY);
        pane = dynamic_cast<CAnnotPropertyPane*>(bar->GetPropertyPane());
        ASSERT_NE(pane, nullptr);
    }
}

} // namespace
