// The touch-up tool keeps each shown page's plain frames as a picture between paints and draws
// again only around the frames that changed: at every step of a run of changes (a frame moved,
// the edited one left out and another then, a box added and taken away, most frames moved, the
// view scrolled, frames crossing the picture's edge) the view shows exactly what drawing every
// frame afresh shows.

#include "edit/ParagraphFramesLayer.h"
#include "edit/ParagraphFrames.h"
#include "engine/PdfParagraph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QSize kView(400, 300);

// A frame over view pixels [x, x + w] x [y, y + h] (the page's matrix is the view's here).
PdfParagraphFrame Frame(unsigned id, float x, float y, float w, float h)
{
    PdfParagraphFrame f;
    f.id = id;
    f.corners[0] = {x, y + h};
    f.corners[1] = {x + w, y + h};
    f.corners[2] = {x + w, y};
    f.corners[3] = {x, y};
    return f;
}

QImage Blank()
{
    QImage image(kView, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Every frame but leftOut's drawn on the view at once, as the tool drew them without a picture.
QImage DrawnAfresh(const std::vector<PdfParagraphFrame>& frames, unsigned leftOut)
{
    QImage image = Blank();
    const paraframe::PageToView toView(nullptr);
    std::vector<QRect> rects;
    for (const PdfParagraphFrame& f : frames) {
        const CRect r = paraframe::FrameRect(toView, f);
        if (f.id != leftOut && !r.IsRectEmpty())
            rects.push_back(QRect(r.left, r.top, r.Width(), r.Height()));
    }
    QPainter painter(&image);
    paraframe::DrawPlainFrames(&painter, rects);
    return image;
}

QImage DrawnThrough(paraframe::CPlainFramesLayer& layer, const QRect& shown,
                    const std::vector<PdfParagraphFrame>& frames, unsigned leftOut)
{
    QImage image = Blank();
    QPainter painter(&image);
    layer.Draw(&painter, shown, paraframe::PageToView(nullptr), frames, leftOut);
    return image;
}

TEST(ParagraphFramesLayer, EveryPaintShowsWhatDrawingEveryFrameAfreshShows)
{
    // A grid of small frames inside the page's shown part, one crossing its left edge, one
    // reaching past its bottom, one outside it altogether (a paragraph off the page).
    std::vector<PdfParagraphFrame> frames;
    unsigned id = 1;
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 15; ++col)
            frames.push_back(Frame(id++, 60.f + 18.f * float(col), 30.f + 11.f * float(row), 14.f, 7.f));
    frames.push_back(Frame(id++, 30.f, 100.f, 80.f, 20.f));
    frames.push_back(Frame(id++, 150.f, 240.f, 40.f, 50.f));
    frames.push_back(Frame(id++, 360.f, 20.f, 20.f, 20.f));
    QRect shown(50, 20, 300, 250);
    unsigned leftOut = 0;
    paraframe::CPlainFramesLayer layer;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first paint", [] {}},
        {"the same again", [] {}},
        {"a frame moved by a keystroke", [&] { frames[17] = Frame(frames[17].id, 100.f, 40.f, 30.f, 7.f); }},
        {"a frame grown across the edge", [&] { frames[3] = Frame(frames[3].id, 40.f, 30.f, 40.f, 7.f); }},
        {"the crossing frame brought inside", [&] { frames[300] = Frame(frames[300].id, 60.f, 100.f, 50.f, 20.f); }},
        {"a frame left out while edited", [&] { leftOut = frames[40].id; }},
        {"another one edited", [&] { leftOut = frames[41].id; }},
        {"none edited", [&] { leftOut = 0; }},
        {"a new box at the list's end", [&] { frames.push_back(Frame(id++, 200.f, 200.f, 60.f, 15.f)); }},
        {"the new box taken away", [&] { frames.pop_back(); }},
        {"a frame without a frame", [&] { frames[5].frameless = true; }},
        {"most frames moved",
         [&] {
             for (size_t i = 0; i < frames.size(); i += 2)
                 frames[i] = Frame(frames[i].id, frames[i].corners[3].x + 3.f, frames[i].corners[3].y, 14.f, 7.f);
         }},
        {"the view scrolled", [&] { shown.translate(0, -10); }},
        {"a frame moved after the scroll", [&] { frames[100] = Frame(frames[100].id, 250.f, 150.f, 20.f, 9.f); }},
        {"the list read again, shorter", [&] { frames.resize(200); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(DrawnThrough(layer, shown, frames, leftOut) == DrawnAfresh(frames, leftOut)) << step.name;
    }
}

} // namespace
