// Notes placed with the note tool and the pop-up windows of annotations: typing a comment, the
// close icon, saving with text still in the window, rich text replaced by the typed text.

#include "AnnotTestSupport.h"

#include "annot/AnnotModule.h"
#include "annot/NoteConnector.h"
#include "annot/NotePopupWnd.h"
#include "app/AppFactories.h"
#include "app/Language.h"
#include "docview/InputFactories.h"
#include "tests/app/LanguageFilesTest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>

using namespace annottest;

namespace {

class NotePopups : public ToolsDocFixture {
protected:
    void DoubleClick(float x, float y)
    {
        Click(x, y);
        Send(view, QEvent::MouseButtonDblClick, At(x, y));
        Send(view, QEvent::MouseButtonRelease, At(x, y));
    }
    CNotePopupWnd* PopupOf(IPdfEngineAnnot* annot) { return popups->Find(annot); }
    // The test's reads of the document are made as a user's action makes them, not as a paint: the
    // page's recordings are called off while they run.
    IPdfEngineAnnot* FirstOfType(int type)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        for (int i = 0; i < List(0)->GetCount(); ++i)
            if (List(0)->GetAt(i)->GetType() == type)
                return List(0)->GetAt(i);
        return nullptr;
    }
    QString ContentsOf(IPdfEngineAnnot* annot)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        return annot->GetContents();
    }
    PdfRectF RectOf(IPdfEngineAnnot* annot)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        PdfRectF r;
        annot->GetRect(&r);
        return r;
    }
    // The first annotation of a subtype in a written file, as qpdf reads it.
    static QJsonObject Written(const QString& file, const QString& subtype)
    {
        const QpdfView v(file);
        for (const QString& ref : v.AnnotRefs(0))
            if (v.Object(ref).value("/Subtype").toString() == subtype)
                return v.Object(ref);
        return {};
    }
};

TEST_F(NotePopups, ANotePlacedTypedAndClosedIsSavedWithItsText)
{
    Start();
    ASSERT_EQ(app.SetCurrentTool("Note", 1), 1);
    Click(200, 500);
    IPdfEngineAnnot* note = FirstOfType(kPdfAnnotNote);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), 1);
    ASSERT_EQ(doc->GetSelectionCount(), 1);
    QString name;
    doc->GetSelectionItem(0)->GetName(name);
    EXPECT_EQ(name, QStringLiteral("Annot_StickNote"));
    const PdfRectF r = RectOf(note);
    EXPECT_NEAR(r.left, 200, 1.5);
    EXPECT_NEAR(r.top, 500, 1.5);

    CNotePopupWnd* popup = PopupOf(note);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->Edit()->hasFocus()); // the comment can be typed at once
    QTest::keyClicks(popup->Edit(), "abc");
    EXPECT_EQ(ContentsOf(note), QString()); // not yet written
    const QPoint close = popup->CloseRect().center();
    Send(popup, QEvent::MouseButtonPress, close);
    Send(popup, QEvent::MouseButtonRelease, close);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(ContentsOf(note), QStringLiteral("abc"));

    const QString saved = SaveAs("note.pdf");
    EXPECT_TRUE(QpdfCheckOk(saved));
    const QJsonObject written = Written(saved, "/Text");
    EXPECT_EQ(written.value("/Contents").toString(), QStringLiteral("u:abc"));
    EXPECT_EQ(written.value("/Name").toString(), QStringLiteral("/Comment"));
    EXPECT_NE(written.value("/NM").toString(), QStringLiteral("u:Comment"));
    EXPECT_FALSE(written.value("/NM").toString().isEmpty());
    EXPECT_TRUE(written.contains("/Popup"));
}

TEST_F(NotePopups, TextStillInAnOpenPopupIsSavedAndUnchangedTextChangesNothing)
{
    Start();
    app.SetCurrentTool("Note", 1);
    Click(200, 500);
    app.SetCurrentTool("Hand", 1);
    CNotePopupWnd* popup = PopupOf(FirstOfType(kPdfAnnotNote));
    ASSERT_NE(popup, nullptr);
    QTest::keyClicks(popup->Edit(), "typed, not closed");
    // Saved with the focus still in the window (as Ctrl+S does).
    QString saved = SaveAs("open.pdf");
    EXPECT_EQ(Written(saved, "/Text").value("/Contents").toString(), QStringLiteral("u:typed, not closed"));
    EXPECT_EQ(doc->IsModified(), 0);

    // After the save the annotations are read anew: a double click opens a window for them.
    IPdfEngineAnnot* note = FirstOfType(kPdfAnnotNote);
    const PdfRectF r = RectOf(note);
    DoubleClick(r.left + 10, r.top - 10);
    popup = PopupOf(note);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Edit()->toPlainText(), QStringLiteral("typed, not closed"));
    // Closing it unchanged writes nothing and leaves the document unmodified.
    popup->ClosePopup();
    EXPECT_EQ(doc->IsModified(), 0);
    // Removing the note takes its window along.
    Click(r.left + 10, r.top - 10);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(PopupOf(note), nullptr);
}

