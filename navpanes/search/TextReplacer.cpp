#include "navpanes/search/TextReplacer.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PageRefresh.h"
#include "docview/ReadAside.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

int CodePointIndex(const QString& s, int utf16Index) { return int(QStringView(s).left(utf16Index).toUcs4().size()); }

EngineRef<IPdfEnginePage> EnginePage(IDocServices* doc, int page)
{
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine || page < 0 || page >= engine->GetPageCount())
        return nullptr;
    return EngineRef<IPdfEnginePage>(engine->GetPage(page));
}

// The page view shows the page as written now.
void RefreshPage(IDocServices* doc, int page)
{
    if (CBrxEdtPage* shown = doc->GetPage(page))
        RefreshChangedPage(shown);
}

// Counts `hits` left as they are for the paragraph engine's `refusal`.
void CountLeft(TextReplaceCount& count, int refusal, int hits)
{
    if (refusal == kPdfParaRefusedNoRoom)
        count.noRoom += hits;
    else if (refusal == kPdfParaRefusedNoFace)
        count.noFace += hits;
    else
        count.notEditable += hits;
}

float DistanceToRect(const PdfPointF corners[4], const PdfRectF& rect)
{
    const float cx = (corners[0].x + corners[2].x) / 2, cy = (corners[0].y + corners[2].y) / 2;
    return std::hypot(cx - (rect.left + rect.right) / 2, cy - (rect.bottom + rect.top) / 2);
}

} // namespace

namespace {

// The expression FindInParagraphText looks for; none for a text of white space only.
std::optional<QRegularExpression> ParagraphTextPattern(const QString& text, int flags)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QStringList escaped;
    for (const QString& w : words)
        escaped << QRegularExpression::escape(w);
    QString pattern = escaped.join(QStringLiteral("\\s+"));
    if (flags & kPdfFindWholeWord)
        pattern = QStringLiteral("(?<![\\p{L}\\p{N}_])") + pattern + QStringLiteral("(?![\\p{L}\\p{N}_])");
    return QRegularExpression(pattern, (flags & kPdfFindMatchCase) ? QRegularExpression::NoPatternOption
                                                                   : QRegularExpression::CaseInsensitiveOption);
}

std::vector<std::pair<int, int>> FindInParagraphText(const QString& paragraphText,
                                                     const std::optional<QRegularExpression>& re)
{
    std::vector<std::pair<int, int>> found;
    if (!re)
        return found;
    auto it = re->globalMatch(paragraphText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        found.emplace_back(CodePointIndex(paragraphText, int(m.capturedStart())),
                           CodePointIndex(paragraphText, int(m.capturedEnd())));
    }
    return found;
}

} // namespace

std::vector<std::pair<int, int>> FindInParagraphText(const QString& paragraphText, const QString& text, int flags)
{
    return FindInParagraphText(paragraphText, ParagraphTextPattern(text, flags));
}

CParaReplaceUndo::CParaReplaceUndo(IDocServices* doc, PdfPageHandle page, EngineRef<IPdfEngineParaUndo> record,
                                   const QString& name)
    : m_doc(doc), m_page(page), m_record(std::move(record)), m_name(name)
{
}

void CParaReplaceUndo::Apply(bool redo)
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    if (!engine || !m_record)
        return;
    // The page is named by its handle: pages may have moved since the change.
    for (int i = 0; i < engine->GetPageCount(); ++i) {
        EngineRef<IPdfEnginePage> page(engine->GetPage(i));
        if (!page || page->GetHandle() != m_page)
            continue;
        // The paragraph's objects are put back without reading the page's paragraphs: the form,
        // the touch-up tool and its editing session read them aside when they next need them.
        EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (analyser && analyser->Attach(page.get()))
            redo ? m_record->Redo(analyser.get()) : m_record->Undo(analyser.get());
        RefreshPage(m_doc, i);
        return;
    }
}

