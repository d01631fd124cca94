// What stands in an area of the page: other paragraphs' text (through the index of their boxes),
// annotations drawn over it, drawings that are not text.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParagraph.h"
#include "platform/LockReports.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace mupara;

namespace {

// The boxes of the page's annotations that draw over it (form fields with their values, text
// boxes), in page points: text grown next to one reads as one with what it shows.
std::vector<fz_rect> DrawnAnnotationBoxes(fz_context* ctx, pdf_obj* pageObj)
{
    std::vector<fz_rect> out;
    mu::TryCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
            pdf_obj* a = pdf_array_get(ctx, annots, i);
            constexpr int kHidden = 2;
            // A form field without an appearance is drawn from its value by every viewer.
            const bool drawn = pdf_dict_get(ctx, a, PDF_NAME(AP)) ||
                               pdf_name_eq(ctx, pdf_dict_get(ctx, a, PDF_NAME(Subtype)), PDF_NAME(Widget));
            if ((pdf_dict_get_int(ctx, a, PDF_NAME(F)) & kHidden) || !drawn)
                continue;
            const fz_rect r = pdf_dict_get_rect(ctx, a, PDF_NAME(Rect));
            if (!fz_is_empty_rect(r))
                out.push_back(r);
        }
    });
    return out;
}

bool Meets(const fz_rect& box, const fz_rect& a) { return !fz_is_empty_rect(fz_intersect_rect(box, a)); }

// The box a paragraph covers on the page (page points).
fz_rect PageBox(const MuParagraph& p)
{
    PdfPointF c[4];
    p.GetBounds(c);
    fz_rect box = fz_empty_rect;
    for (const PdfPointF& q : c)
        box = fz_include_point_in_rect(box, fz_make_point(q.x, q.y));
    return box;
}

} // namespace

bool MuStructAnalyser::Occupied(const fz_rect& area, const MuParagraph* self) const
{
    return NewlyOccupied(area, {}, self);
}

bool MuStructAnalyser::NewlyOccupied(const fz_rect& area, const std::vector<fz_rect>& near,
                                     const MuParagraph* self) const
{
    auto known = [&](const fz_rect& box) {
        return std::any_of(near.begin(), near.end(), [&](const fz_rect& k) { return Meets(box, k); });
    };
    {
        DocLock lock(m_page->DocMutex());
        for (const fz_rect& r : DrawnAnnotationBoxes(mu::Ctx(), m_page->PageObject()))
            if (Meets(r, area) && !known(r))
                return true;
    }
    auto stands = [&](const MuParagraph* p) {
        if (p == self || p->m_gone)
            return false;
        const fz_rect box = PageBox(*p);
        return Meets(box, area) && !known(box);
    };
    CurrentBoxes(self);
    const bool found = m_boxes.AnyNear(area, stands);
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn() && found != std::any_of(m_list.begin(), m_list.end(), stands))
        vorel::lockcheck::Report("the index of the paragraphs' boxes answers otherwise than every paragraph looked "
                                 "at: " +
                                     std::string(found ? "text" : "nothing") + " in an area",
                                 "read check");
#endif
    return found;
}

bool MuStructAnalyser::Drawn(const fz_rect& area, const std::vector<fz_rect>& own) const
{
    // Boxes that overlap by less than this merely touch: a glyph's box reaches past its ink by
    // about as much. A rule crossed from side to side meets however thin it is.
    constexpr float kTouch = 1.5f;
    auto meets = [](const fz_rect& d, const fz_rect& a) {
        const fz_rect i = fz_intersect_rect(d, a);
        if (fz_is_empty_rect(i))
            return false;
        auto enough = [](float overlap, float extent) { return overlap > kTouch || overlap >= extent - 0.01f; };
        return enough(i.x1 - i.x0, d.x1 - d.x0) && enough(i.y1 - i.y0, d.y1 - d.y0);
    };
    auto inside = [](const fz_rect& a, const fz_rect& d) {
        return a.x0 >= d.x0 - kTouch && a.x1 <= d.x1 + kTouch && a.y0 >= d.y0 - kTouch && a.y1 <= d.y1 + kTouch;
    };
    for (const fz_rect& d : m_drawings) {
        if (!meets(d, area))
            continue;
        const bool under = std::any_of(own.begin(), own.end(), [&](const fz_rect& r) { return meets(d, r); });
        if (!under)
            return true;
        // A drawing around every line of the paragraph as read (a frame's rule, a shaded box) bounds
        // it: a line that reaches past its edge crosses it.
        const bool around = std::all_of(own.begin(), own.end(), [&](const fz_rect& r) { return inside(r, d); });
        if (around && !inside(area, d))
            return true;
    }
    return false;
}