TEST_F(NotePopups, ASaveOverTheSameFileClosesThePopupsOfTheAnnotationsItReplaced)
{
    Start();
    app.SetCurrentTool("Note", 1);
    Click(200, 500);
    app.SetCurrentTool("Hand", 1);
    IPdfEngineAnnot* before = FirstOfType(kPdfAnnotNote);
    QPointer<CNotePopupWnd> popup = PopupOf(before);
    ASSERT_FALSE(popup.isNull());
    QTest::keyClicks(popup->Edit(), "kept");
    // Ctrl+S onto the open file: the engine reads the written file again and the annotation the
    // window wrote into is gone, so the window must not paint or write through it any more.
    ASSERT_EQ(doc->Save(), 1);
    EXPECT_EQ(PopupOf(before), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(Written(path, "/Text").value("/Contents").toString(), QStringLiteral("u:kept"));
    EXPECT_EQ(doc->IsModified(), 0);
    view->grab(); // paints whatever windows are left
}

// A note whose rich text makes one word bold, edited in its pop-up at several caret places: the
// written /RC keeps the bold word bold and reads as the new plain text; undo gives both back.
TEST_F(NotePopups, RichTextStaysRichThroughAnEditAndItsUndo)
{
    const QString raw = dir.filePath("raw.pdf"), fixed = dir.filePath("rich.pdf");
    const QByteArray rich = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\"><p>A <span "
                            "style=\"font-weight:bold\">bold</span> word</p></body>";
    {
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.7\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
                "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Annots[4 0 R 5 0 R]>> endobj\n"
                "4 0 obj <</Type/Annot/Subtype/Text/Rect[100 600 120 620]/Contents(A bold word)"
                "/RC(" +
                rich +
                ")/Popup 5 0 R/C[1 1 0]/M(D:20200101120000Z)>> endobj\n"
                "5 0 obj <</Type/Annot/Subtype/Popup/Rect[300 500 600 700]/Parent 4 0 R>> endobj\n"
                "trailer <</Root 1 0 R>>\n%%EOF\n");
    }
    ASSERT_EQ(vtest::RunTool("qpdf", {raw, fixed}).exitCode == 0 || QFile::exists(fixed), true);
    const struct {
        const char* where;
        int caret; // -1: the whole text selected
        const char* typed;
        const char* contents;
        const char* bold; // the bold run of the written rich text, "" for none
    } cases[] = {
        {"at the end", 11, " more", "A bold word more", "bold"},
        {"inside the bold word", 4, "X", "A boXld word", "boXld"},
        {"after the bold word", 6, "er", "A bolder word", "bolder"},
        {"at the start", 0, "So ", "So A bold word", "bold"},
        {"over everything", -1, "new", "new", ""},
    };
    Start(fixed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        IPdfEngineAnnot* note = FirstOfType(kPdfAnnotNote);
        ASSERT_NE(note, nullptr);
        ASSERT_EQ(Page(0)->CreateNotePopup(note, 1), 1);
        CNotePopupWnd* popup = PopupOf(note);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->Edit()->toPlainText(), QStringLiteral("A bold word"));
        QTextCursor cursor = popup->Edit()->textCursor();
        if (c.caret < 0)
            cursor.select(QTextCursor::Document);
        else
            cursor.setPosition(c.caret);
        popup->Edit()->setTextCursor(cursor);
        QTest::keyClicks(popup->Edit(), c.typed);
        const int steps = doc->GetUndoManager()->GetPosition();
        popup->ClosePopup();
        EXPECT_EQ(doc->GetUndoManager()->GetPosition(), steps + 1) << "one undo step";
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(popup->Edit()->toPlainText(), QStringLiteral("A bold word")) << "the pop-up shows the undone text";
        doc->GetUndoManager()->Redo();
        EXPECT_EQ(popup->Edit()->toPlainText(), QString::fromLatin1(c.contents));
        const QJsonObject written = Written(SaveAs("edited.pdf"), "/Text");
        EXPECT_EQ(written.value("/Contents").toString(), QStringLiteral("u:") + c.contents);
        EXPECT_NE(written.value("/M").toString(), QStringLiteral("u:D:20200101120000Z")) << "/M follows the edit";
        const QString rc = written.value("/RC").toString().mid(2);
        QString plain = rc;
        plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        EXPECT_EQ(plain, QString::fromLatin1(c.contents)) << rc.toStdString();
        const QRegularExpressionMatch bold =
            QRegularExpression(QStringLiteral("<span style=\"[^\"]*font-weight:bold[^\"]*\">([^<]*)</span>")).match(rc);
        EXPECT_EQ(bold.hasMatch() ? bold.captured(1) : QString(), QString::fromLatin1(c.bold)) << rc.toStdString();

        doc->GetUndoManager()->Undo();
        const QJsonObject undone = Written(SaveAs("undone.pdf"), "/Text");
        EXPECT_EQ(undone.value("/Contents").toString(), QStringLiteral("u:A bold word"));
        EXPECT_EQ(undone.value("/RC").toString(), QStringLiteral("u:") + QString::fromLatin1(rich));
        EXPECT_EQ(undone.value("/M").toString(), QStringLiteral("u:D:20200101120000Z"));
        // The next case starts from the file as it was.
        active = nullptr;
        host.reset();
        doc.reset();
        OpenFile(fixed);
        active = doc.get();
        view->SetZoomMode(1, 1.0f);
    }
}