namespace {

// Reads `page`'s paragraphs into `analyser` on a worker as a recording reads; `edition` receives the
// page's content edition they are of. A read is taken only when the page had the same edition as it
// began and as it ended: one a change met may hold the page from before it, and the first read of a
// page parses its objects, which counts as a change too, so the page is read again.
bool ReadParagraphsOnWorker(IPdfEnginePage* page, IPdfEngineStructAnalyser* analyser, const std::atomic<int>* stop,
                            unsigned* edition)
{
    while (!stop->load()) {
        const unsigned before = page->GetContentEdition();
        if (!analyser->AnalyseAside(page, stop))
            return false;
        if (page->GetContentEdition() == before) {
            *edition = before;
            return true;
        }
    }
    return false;
}

// The page at place `index` of the document as it stands when it is `page`, else null.
EngineRef<IPdfEnginePage> PageStillThere(IDocServices* doc, int index, const IPdfEnginePage& page)
{
    const RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
    auto now = EnginePage(doc, index);
    return now && now->GetHandle() == page.GetHandle() ? std::move(now) : nullptr;
}

} // namespace

CParagraphsReadAside::CParagraphsReadAside(IDocServices* doc, int page, Done done, ParagraphsRead again)
    : m_doc(doc), m_index(page), m_done(std::move(done)), m_read(std::move(again))
{
    Start();
}

void CParagraphsReadAside::Start()
{
    m_worker.reset();
    EngineRef<IPdfEnginePage> was = std::move(m_read.page);
    {
        // Taking the page waits for the document, which the views' recordings give back first.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        m_read.page = EnginePage(m_doc, m_index);
    }
    // Another page at that place is read into an analyser of its own.
    if (!m_read.page || !was || !m_read.analyser || was->GetHandle() != m_read.page->GetHandle())
        m_read.analyser.reset(m_read.page ? PDSDK_CreateLogicalStructAnalyser() : nullptr);
    if (m_read.analyser)
        m_read.analyser->SetReadAside(1);
    if (!m_read.analyser) {
        // Answered from the event loop, as a read would be: the caller is not called back inside
        // its own call.
        m_worker.emplace([](const std::atomic<int>*) { return false; }, [this](bool read) { Arrived(read); });
        return;
    }
    IPdfEnginePage* page = m_read.page.get();
    IPdfEngineStructAnalyser* analyser = m_read.analyser.get();
    unsigned* edition = &m_read.edition;
    m_worker.emplace(
        [page, analyser, edition](const std::atomic<int>* stop) {
            return ReadParagraphsOnWorker(page, analyser, stop, edition);
        },
        [this](bool read) { Arrived(read); });
}

void CParagraphsReadAside::Arrived(bool read)
{
    m_worker.reset();
    // Changed after the read began (a change the window made before this answer came), or no
    // longer at that place (a page that could not be read, since taken away): the page there now
    // is read.
    if (m_read.page &&
        (read ? !IsReadCurrent(m_doc, m_index, m_read) : !PageStillThere(m_doc, m_index, *m_read.page))) {
        Start();
        return;
    }
    if (!read)
        m_read.analyser.reset();
    // Last: `done` may drop this.
    const Done done = std::move(m_done);
    done(std::move(m_read));
}

bool IsReadCurrent(IDocServices* doc, int page, const ParagraphsRead& read)
{
    const auto now = read.page ? PageStillThere(doc, page, *read.page) : nullptr;
    return now && now->GetContentEdition() == read.edition;
}

