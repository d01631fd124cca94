// The frames of a page's paragraphs for the views that draw them: kept between paints, and
// measured again only for the paragraphs that may have moved since (those whose layout was let go
// of, as the index of their boxes learns of it), or all of them after the list itself changed.

#include "engine/mupdf/para/MuParagraph.h"
#include "platform/LockReports.h"

#include <algorithm>
#include <string>

namespace {

PdfParagraphFrame FrameOf(const MuParagraph& p)
{
    PdfParagraphFrame f;
    f.id = p.GetId();
    f.frameless = p.IsFrameless() != 0;
    p.GetBounds(f.corners);
    return f;
}

} // namespace

const std::vector<PdfParagraphFrame>& MuStructAnalyser::GetFrames() const
{
    // Each moved paragraph is looked for in the list: beyond this many, one walk measuring every
    // paragraph costs less.
    constexpr size_t kFoundAlone = 64;
    if (m_framesAll || m_frames.size() > m_list.size() || m_framesMoved.size() > kFoundAlone) {
        m_frames.clear();
        // Room for boxes added later: on a page of tens of thousands of paragraphs, growing the
        // list by one otherwise copies it whole into memory the system hands out afresh.
        m_frames.reserve(m_list.size() + m_list.size() / 16 + 8);
        for (const MuParagraph* p : m_list)
            m_frames.push_back(FrameOf(*p));
    } else {
        // Paragraphs added at the list's end (a new box, one an undo brought back) are framed
        // after those kept; any other change of the list has them all measured again.
        const size_t kept = m_frames.size();
        for (size_t k = kept; k < m_list.size(); ++k)
            m_frames.push_back(FrameOf(*m_list[k]));
        for (const MuParagraph* moved : m_framesMoved) {
            const auto at = std::find(m_list.begin(), m_list.begin() + long(kept), moved);
            if (at != m_list.begin() + long(kept))
                m_frames[size_t(at - m_list.begin())] = FrameOf(*moved);
        }
    }
    m_framesAll = false;
    m_framesMoved.clear();
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn())
        for (size_t k = 0; k < m_list.size(); ++k)
            if (!SameFrame(m_frames[k], FrameOf(*m_list[k]))) {
                vorel::lockcheck::Report("a paragraph's kept frame differs from its box as measured now: paragraph " +
                                             std::to_string(k) + " of " + std::to_string(m_list.size()),
                                         "read check");
                break;
            }
#endif
    return m_frames;
}
