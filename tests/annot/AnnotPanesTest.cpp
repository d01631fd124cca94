// The floating annotation panes in a real page view: the action bar a click on an annotation
// opens, the colour, stroke and shape panes in annotation mode (restyling with undo) and in tool
// mode (what the next annotation gets, kept across a restart), judged on files written and read
// back with qpdf.

#include "AnnotTestSupport.h"

#include "annot/AnnotHandlerBase.h"
#include "annot/AnnotSettings.h"
#include "annot/NotePopupWnd.h"
#include "annot/ShapeToolClick.h"
#include "annot/panes/AnnotEditPane.h"
#include "annot/panes/AnnotPropertyPane.h"
#include "annot/panes/ToolPropertyPane.h"
#include "docview/TextMarkupQuads.h"
#include "engine/PdfTextPage.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/Slider.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

using namespace annottest;

namespace {

// One page with a line of text, "Hello world", at (100, 700).
bool MakeTextPdf(const QString& path)
{
    QTemporaryDir dir;
    const QString content = dir.filePath(QStringLiteral("page.txt"));
    QFile f(content);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 24 Tf 100 700 Td (Hello world) Tj ET\n");
    f.close();
    return vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("create"), QStringLiteral("-o"), path, content})
               .exitCode == 0;
}

// A colour array of a qpdf dictionary as 0xBBGGRR.
COLORREF ColourOf(const QJsonObject& dict, const char* key)
{
    const QJsonArray c = dict.value(QLatin1String(key)).toArray();
    if (c.size() != 3)
        return COLORREF(-1);
    const auto byte = [&](int i) { return COLORREF(std::lround(c[i].toDouble() * 255)); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16);
}

class AnnotPanes : public ToolsDocFixture {
protected:
    void Start(const QString& file = QString())
    {
        RegisterSkinnedControlClasses();
        app.SetToolButtonPopupHandler([this](UINT id, CWnd* popup) { attached.push_back({id, popup}); });
        ToolsDocFixture::Start(file);
    }
    void Drag(float x1, float y1, float x2, float y2)
    {
        const QPoint from = At(x1, y1), to = At(x2, y2);
        Send(view, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 4; ++i)
            Send(view, QEvent::MouseMove, from + (to - from) * i / 4);
        Send(view, QEvent::MouseButtonRelease, to);
    }
    std::vector<IPdfEngineAnnot*> Shapes()
    {
        // Read as a user's action reads, not as a paint: the page's recordings wait for it.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        std::vector<IPdfEngineAnnot*> out;
        for (int i = 0; i < List(0)->GetCount(); ++i)
            if (List(0)->GetAt(i)->GetType() != kPdfAnnotPopup)
                out.push_back(List(0)->GetAt(i));
        return out;
    }
    CAnnotEditPane* Bar(int type)
    {
        auto* handler = dynamic_cast<CAnnotHandlerBase*>(app.FindAnnotHandlerByType(type));
        return handler ? handler->GetEditPane() : nullptr;
    }
    // The annotations of page 1 of a written file, pop-ups left out.
    static std::vector<QJsonObject> WrittenShapes(const QString& file)
    {
        const QpdfView pdf(file);
        std::vector<QJsonObject> out;
        for (const QString& ref : pdf.AnnotRefs(0))
            if (pdf.Object(ref).value("/Subtype").toString() != QLatin1String("/Popup"))
                out.push_back(pdf.Object(ref));
        return out;
    }
    int UndoPosition() { return doc->GetUndoManager()->GetPosition(); }

    std::vector<std::pair<UINT, CWnd*>> attached;
};

