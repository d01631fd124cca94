// The page view draws a page's annotations over its contents, highlighter ink without hiding the
// text it marks.

#include "AnnotTestSupport.h"

using namespace annottest;

namespace {

using AnnotPaint = DocFixture;

TEST_F(AnnotPaint, AnnotationsInTheFileAreDrawnAndHighlightsKeepTheirTextReadable)
{
    PDF_LoadSDK();
    OpenFile(vtest::Fixture(QStringLiteral("annot/every-type.pdf")));
    view->SetZoomMode(1, 1.5f);
    ASSERT_TRUE(vtest::WaitUntil([&] { return view->IsRenderComplete(); }));

    // The blue square [220 680 320 730], width 2: its left edge is blue.
    const QImage edge = Grab({218, 690, 224, 720});
    EXPECT_GT(CountPixels(edge, [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100; }), 10);
    // The yellow highlight over "Marked text on the page": yellow, and dark text inside it.
    const QImage marked = Grab({42, 522, 198, 538});
    EXPECT_GT(CountPixels(marked, [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80; }), 200);
    EXPECT_GT(CountPixels(marked, [](QRgb c) { return qGray(c) < 80; }), 20);
}

} // namespace
