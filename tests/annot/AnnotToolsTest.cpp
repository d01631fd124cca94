// The rectangle and ellipse tools and handlers used with the mouse in a real page view: drawing,
// selecting the topmost annotation, Ctrl toggling, resizing by a handle and undoing it.

#include "AnnotTestSupport.h"

#include "annot/AnnotModule.h"
#include "app/AppFactories.h"
#include "docview/InputFactories.h"

#include <QMouseEvent>

using namespace annottest;

namespace {

class OneDocument : public IDocumentTemplate {
public:
    explicit OneDocument(IDocServices** doc) : m_doc(doc) {}
    IDocServices* GetActiveDocument() override { return *m_doc; }
    IDocServices* OpenDocumentFile(const QString&) override { return nullptr; }
    IDocServices* OpenEngineDocument(IPdfEngineDocument*, const QString&, bool) override { return nullptr; }

private:
    IDocServices** m_doc;
};

class AnnotTools : public DocFixture {
protected:
    void Start(const QList<QSizeF>& sizes, int rotate = 0)
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "mutool and qpdf are needed";
        AppFactories factories;
        FillInputFactories(factories);
        FillAnnotFactories(factories);
        IPDFTool* hand = factories.handTool(&app);
        app.RegisterTool(hand);
        auto base = factories.baseSink(&app);
        app.RegisterViewEventSink(base.get());
        app.SetDefaultToolAndSink(hand, std::move(base));
        app.SetCurrentToolObject(hand, 1);
        for (auto& make : factories.modules) {
            IModule* module = make(&app);
            app.RegisterModule(module);
            module->Init();
        }
        app.SetDocumentTemplate(std::make_unique<OneDocument>(&active));
        const QString plain = dir.filePath("plain.pdf");
        ASSERT_TRUE(MakePagesPdf(plain, sizes));
        path = plain;
        if (rotate) {
            path = dir.filePath("rotated.pdf");
            ASSERT_EQ(vtest::RunTool("qpdf", {QStringLiteral("--rotate=+%1").arg(rotate), plain, path}).exitCode, 0);
        }
        OpenFile(path);
        active = doc.get();
        view->SetZoomMode(1, 1.0f);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        active = nullptr;
        DocFixture::TearDown();
    }
    QPoint At(float x, float y)
    {
        const CPoint p = Page(0)->PageToDevice(PdfPointF{x, y});
        return QPoint(p.x, p.y);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        QCoreApplication::sendEvent(view, &e);
    }
    void DragPixels(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    void Drag(float x1, float y1, float x2, float y2, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        DragPixels(At(x1, y1), At(x2, y2), mods);
    }
    void Click(float x, float y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, At(x, y), Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, At(x, y), Qt::NoButton, mods);
    }
    // The shapes of the page (pop-ups left out).
    std::vector<IPdfEngineAnnot*> Shapes()
    {
        std::vector<IPdfEngineAnnot*> out;
        for (int i = 0; i < List(0)->GetCount(); ++i)
            if (List(0)->GetAt(i)->GetType() != kPdfAnnotPopup)
                out.push_back(List(0)->GetAt(i));
        return out;
    }
    static PdfRectF RectOf(IPdfEngineAnnot* a)
    {
        PdfRectF r;
        a->GetRect(&r);
        return r;
    }
    QString SelectedName()
    {
        QString name;
        if (doc->GetSelectionCount() == 1)
            doc->GetSelectionItem(0)->GetName(name);
        return name;
    }
    IDocServices* active = nullptr;
};