TEST(AnnotPaneTables, EachTypeGetsItsPaneAndEachPaneStaysOnTheScreen)
{
    const struct {
        int type;
        UINT pane;
    } panes[] = {{kPdfAnnotNote, IDD_ANNOT_COLOR_PANE},
                 {kPdfAnnotHighlight, IDD_ANNOT_COLOR_PANE},
                 {kPdfAnnotSquiggly, IDD_ANNOT_COLOR_PANE},
                 {kPdfAnnotCaret, IDD_ANNOT_COLOR_PANE},
                 {kPdfAnnotLine, IDD_ANNOT_STROKE_PANE},
                 {kPdfAnnotInk, IDD_ANNOT_STROKE_PANE},
                 {kPdfAnnotPolyline, IDD_ANNOT_STROKE_PANE},
                 {kPdfAnnotSquare, IDD_ANNOT_SHAPE_PANE},
                 {kPdfAnnotPolygon, IDD_ANNOT_SHAPE_PANE},
                 {kPdfAnnotLink, 0},
                 {kPdfAnnotFreeText, 0},
                 {kPdfAnnotPopup, 0},
                 {0, 0},
                 {99, 0}};
    for (const auto& p : panes)
        EXPECT_EQ(CAnnotEditPane::PropertyPaneFor(p.type), p.pane) << p.type;

    const QRect screen(0, 0, 1000, 700);
    const struct {
        QPoint at;
        QSize size;
        QPoint want;
    } places[] = {
        {{100, 100}, {200, 60}, {100, 100}}, // inside: unchanged
        {{900, 100}, {200, 60}, {800, 100}}, // past the right edge: moved in
        {{-30, -20}, {200, 60}, {0, 0}},     // above and left of the screen
        {{500, 680}, {200, 60}, {500, 640}}, // past the bottom
        {{300, 300}, {1200, 60}, {0, 300}},  // wider than the screen: its left edge shows
    };
    for (const auto& p : places)
        EXPECT_EQ(CAnnotFloatPane::ClampToArea(p.at, p.size, screen), p.want) << p.at.x() << "," << p.at.y();
}

TEST_F(AnnotPanes, TheRectanglePanesThirdSwatchColoursTheNextSquaresAlsoAfterARestart)
{
    Start();
    app.SetCurrentTool("Rectangle", 1);
    // The tool hangs its pane on its own button.
    ASSERT_FALSE(attached.empty());
    EXPECT_EQ(attached.back().first, UINT(ID_ANNOT_RECTANGLE));
    auto* pane = dynamic_cast<CAnnotShapePane*>(attached.back().second);
    ASSERT_NE(pane, nullptr);
    pane->ShowAt(view->mapToGlobal(QPoint(10, 10)));
    ClickControl(pane, IDC_ANNOT_PANE_FIRST_SWATCH + 2);
    EXPECT_EQ(pane->GetColor(), COLORREF(0xFFD85D));
    // The fill row's first swatch is "no fill".
    ClickControl(pane, CAnnotPropertyPane::kFillIds[0]);
    pane->hide();
    Drag(100, 700, 200, 600);

    CAnnotSettings::ReleaseInstance(); // as at the next start: the stored defaults alone
    app.SetSetting(kPdfAnnotSquare, -1);
    EXPECT_EQ(CAnnotSettings::Instance()->GetRecord(kPdfAnnotSquare)->borderColor, COLORREF(0xFFD85D));
    Drag(300, 700, 400, 600);

    const QString saved = SaveAs("squares.pdf");
    const auto written = WrittenShapes(saved);
    ASSERT_EQ(written.size(), 2u);
    for (const QJsonObject& square : written) {
        EXPECT_EQ(square.value("/Subtype").toString(), QStringLiteral("/Square"));
        EXPECT_EQ(ColourOf(square, "/C"), COLORREF(0xFFD85D));
        EXPECT_FALSE(square.contains("/IC")); // no fill
    }
    EXPECT_TRUE(QpdfCheckOk(saved));
}

// A click with the line tool on its selected line opens the line's action bar every time; the
// box tools' second click within half a second takes theirs away.
TEST_F(AnnotPanes, TheLineToolOpensItsBarOnEveryClickWhereTheBoxToolsToggleIt)
{
    Start();
    app.SetCurrentTool("Line", 1);
    Drag(100, 600, 300, 600);
    ASSERT_EQ(doc->GetSelectionCount(), 1);
    for (int click = 1; click <= 3; ++click) {
        Click(200, 600);
        CAnnotEditPane* bar = Bar(kPdfAnnotLine);
        ASSERT_NE(bar, nullptr) << click;
        EXPECT_TRUE(bar->isVisible()) << click;
    }
    EXPECT_EQ(Shapes().size(), 1u) << "a click makes no line";

    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 750, 200, 650);
    ASSERT_EQ(Shapes().size(), 2u);
    QElapsedTimer between;
    Click(150, 700);
    between.start();
    CAnnotEditPane* bar = Bar(kPdfAnnotSquare);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    Click(150, 700);
    // Only a second click within the toggle's time is a toggle; a slow machine may miss it.
    if (between.elapsed() < CShapeToolClick::kToggleMs) {
        EXPECT_FALSE(Bar(kPdfAnnotSquare) && Bar(kPdfAnnotSquare)->isVisible());
    }
}

