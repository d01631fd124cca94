#pragma once
// The plain frames of one shown page, drawn into a picture of the page's shown part and kept
// between paints: a paint after a keystroke draws again only around the frames that changed, so a
// page of tens of thousands of paragraphs is not framed anew at every key. The picture is a
// function of what it is drawn from (the part shown, the page's matrix, the pixel ratio, the
// frames and the one left out), all compared at every paint: a change of any of them is drawn.
// Frames crossing the picture's edge are drawn on the view at every paint instead: a frame cut
// by the edge of what it is drawn on is drawn a pixel differently at its corners, and the view
// reaches further than the picture.

#include "edit/ParagraphFrames.h"
#include "engine/PdfParagraph.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class QPainter;

namespace paraframe {

class CPlainFramesLayer {
public:
    // Draws every frame but the paragraph `leftOut`'s (0 for none: the one edited is framed on
    // its own) over `shown`, the part of the view the page covers.
    void Draw(QPainter* painter, const QRect& shown, const PageToView& toView,
              const std::vector<PdfParagraphFrame>& frames, unsigned leftOut);

private:
    void DrawAll(const std::vector<PdfParagraphFrame>& frames);
    // The frames that differ from those drawn, and where they were and are now; false when so
    // many differ that drawing them all costs less.
    bool DrawChanged(const std::vector<PdfParagraphFrame>& frames, unsigned leftOut);
    QRect RectOf(const PdfParagraphFrame& frame, unsigned leftOut) const;
    bool Inside(const QRect& rect) const;
    void ListCrossing();

    QImage m_image;
    QRect m_shown;
    PageToView m_toView{nullptr};
    qreal m_ratio = 0;
    unsigned m_leftOut = 0;
    // Each frame drawn as its fingerprint (KeyOf), not the frame: a page of 70,000 paragraphs has
    // 2.8 MB of frames, which the first paint after its read would copy into fresh memory.
    std::vector<std::uint64_t> m_keys;
    std::vector<QRect> m_rects;         // where each is drawn in the picture (empty: not)
    std::vector<QRect> m_drawn;         // those to draw into the picture, for one call
    std::vector<QRect> m_crossing;      // those crossing its edge, where the view has them
    std::vector<QRect> m_crossingShown; // those of them a paint reaches
};

} // namespace paraframe