TEST(NoteConnectorGeometry, TheTriangleRunsFromTheAnnotationsFacingSideToThePopupsFacingEdge)
{
    const CRect note(100, 100, 120, 120); // centre (110, 110)
    const struct {
        const char* what;
        CRect popup;
        bool shown;
        CPoint apex, b1, b2; // in view pixels
    } cases[] = {
        {"overlapping", CRect(110, 110, 400, 300), false, {}, {}, {}},
        {"top edge on the note's bottom edge", CRect(0, 120, 300, 300), false, {}, {}, {}},
        {"left edge on the note's right edge", CRect(120, 0, 400, 300), false, {}, {}, {}},
        {"below, centre to the right", CRect(100, 200, 400, 400), true, {110, 120}, {260, 200}, {320, 200}},
        {"above, centre to the right, cut at the edge", CRect(80, 0, 160, 60), true, {110, 100}, {130, 60}, {160, 60}},
        {"left, 100 high, the note's centre higher", CRect(0, 80, 50, 180), true, {100, 110}, {50, 140}, {50, 180}},
        {"left, bottom on the note's top: above, and flat", CRect(0, 0, 50, 100), false, {}, {}, {}},
        {"diagonally below and left", CRect(0, 300, 50, 400), true, {110, 120}, {0, 300}, {15, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRect r;
        CPoint pts[3];
        ASSERT_EQ(CalcNoteConnector(note, c.popup, &r, pts), c.shown);
        if (!c.shown)
            continue;
        const CPoint expected[3] = {c.apex, c.b1, c.b2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pts[i].x + r.left, expected[i].x) << i;
            EXPECT_EQ(pts[i].y + r.top, expected[i].y) << i;
        }
    }
}

TEST_F(NotePopups, TheConnectorShowsWhileThePointerRestsOverThePopup)
{
    Start();
    app.SetCurrentTool("Note", 1);
    Click(100, 700);
    CNotePopupWnd* popup = PopupOf(FirstOfType(kPdfAnnotNote));
    ASSERT_NE(popup, nullptr);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), popup->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(popup, &enter);
    ASSERT_NE(popup->Connector(), nullptr);
    EXPECT_TRUE(popup->Connector()->isVisible());
    // It lies between the note and the window and is drawn over the page.
    EXPECT_FALSE(popup->Connector()->geometry().intersects(popup->geometry()));
    QImage shot(view->size(), QImage::Format_ARGB32);
    view->render(&shot);
    const QPolygon triangle = popup->Connector()->Triangle();
    // A point well inside the triangle: the mean of its corners.
    const QPoint centre = (triangle[0] + triangle[1] + triangle[2]) / 3;
    const QPoint inside = popup->Connector()->mapTo(view, centre);
    QImage bare(view->size(), QImage::Format_ARGB32);
    popup->Connector()->hide();
    view->render(&bare);
    EXPECT_NE(shot.pixel(inside), bare.pixel(inside));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(popup, &enter);
    QCoreApplication::sendEvent(popup, &leave);
    EXPECT_FALSE(popup->Connector()->isVisible());
}

