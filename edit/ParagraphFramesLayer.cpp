#include "edit/ParagraphFramesLayer.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

namespace paraframe {

namespace {

// What a frame drawn with a one-pixel pen covers.
QRect Covered(const QRect& r) { return r.isEmpty() ? QRect() : r.adjusted(-1, -1, 2, 2); }

// A frame's paragraph, whether it is framed and its corners to the bit, mixed into one word: two
// frames that differ share it with a chance of one in 2^64.
std::uint64_t KeyOf(const PdfParagraphFrame& frame)
{
    static_assert(sizeof frame.corners == 4 * sizeof(std::uint64_t));
    std::uint64_t words[5];
    std::memcpy(words, frame.corners, sizeof frame.corners);
    words[4] = (std::uint64_t(frame.id) << 1) | (frame.frameless ? 1u : 0u);
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const std::uint64_t w : words) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

} // namespace

QRect CPlainFramesLayer::RectOf(const PdfParagraphFrame& frame, unsigned leftOut) const
{
    if (leftOut != 0 && frame.id == leftOut)
        return {};
    const CRect r = FrameRect(m_toView, frame);
    if (r.IsRectEmpty())
        return {};
    return QRect(r.left, r.top, r.Width(), r.Height()).translated(-m_shown.topLeft());
}

bool CPlainFramesLayer::Inside(const QRect& rect) const
{
    return !rect.isEmpty() && QRect(QPoint(0, 0), m_shown.size()).contains(Covered(rect));
}

void CPlainFramesLayer::ListCrossing()
{
    m_crossing.clear();
    for (const QRect& r : m_rects)
        if (!r.isEmpty() && !Inside(r))
            m_crossing.push_back(r.translated(m_shown.topLeft()));
}

void CPlainFramesLayer::Draw(QPainter* painter, const QRect& shown, const PageToView& toView,
                             const std::vector<PdfParagraphFrame>& frames, unsigned leftOut)
{
    if (!painter || shown.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool samePlace = !m_image.isNull() && shown == m_shown && toView == m_toView && ratio == m_ratio;
    if (!samePlace) {
        const QSize pixels = (QSizeF(shown.size()) * ratio).toSize();
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_shown = shown;
        m_toView = toView;
        m_ratio = ratio;
    }
    if (!samePlace || !DrawChanged(frames, leftOut)) {
        m_leftOut = leftOut;
        DrawAll(frames);
    }
    m_leftOut = leftOut;
    painter->drawImage(shown.topLeft(), m_image);
    // Of those crossing the picture's edge, the ones where the paint reaches (on a page the view
    // shows a strip of, nearly all of its frames lie beyond it).
    const QRect clip = painter->clipBoundingRect().toAlignedRect();
    m_crossingShown.clear();
    for (const QRect& r : m_crossing)
        if (clip.isEmpty() ||
            clip.intersects(PaintedArea(CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height())).ToQt()))
            m_crossingShown.push_back(r);
    DrawPlainFrames(painter, m_crossingShown);
}

void CPlainFramesLayer::DrawAll(const std::vector<PdfParagraphFrame>& frames)
{
    m_keys.resize(frames.size());
    m_rects.resize(frames.size());
    m_drawn.clear();
    m_drawn.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        m_keys[i] = KeyOf(frames[i]);
        m_rects[i] = RectOf(frames[i], m_leftOut);
        if (Inside(m_rects[i]))
            m_drawn.push_back(m_rects[i]);
    }
    ListCrossing();
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    DrawPlainFrames(&p, m_drawn);
}

bool CPlainFramesLayer::DrawChanged(const std::vector<PdfParagraphFrame>& frames, unsigned leftOut)
{
    // Beyond this many changed frames, one pass drawing them all costs less than finding what
    // each changed one covers.
    const size_t most = frames.size() / 8 + 64;
    if (std::max(frames.size(), m_keys.size()) - std::min(frames.size(), m_keys.size()) > most)
        return false;
    const bool leftOutMoved = leftOut != m_leftOut;
    QRegion dirty;
    size_t changed = 0;
    auto change = [&](size_t i) {
        const QRect now = i < frames.size() ? RectOf(frames[i], leftOut) : QRect();
        if (now == m_rects[i])
            return;
        if (Inside(m_rects[i]))
            dirty += Covered(m_rects[i]);
        if (Inside(now))
            dirty += Covered(now);
        m_rects[i] = now;
        ++changed;
    };
    // The keys are renewed as the frames are compared; when too many differ, DrawAll renews them all.
    const size_t common = std::min(frames.size(), m_keys.size());
    for (size_t i = 0; i < common && changed <= most; ++i) {
        const std::uint64_t key = KeyOf(frames[i]);
        if (key != m_keys[i] || (leftOutMoved && (frames[i].id == leftOut || frames[i].id == m_leftOut)))
            change(i);
        m_keys[i] = key;
    }
    // Frames gone from the list's end, and frames added there.
    for (size_t i = common; i < m_keys.size() && changed <= most; ++i)
        change(i);
    m_rects.resize(frames.size());
    m_keys.resize(frames.size());
    for (size_t i = common; i < frames.size() && changed <= most; ++i) {
        change(i);
        m_keys[i] = KeyOf(frames[i]);
    }
    if (changed > most)
        return false;
    if (changed == 0)
        return true;
    ListCrossing();
    if (dirty.isEmpty())
        return true;
    // The area of each changed frame, then every frame crossing it, drawn again: a frame drawn
    // twice has the same pixels, so its neighbours' drawing need not stop at the area.
    m_drawn.clear();
    for (const QRect& r : m_rects)
        if (Inside(r) && dirty.intersects(Covered(r)))
            m_drawn.push_back(r);
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& r : dirty)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawPlainFrames(&p, m_drawn);
    return true;
}

} // namespace paraframe
