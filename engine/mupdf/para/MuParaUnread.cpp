// Writes that leave the page unread for a read aside (SetReadAside): which paragraphs still stand
// as read, and so may be written before the page is read again.

#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParagraph.h"
#include <algorithm>

using namespace mupara;

bool MuStructAnalyser::StillAsRead(const MuParagraph& p) const
{
    if (p.m_owner != this || p.m_gone || m_unread.paragraphs.count(p.m_id) ||
        std::find(m_list.begin(), m_list.end(), &p) == m_list.end())
        return false;
    // Its glyphs where it read them: objects no write since rewrote, all still on the page.
    mupm::Model* model = m_page ? m_page->ObjectModel() : nullptr;
    if (!model)
        return false;
    for (const Source& s : p.m_sources) {
        const mupm::Object* o = m_unread.objects.count(s.object) ? nullptr : model->Find(s.object);
        if (!o || !o->text || size_t(s.glyph) >= o->text->glyphs.size())
            return false;
    }
    return true;
}

int MuStructAnalyser::IsCurrent(const IPdfEngineParagraph* paragraph) const
{
    if (!m_page)
        return 0;
    DocLock lock(m_page->DocMutex());
    // Nobody else changed the page since this analyser read or wrote it.
    const unsigned edition = m_unread.any ? m_unread.edition : m_read.edition;
    if (m_page->GetContentEdition() != edition)
        return 0;
    if (!paragraph)
        return m_unread.any ? 0 : 1;
    const auto* p = dynamic_cast<const MuParagraph*>(paragraph);
    return p && StillAsRead(*p) ? 1 : 0;
}