TEST_F(NotePopups, DraggingTheCaptionShowsTheViewsFrameAndMovesTheWindowOnRelease)
{
    Start();
    app.SetCurrentTool("Note", 1);
    Click(100, 600);
    CNotePopupWnd* popup = PopupOf(FirstOfType(kPdfAnnotNote));
    ASSERT_NE(popup, nullptr);
    const QRect before = popup->geometry();
    const QPoint press(20, 12);
    ASSERT_TRUE(popup->CaptionRect().contains(press));
    Send(popup, QEvent::MouseButtonPress, press);
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(40, 30)),
                     QPointF(popup->mapToGlobal(press + QPoint(40, 30))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    // During the drag the window stays; the view draws a frame where it would go (on the page).
    EXPECT_EQ(popup->geometry(), before);
    const QRect moved = before.translated(40, 30);
    CRect target(moved.left(), moved.top(), moved.right() + 1, moved.bottom() + 1);
    popup->FitRect(&target);
    const CRect frame = view->GetDragFeedback();
    EXPECT_EQ(frame.left, target.left - 2);
    EXPECT_EQ(frame.top, target.top - 2);
    EXPECT_EQ(frame.Width(), before.width() + 4);
    EXPECT_NE(frame.top, before.top() - 2);
    // The release moves the window there and takes the frame away.
    Send(popup, QEvent::MouseButtonRelease, press + QPoint(40, 30));
    EXPECT_EQ(popup->geometry(), QRect(target.left, target.top, target.Width(), target.Height()));
    EXPECT_TRUE(view->GetDragFeedback().IsRectEmpty());
}

TEST_F(NotePopups, TitlesNameTheTypeALineWithAnArrowEndIsAnArrow)
{
    Start();
    struct Case {
        int type;
        int endStyle; // line ends, -1 to leave them
        const char* title;
    };
    const Case cases[] = {
        {kPdfAnnotNote, -1, "Sticky Note"},
        {kPdfAnnotLine, kPdfLineEndNone, "Line"},
        {kPdfAnnotLine, kPdfLineEndOpenArrow, "Arrow"},
        {kPdfAnnotCircle, -1, "Oval"},
        {kPdfAnnotPolygon, -1, "Polygon"},
        {kPdfAnnotPolyline, -1, "Polyline"},
        {kPdfAnnotInk, -1, "Pencil"},
        {kPdfAnnotSquiggly, -1, "Squiggly"},
    };
    for (const Case& c : cases) {
        IPdfEngineAnnot* annot = List(0)->Create(c.type);
        ASSERT_NE(annot, nullptr) << c.title;
        if (c.endStyle >= 0)
            annot->SetLineEndings(kPdfLineEndNone, c.endStyle);
        // Made and titled as at a user's double click.
        Read([&] {
            CNotePopupWnd popup(view, 0, annot);
            EXPECT_EQ(popup.Title(), QString::fromLatin1(c.title)) << c.type;
        });
    }
}

// The titles come from the language file's own section for them, in every language the program
// ships (English from the built-in texts).
class NotePopupTitles : public LanguageFilesTest {};

TEST_F(NotePopupTitles, TheTitleIsInTheInterfaceLanguage)
{
    const struct {
        int language;
        const char* note;
        const char* arrow;
    } languages[] = {
        {15, "Notiz", "Pfeil"},     {28, "Nota adhesiva", "Flecha"},
        {13, "Note", "Flèche"},     {17, "Nota adesiva", "Freccia"},
        {32, "付箋", "矢印"},       {23, "Nota autocolante", "Seta"},
        {26, "Заметка", "Стрелка"}, {30, "Yapışkan Not", "Ok"},
        {7, "便箋", "箭頭"},        {6, "便笺", "箭头"},
    };
    for (const auto& l : languages) {
        ASSERT_TRUE(LoadLanguage(l.language)) << l.language;
        EXPECT_EQ(NotePopupTitle(kPdfAnnotNote, 0).toStdString(), l.note) << l.language;
        EXPECT_EQ(NotePopupTitle(kPdfAnnotLine, 1).toStdString(), l.arrow) << l.language;
    }
    ASSERT_TRUE(LoadLanguage(0));
    EXPECT_EQ(NotePopupTitle(kPdfAnnotNote, 0), "Sticky Note");
}

} // namespace
