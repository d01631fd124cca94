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

MuParagraph* MuStructAnalyser::UnreadWritten() const
{
    // One write left the page unread and nothing changed it since: its paragraph's lines are kept
    // together and its state reconciled with what it meant (the caret), as the write's own read
    // of the whole page would have done. After several writes, or another change, it is read as a
    // fresh read reads it.
    if (!m_unread.any || m_unread.paragraphs.size() != 1 || m_page->GetContentEdition() != m_unread.edition)
        return nullptr;
    auto* p = static_cast<MuParagraph*>(GetParagraphById(m_unread.last));
    return p && !p->m_gone && !p->m_modified ? p : nullptr;
}
