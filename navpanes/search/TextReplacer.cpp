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

namespace {

int CodePointIndex(const QString& s, int utf16Index) { return int(QStringView(s).left(utf16Index).toUcs4().size()); }

EngineRef<IPdfEngineStructAnalyser> AnalysePage(IPdfEnginePage* page)
{
    EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    if (!analyser || !page || !analyser->Analyse(page))
        return nullptr;
    return analyser;
}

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

std::vector<std::pair<int, int>> FindInParagraphText(const QString& paragraphText, const QString& text, int flags)
{
    std::vector<std::pair<int, int>> found;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return found;
    QStringList escaped;
    for (const QString& w : words)
        escaped << QRegularExpression::escape(w);
    QString pattern = escaped.join(QStringLiteral("\\s+"));
    if (flags & kPdfFindWholeWord)
        pattern = QStringLiteral("(?<![\\p{L}\\p{N}_])") + pattern + QStringLiteral("(?![\\p{L}\\p{N}_])");
    QRegularExpression re(pattern, (flags & kPdfFindMatchCase) ? QRegularExpression::NoPatternOption
                                                               : QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(paragraphText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        found.emplace_back(CodePointIndex(paragraphText, int(m.capturedStart())),
                           CodePointIndex(paragraphText, int(m.capturedEnd())));
    }
    return found;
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
        if (auto analyser = AnalysePage(page.get()))
            redo ? m_record->Redo(analyser.get()) : m_record->Undo(analyser.get());
        RefreshPage(m_doc, i);
        return;
    }
}

template <class Pick>
TextReplaceCount CTextReplacer::ReplaceInParagraph(int page, unsigned id, Pick pick, IPdfEngineStructAnalyser* read)
{
    TextReplaceCount count;
    if (m_replacement.isEmpty())
        return count; // this form never deletes text
    auto engine = EnginePage(m_doc, page);
    EngineRef<IPdfEngineStructAnalyser> analysed(engine && !read ? AnalysePage(engine.get()) : nullptr);
    IPdfEngineStructAnalyser* analyser = read ? read : analysed.get();
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphById(id) : nullptr;
    if (!para)
        return count;
    std::vector<std::pair<int, int>> matches = pick(para, FindInParagraphText(para->GetText(), m_text, m_flags));
    if (!para->GetEditability()) {
        count.notEditable = int(matches.size());
        return count;
    }
    EngineRef<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    const std::u32string replacement = m_replacement.toStdU32String();
    // Last first, so the earlier ranges keep their indices.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (para->ReplaceText(it->first, it->second, replacement, record.get()) > 0)
            ++count.replaced;
        else
            CountLeft(count, para->GetRefusal(), 1);
    }
    if (count.replaced > 0 && !para->Commit()) {
        // Nothing written: the page stays as it was.
        CountLeft(count, para->GetRefusal(), count.replaced);
        count.replaced = 0;
    }
    if (count.replaced == 0)
        return count;
    m_doc->GetUndoManager()->AddItem(new CParaReplaceUndo(m_doc, engine->GetHandle(), std::move(record), QString()));
    RefreshPage(m_doc, page);
    return count;
}

int CTextReplacer::ReplaceHit(int page, const PdfRectF& firstRect, TextReplaceCount* count)
{
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    auto engine = EnginePage(m_doc, page);
    auto analyser = engine ? AnalysePage(engine.get()) : nullptr;
    const PdfPointF centre{(firstRect.left + firstRect.right) / 2, (firstRect.bottom + firstRect.top) / 2};
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphAt(centre.x, centre.y, 1) : nullptr;
    if (!para) {
        if (count)
            count->notEditable = 1;
        return 0;
    }
    const unsigned id = para->GetId();
    analyser.reset();
    engine.reset();
    // The match whose first line lies nearest the hit shown.
    const TextReplaceCount done =
        ReplaceInParagraph(page, id, [&](IPdfEngineParagraph* p, std::vector<std::pair<int, int>> all) {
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
        });
    if (count)
        *count = done;
    return done.replaced;
}

// What a worker read of one page for Replace all.
struct CTextReplacer::PageRead {
    EngineRef<IPdfEnginePage> page;
    unsigned edition = 0;                         // the page's content edition when the read started
    int hits = 0;                                 // the search's hits in the page's text
    EngineRef<IPdfEngineStructAnalyser> analyser; // the page's paragraphs, read when it has hits
    std::vector<unsigned> ids;                    // those holding a match
};

bool CTextReplacer::ReadPage(int page, PageRead& read, const Wait& wait) const
{
    read = PageRead{};
    {
        // Taking the page waits for the document, which the views' recordings give back first.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        read.page = EnginePage(m_doc, page);
    }
    if (!read.page)
        return true;
    read.edition = read.page->GetContentEdition();
    EngineRef<IPdfEngineTextPage> text(read.page->GetTextPage());
    if (!text)
        return true;
    // Both reads go as recordings do: a change calls them off, and they read the page again as
    // the change left it. A page that cannot be read has no hit.
    bool answered = false;
    CReadAside aside(
        [&read, text = text.get(), this](const std::atomic<int>* stop) {
            if (!text->PrepareAside(stop))
                return false;
            read.hits = std::max(text->FindFirst(m_text, m_flags, kPdfFindForward), 0);
            if (read.hits == 0)
                return true;
            EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
            if (!analyser || !analyser->AnalyseAside(read.page.get(), stop))
                return true;
            for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
                IPdfEngineParagraph* para = analyser->GetParagraph(i);
                if (!FindInParagraphText(para->GetText(), m_text, m_flags).empty())
                    read.ids.push_back(para->GetId());
            }
            read.analyser = std::move(analyser);
            return true;
        },
        [&answered](bool) { answered = true; });
    while (!answered) {
        if (wait && !wait())
            return false; // leaving stops the worker
        if (!wait)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

TextReplaceCount CTextReplacer::ReplaceOnPage(int page, PageRead& read)
{
    TextReplaceCount count;
    if (read.hits == 0)
        return count;
    const RecordingsCalledOff off(m_doc->GetEngineDocument());
    // The paragraphs read aside serve the page's first write while the page is as it was read;
    // every later write reads the page as the write before left it.
    auto now = EnginePage(m_doc, page);
    IPdfEngineStructAnalyser* first =
        now && read.analyser && now->GetHandle() == read.page->GetHandle() && now->GetContentEdition() == read.edition
            ? read.analyser.get()
            : nullptr;
    for (unsigned id : read.ids) {
        count.Add(ReplaceInParagraph(
            page, id, [](IPdfEngineParagraph*, auto all) { return all; }, first));
        first = nullptr;
    }
    // Hits the page's text shows that no paragraph reads (text no paragraph holds) are left too.
    count.notEditable += std::max(read.hits - count.replaced - count.Left(), 0);
    return count;
}

TextReplaceCount CTextReplacer::ReplaceAll(const QString& undoName, const PageGate& gate, const Wait& wait)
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
        if ((gate && !gate(page, pages)) || !ReadPage(page, read, wait)) {
            count.stoppedAt = page;
            break;
        }
        count.Add(ReplaceOnPage(page, read));
        read = PageRead{}; // the page's objects let go of before the next is read
        if (gate && !gate(page + 1, pages)) {
            count.stoppedAt = page + 1 < pages ? page + 1 : -1;
            break;
        }
    }
    undo->EndGroup();
    return count;
}