template <class Pick>
TextReplaceCount CTextReplacer::ReplaceInParagraph(int page, unsigned id, Pick pick, ParagraphsRead& read)
{
    TextReplaceCount count;
    if (m_replacement.isEmpty())
        return count; // this form never deletes text
    IPdfEngineParagraph* para = read.analyser ? read.analyser->GetParagraphById(id) : nullptr;
    if (!para)
        return count;
    std::vector<std::pair<int, int>> matches = pick(para, FindInParagraphText(para->GetText(), m_text, m_flags));
    if (!para->GetEditability()) {
        count.notEditable = int(matches.size());
        return count;
    }
    if (matches.empty())
        return count;
    EngineRef<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    const std::u32string replacement = m_replacement.toStdU32String();
    // Last first, so the earlier ranges keep their indices.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (para->ReplaceText(it->first, it->second, replacement, record.get()) > 0)
            ++count.replaced;
        else
            CountLeft(count, para->GetRefusal(), 1);
    }
    const bool written = count.replaced > 0 && para->Commit();
    if (!written) {
        // Nothing written: the page stays as it was, and the paragraphs, which may hold the change
        // refused, are read again before another write.
        if (count.replaced > 0)
            CountLeft(count, para->GetRefusal(), count.replaced);
        count.replaced = 0;
        read.edition = 0;
        return count;
    }
    // The write read its paragraph again alone, or left the page to be read again aside (the
    // paragraphs it did not touch still stand as read: IsCurrent).
    read.edition = read.page->GetContentEdition();
    m_doc->GetUndoManager()->AddItem(new CParaReplaceUndo(m_doc, read.page->GetHandle(), std::move(record), QString()));
    RefreshPage(m_doc, page);
    return count;
}

int CTextReplacer::ReplaceHit(int page, const PdfRectF& firstRect, ParagraphsRead& read, TextReplaceCount* count)
{
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    const PdfPointF centre{(firstRect.left + firstRect.right) / 2, (firstRect.bottom + firstRect.top) / 2};
    IPdfEngineParagraph* para = read.analyser && IsReadCurrent(m_doc, page, read)
                                    ? read.analyser->GetParagraphAt(centre.x, centre.y, 1)
                                    : nullptr;
    if (!para) {
        if (count)
            count->notEditable = 1;
        return 0;
    }
    // The match whose first line lies nearest the hit shown.
    const TextReplaceCount done = ReplaceInParagraph(
        page, para->GetId(),
        [&](IPdfEngineParagraph* p, std::vector<std::pair<int, int>> all) {
            std::vector<std::pair<int, int>> nearest;
            float best = std::numeric_limits<float>::max();
            for (const auto& m : all) {
                PdfPointF quad[4];
                if (p->GetRangeQuadCount(m.first, m.second) <= 0 || !p->GetRangeQuad(m.first, m.second, 0, quad))
                    continue;
                const float d = DistanceToRect(quad, firstRect);
                if (d < best) {
                    best = d;
                    nearest = {m};
                }
            }
            return nearest;
        },
        read);
    if (count)
        *count = done;
    return done.replaced;
}

namespace {

// Whether paragraph `id` of `read` still stands as read: no write through it left the text
// objects it was read from unread.
bool StillAsRead(const ParagraphsRead& read, unsigned id)
{
    if (!read.analyser || !read.page)
        return false;
    const RecordingsCalledOff off(read.page->GetDocument());
    const IPdfEngineParagraph* para = read.analyser->GetParagraphById(id);
    return !para || read.analyser->IsCurrent(para);
}

} // namespace

// What a worker read of one page for Replace all.
struct CTextReplacer::PageRead {
    int hits = 0;              // the search's hits in the page's text
    ParagraphsRead paragraphs; // the page's paragraphs, read when it has hits
};