fz_rect MuStructAnalyser::ColumnOf(const fz_rect& line, const MuParagraph* self) const
{
    constexpr float kColumnLines = 10;
    const float reach = kColumnLines * (line.y1 - line.y0);
    // Boxes that share some of its width within the reach: the index is asked about that band
    // grown by a point, which every such box meets.
    auto within = [&](const fz_rect& box) {
        return box.x1 > line.x0 && box.x0 < line.x1 && box.y1 > line.y0 - reach && box.y0 < line.y1 + reach;
    };
    auto column = [&](auto each) {
        fz_rect out = fz_empty_rect;
        each([&](const MuParagraph* p) {
            if (p == self || p->m_gone || p->Lay().lines.size() < 2)
                return false;
            const fz_rect box = PageBox(*p);
            if (within(box))
                out = fz_union_rect(out, box);
            return false;
        });
        return out;
    };
    CurrentBoxes(self);
    const float y0 = line.y0 - reach, y1 = line.y1 + reach;
    const fz_rect band{std::min(line.x0, line.x1) - 1, std::min(y0, y1) - 1, std::max(line.x0, line.x1) + 1,
                       std::max(y0, y1) + 1};
    const fz_rect found = column([&](auto f) { m_boxes.AnyNear(band, f); });
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn()) {
        const fz_rect all = column([&](auto f) { (void)std::any_of(m_list.begin(), m_list.end(), f); });
        if (std::memcmp(&all, &found, sizeof all) != 0)
            vorel::lockcheck::Report("the index of the paragraphs' boxes answers otherwise than every paragraph looked "
                                     "at: a column",
                                     "read check");
    }
#endif
    return found;
}

void MuStructAnalyser::BoxMayMove(const MuParagraph& p)
{
    if (!m_boxesAll)
        m_boxesMoved.insert(&p);
    if (!m_framesAll)
        m_framesMoved.insert(&p);
}

void MuStructAnalyser::CurrentBoxes(const MuParagraph* self) const
{
    if (m_boxesAll) {
        std::vector<std::pair<const MuParagraph*, fz_rect>> boxes;
        boxes.reserve(m_list.size());
        fz_rect bounds = fz_empty_rect;
        m_boxesMoved.clear();
        for (const MuParagraph* p : m_list) {
            if (p->m_gone)
                continue;
            if (p == self) {
                m_boxesMoved.insert(p);
                continue;
            }
            boxes.emplace_back(p, PageBox(*p));
            if (std::isfinite(boxes.back().second.x0) && std::isfinite(boxes.back().second.y1))
                bounds = fz_union_rect(bounds, boxes.back().second);
        }
        m_boxes.Reset(bounds, boxes.size());
        for (const auto& [p, box] : boxes)
            m_boxes.Put(p, box);
        m_boxesAll = false;
        return;
    }
    const bool selfMoved = self && m_boxesMoved.count(self);
    for (const MuParagraph* p : m_boxesMoved) {
        if (p == self)
            continue;
        if (p->m_gone)
            m_boxes.Remove(p);
        else
            m_boxes.Put(p, PageBox(*p));
    }
    m_boxesMoved.clear();
    if (selfMoved)
        m_boxesMoved.insert(self);
}