TEST_F(AnnotPanes, ALineRestyledFromItsStrokePaneIsUndoneOneStepPerChange)
{
    Start();
    app.SetCurrentTool("Line", 1);
    Drag(100, 600, 300, 600);
    app.SetCurrentTool("Hand", 1);
    ASSERT_EQ(Shapes().size(), 1u);
    IPdfEngineAnnot* line = Shapes()[0];
    doc->SetModified(FALSE);

    // A click on the line opens its action bar; Property puts the stroke pane in its place.
    Click(200, 600);
    CAnnotEditPane* bar = Bar(kPdfAnnotLine);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const QPoint barAt = bar->pos();
    ClickControl(bar, IDC_ANNOT_EDIT_PANE_PROPERTY);
    EXPECT_FALSE(bar->isVisible());
    auto* pane = dynamic_cast<CAnnotStrokePane*>(bar->GetPropertyPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->pos(), barAt);

    // Thickness 5 from the list: the line's width, one undo item, the document modified.
    const int before = UndoPosition();
    auto* thickness = pane->GetDlgItemAs<CMyComboBox>(IDC_ANNOT_PANE_THICKNESS_COMBO);
    ASSERT_NE(thickness, nullptr);
    ASSERT_TRUE(thickness->ChooseByUser(4));
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(Read([&] { return line->GetBorderWidth(); }), 5.0f);
    EXPECT_EQ(UndoPosition(), before + 1);
    EXPECT_TRUE(doc->IsModified());

    // Dragging the opacity slider from 100 down to 40: the line follows, one undo step.
    auto* slider = pane->GetDlgItemAs<CBrxEdt_Slider>(IDC_ANNOT_PANE_OPACITY_SLIDER);
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetPos(), 100);
    CRect channel;
    slider->GetChannelRect(&channel);
    const auto xOf = [&](int pos) { return channel.left + channel.Width() * pos / 100; };
    const int y = slider->height() / 2;
    CRect thumb;
    slider->GetThumbRect(&thumb);
    Send(slider, QEvent::MouseButtonPress, QPoint(thumb.CenterPoint().x, y));
    for (int pos : {90, 75, 60, 50})
        Send(slider, QEvent::MouseMove, QPoint(xOf(pos), y));
    Send(slider, QEvent::MouseButtonRelease, QPoint(xOf(40), y));
    EXPECT_NEAR(Read([&] { return line->GetOpacity(); }), 0.4f, 0.011f);
    EXPECT_EQ(UndoPosition(), before + 2);
    // The drag's end is what the next line gets.
    EXPECT_NEAR(CAnnotSettings::Instance()->GetRecord(kPdfAnnotLine)->opacity, Read([&] { return line->GetOpacity(); }),
                0.001f);

    const QString saved = SaveAs("line.pdf");
    const auto written = WrittenShapes(saved);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_DOUBLE_EQ(written[0].value("/BS").toObject().value("/W").toDouble(), 5.0);
    EXPECT_NEAR(written[0].value("/CA").toDouble(), 0.4, 0.011);

    // The written file is read again: the line is a new object, its undo items still find it.
    ASSERT_EQ(Shapes().size(), 1u);
    line = Shapes()[0];
    doc->GetUndoManager()->Undo();
    EXPECT_FLOAT_EQ(Read([&] { return line->GetOpacity(); }), 1.0f);
    EXPECT_FLOAT_EQ(Read([&] { return line->GetBorderWidth(); }), 5.0f);
    doc->GetUndoManager()->Undo();
    EXPECT_FLOAT_EQ(Read([&] { return line->GetBorderWidth(); }), 1.0f);
}