TEST_F(AnnotTools, ARectangleDragMakesOneSelectedSquareWhereTheDragWentAlsoOnRotatedPages)
{
    for (int rotate : {0, 90}) {
        SCOPED_TRACE(rotate);
        Start({kLetter}, rotate);
        ASSERT_EQ(app.SetCurrentTool("Rectangle", 1), 1);
        Drag(100, 700, 200, 640);
        const auto shapes = Shapes();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0]->GetType(), kPdfAnnotSquare);
        const PdfRectF r = RectOf(shapes[0]);
        EXPECT_NEAR(r.left, 100, 0.5);
        EXPECT_NEAR(r.bottom, 640, 0.5);
        EXPECT_NEAR(r.right, 200, 0.5);
        EXPECT_NEAR(r.top, 700, 0.5);
        EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Rect"));
        EXPECT_EQ(doc->IsModified(), 1);
        EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Rectangle"); // kept: chosen from the tool pane
        ASSERT_NE(shapes[0]->GetPopup(), nullptr);
        // One undo step takes it away with its pop-up.
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(List(0)->GetCount(), 0);
        TearDown();
    }
}

TEST_F(AnnotTools, ShiftMakesASquareAndAThreePixelDragMakesNothing)
{
    Start({kLetter});
    app.SetCurrentTool("Ellipse", 0);
    Drag(100, 700, 260, 600, Qt::ShiftModifier);
    auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    const PdfRectF r = RectOf(shapes[0]);
    EXPECT_NEAR(r.right - r.left, r.top - r.bottom, 1.0);
    EXPECT_NEAR(r.left, 100, 1.0);
    EXPECT_NEAR(r.top, 700, 1.0);
    EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Hand"); // keep flag 0

    app.SetCurrentTool("Rectangle", 1);
    const QPoint from = At(300, 300);
    DragPixels(from, from + QPoint(3, 3));
    EXPECT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), 1);
}

TEST_F(AnnotTools, ClicksPickTheTopmostAnnotationAndCtrlToggles)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    app.SetCurrentTool("Ellipse", 1);
    Drag(150, 650, 250, 550);
    app.SetCurrentTool("Hand", 1);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);

    Click(175, 625); // inside both: the ellipse is drawn on top
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Ellipse"));
    Click(110, 690, Qt::ControlModifier);
    EXPECT_EQ(doc->GetSelectionCount(), 2);
    Click(110, 690, Qt::ControlModifier);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Ellipse"));
    Click(400, 400); // empty page area clears it
    EXPECT_EQ(doc->GetSelectionCount(), 0);
}

TEST_F(AnnotTools, AHandleResizesOnlyThePressedAnnotationAndOneUndoRestoresIt)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    Drag(300, 700, 400, 600);
    app.SetCurrentTool("Hand", 1);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    Click(150, 650);
    Click(350, 650, Qt::ControlModifier);
    ASSERT_EQ(doc->GetSelectionCount(), 2);
    const PdfRectF before0 = RectOf(shapes[0]), before1 = RectOf(shapes[1]);
    const int undoCount = doc->GetUndoManager()->GetCount();

    Drag(400, 600, 450, 560); // handle 6 (right, bottom) of the second
    const PdfRectF after1 = RectOf(shapes[1]);
    EXPECT_NEAR(after1.right, 450, 1.0);
    EXPECT_NEAR(after1.bottom, 560, 1.0);
    EXPECT_NEAR(after1.left, before1.left, 0.01);
    EXPECT_NEAR(RectOf(shapes[0]).right, before0.right, 0.01); // the other stays as it was
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), undoCount + 1);

    doc->GetUndoManager()->Undo();
    const PdfRectF restored = RectOf(shapes[1]);
    EXPECT_FLOAT_EQ(restored.left, before1.left);
    EXPECT_FLOAT_EQ(restored.bottom, before1.bottom);
    EXPECT_FLOAT_EQ(restored.right, before1.right);
    EXPECT_FLOAT_EQ(restored.top, before1.top);

    // A body drag moves every selected annotation; a click without movement records nothing.
    Click(500, 300);
    Click(150, 650);
    Click(350, 650, Qt::ControlModifier);
    ASSERT_EQ(doc->GetSelectionCount(), 2);
    const int position = doc->GetUndoManager()->GetPosition();
    Click(150, 650);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);
    Drag(150, 650, 170, 640);
    EXPECT_NEAR(RectOf(shapes[0]).left, before0.left + 20, 1.0);
    EXPECT_NEAR(RectOf(shapes[1]).left, before1.left + 20, 1.0);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 2);
}

} // namespace