bool CTextReplacer::ReadParagraphs(int page, ParagraphsRead& read, const Wait& wait) const
{
    bool answered = false;
    const CParagraphsReadAside aside(
        m_doc, page,
        [&](ParagraphsRead r) {
            read = std::move(r);
            answered = true;
        },
        std::move(read));
    while (!answered) {
        if (wait && !wait())
            return false; // leaving stops the worker
        if (!wait)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool CTextReplacer::ReadPage(int page, PageRead& read, const Wait& wait) const
{
    read = PageRead{};
    EngineRef<IPdfEnginePage> engine;
    {
        // Taking the page waits for the document, which the views' recordings give back first.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        engine = EnginePage(m_doc, page);
    }
    EngineRef<IPdfEngineTextPage> text(engine ? engine->GetTextPage() : nullptr);
    if (!text)
        return true;
    // Read as recordings are: a change calls the read off, and it reads the page again as the
    // change left it. A page that cannot be read has no hit.
    bool answered = false;
    {
        const CReadAside aside(
            [&read, text = text.get(), this](const std::atomic<int>* stop) {
                if (text->PrepareAside(stop))
                    read.hits = std::max(text->FindFirst(m_text, m_flags, kPdfFindForward), 0);
                return true;
            },
            [&answered](bool) { answered = true; });
        while (!answered) {
            if (wait && !wait())
                return false; // leaving stops the worker
            if (!wait)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    if (read.hits == 0)
        return true;
    return ReadParagraphs(page, read.paragraphs, wait);
}

std::vector<unsigned> CTextReplacer::ParagraphsWithMatches(const ParagraphsRead& read,
                                                           const std::vector<unsigned>& except) const
{
    std::vector<unsigned> ids;
    // One expression for every paragraph of the page: made anew for each, it cost seconds on a
    // page of 100,000 paragraphs.
    const std::optional<QRegularExpression> re = ParagraphTextPattern(m_text, m_flags);
    for (int i = 0; read.analyser && i < read.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* para = read.analyser->GetParagraph(i);
        if (std::find(except.begin(), except.end(), para->GetId()) == except.end() &&
            !FindInParagraphText(para->GetText(), re).empty())
            ids.push_back(para->GetId());
    }
    return ids;
}

bool CTextReplacer::ReplaceOnPage(int page, PageRead& read, const Wait& wait, const Pump& pump, TextReplaceCount& count)
{
    if (read.hits == 0)
        return true;
    TextReplaceCount done;
    // Each write reads again only its paragraph, where that reads as the whole page would, and
    // otherwise nothing: the page is read once aside, every paragraph holding a match written
    // through that read while it still stands as read (no write rewrote its text objects). The
    // window's events run between two writes; a change that came meanwhile, a write refused, or a
    // paragraph whose objects a write of this run rewrote has the paragraphs read again aside
    // (into the same analyser: those written keep their ids), and those holding a match looked
    // for again (a paragraph a change rewrote may read under another id), the ones this run wrote
    // aside.
    std::vector<unsigned> todo = ParagraphsWithMatches(read.paragraphs, {}), written;
    while (!todo.empty()) {
        if (!written.empty() && pump)
            pump();
        if (!IsReadCurrent(m_doc, page, read.paragraphs) || !StillAsRead(read.paragraphs, todo.front())) {
            if (!ReadParagraphs(page, read.paragraphs, wait)) {
                count.Add(done);
                return false;
            }
            todo = ParagraphsWithMatches(read.paragraphs, written);
            if (!read.paragraphs.analyser)
                break; // no longer readable, or gone: the hits not written are left
            continue;
        }
        const unsigned id = todo.front();
        todo.erase(todo.begin());
        written.push_back(id);
        const RecordingsCalledOff off(m_doc->GetEngineDocument());
        done.Add(ReplaceInParagraph(
            page, id, [](IPdfEngineParagraph*, auto all) { return all; }, read.paragraphs));
    }
    // Hits the page's text shows that no paragraph reads (text no paragraph holds) are left too.
    done.notEditable += std::max(read.hits - done.replaced - done.Left(), 0);
    count.Add(done);
    return true;
}

TextReplaceCount CTextReplacer::ReplaceAll(const QString& undoName, const PageGate& gate, const Wait& wait,
                                           const Pump& pump)
{
    TextReplaceCount count;
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    if (!engine || m_replacement.isEmpty())
        return count;
    CUndoManager* undo = m_doc->GetUndoManager();
    undo->BeginGroup(undoName);
    // The one loop over the pages: each page is read, changed and recorded before the next.
    const int pages = engine->GetPageCount();
    count.pages = pages;
    PageRead read;
    for (int page = 0; page < pages; ++page) {
        if ((gate && !gate(page, pages)) || !ReadPage(page, read, wait) ||
            !ReplaceOnPage(page, read, wait, pump, count)) {
            count.stoppedAt = page;
            break;
        }
        read = PageRead{}; // the page's objects let go of before the next is read
        if (gate && !gate(page + 1, pages)) {
            count.stoppedAt = page + 1 < pages ? page + 1 : -1;
            break;
        }
    }
    undo->EndGroup();
    return count;
}