TEST_F(AnnotPanes, TheBarsCopyTakesAHighlightsTextAndItsDeleteIsOneUndoGroup)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "mutool and qpdf are needed";
    const QString file = dir.filePath("hello.pdf");
    ASSERT_TRUE(MakeTextPdf(file));
    Start(file);
    {
        // A highlight over the words' line, as the highlight tool makes it at the user's drag: the
        // page's recordings wait for its reads.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        IPdfEngineTextPage* text = Page(0)->GetTextPage();
        ASSERT_NE(text, nullptr);
        if (!text->IsPrepared())
            text->Prepare();
        ASSERT_EQ(text->GetText(0, text->GetCharCount() - 1).trimmed(), QStringLiteral("Hello world"));
        const std::vector<PdfRectF> lines = BuildTextMarkupQuads(text, 0, text->GetCharCount() - 1);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<PdfPointF> quads = TextMarkupQuadPoints(lines);
        IPdfEngineAnnot* highlight = List(0)->Create(kPdfAnnotHighlight);
        ASSERT_NE(highlight, nullptr);
        ASSERT_TRUE(highlight->SetPoints(quads.data(), int(quads.size()), 0));
        highlight->UpdateAppearance();
    }
    ASSERT_EQ(Shapes().size(), 1u);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The bar's copy reads the markup under the document's lock: strict, a read that would wait
    // for a recording under way is reported on every run, not only when one happens to be.
    const vtest::StrictLockCheck strict;

    Click(160, 708);
    CAnnotEditPane* bar = Bar(kPdfAnnotHighlight);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->GetDlgItem(IDC_ANNOT_EDIT_PANE_COPY)->toolTip(), QStringLiteral("Copy Text"));
    ClickControl(bar, IDC_ANNOT_EDIT_PANE_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));
    EXPECT_EQ(Shapes().size(), 1u);

    // On a page whose text is not read yet, the copy does not read it on the window thread: the
    // text is read aside (handed over through the event loop) and the words copied then.
    Page(0)->ReloadTextPage();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Click(160, 708);
    bar = Bar(kPdfAnnotHighlight);
    ASSERT_NE(bar, nullptr);
    ClickControl(bar, IDC_ANNOT_EDIT_PANE_COPY);
    EXPECT_EQ(Page(0)->GetTextPageIfReady(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(vtest::WaitUntil([] { return QApplication::clipboard()->text() == QStringLiteral("Hello world"); }));

    Click(160, 708);
    bar = Bar(kPdfAnnotHighlight);
    ASSERT_NE(bar, nullptr);
    const int before = UndoPosition();
    ClickControl(bar, IDC_ANNOT_EDIT_PANE_DELETE);
    EXPECT_TRUE(Shapes().empty());
    ASSERT_EQ(UndoPosition(), before + 1);
    EXPECT_EQ(doc->GetUndoManager()->GetItem(before)->GetName(), QStringLiteral("Delete Annots"));
}

TEST_F(AnnotPanes, KeysOnABarActOnTheSelectionAndAClickBesideItSelectsWhatLiesThere)
{
    Start();
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    Drag(300, 700, 400, 600);
    app.SetCurrentTool("Hand", 1);
    ASSERT_EQ(Shapes().size(), 2u);
    IPdfEngineAnnot* first = Shapes()[0];
    IPdfEngineAnnot* second = Shapes()[1];

    // The bar is up over the first; a press beside it, on the second, hides it and selects that.
    Click(150, 650);
    CAnnotEditPane* bar = Bar(kPdfAnnotSquare);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const QPoint onSecond = bar->mapFromGlobal(view->mapToGlobal(At(350, 650)));
    ASSERT_FALSE(bar->rect().contains(onSecond));
    Send(bar, QEvent::MouseButtonPress, onSecond);
    Send(view, QEvent::MouseButtonRelease, At(350, 650));
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EQ(doc->GetSelectionCount(), 1);
    EXPECT_EQ(doc->GetSelectionItem(0)->GetObject(), second);

    // Delete typed while the new bar has the focus deletes the selected rectangle.
    bar = Bar(kPdfAnnotSquare);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &del);
    QCoreApplication::processEvents();
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(Shapes()[0], first);
}

TEST_F(AnnotPanes, MarkupToolsGiveTheirButtonsOwnPanesAndLetGoBeforeTheyGo)
{
    Start();
    app.SetCurrentTool("Highlight", 1);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].first, UINT(ID_ANNOT_HIGHLIGHT));
    QPointer<CWnd> highlightPane = attached[0].second;
    ASSERT_TRUE(dynamic_cast<CAnnotColorPane*>(highlightPane.data()));

    // The caret's pane hangs on the caret's button; the highlight's button let go first.
    app.SetCurrentTool("Caret", 1);
    ASSERT_EQ(attached.size(), 3u);
    EXPECT_EQ(attached[1], std::make_pair(UINT(ID_ANNOT_HIGHLIGHT), static_cast<CWnd*>(nullptr)));
    EXPECT_EQ(attached[2].first, UINT(ID_ANNOT_CARET));
    ASSERT_NE(attached[2].second, nullptr);
    EXPECT_NE(attached[2].second, highlightPane.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(highlightPane.isNull());

    // The squiggly's colour is chosen in its pane and is what its next markup gets (one stored
    // field for the pane and the tool).
    app.SetCurrentTool("Squiggly", 1);
    auto* pane = dynamic_cast<CAnnotColorPane*>(attached.back().second);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(attached.back().first, UINT(ID_ANNOT_SQUIGGLY));
    pane->ChooseSwatch(3);
    CAnnotSettings::ReleaseInstance();
    app.SetSetting(kPdfAnnotSquiggly, -1);
    const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(kPdfAnnotSquiggly);
    EXPECT_EQ(AnnotToolColour(*rec, kPdfAnnotSquiggly), CAnnotPropertyPane::kColours[3]);
}

} // namespace
