#include "navpanes/search/TextReplacer.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PageRefresh.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"

#include <QRegularExpression>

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

bool CTextReplacer::IsHitEditable(int page, const PdfRectF& firstRect) const
{
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    auto engine = EnginePage(m_doc, page);
    auto analyser = engine ? AnalysePage(engine.get()) : nullptr;
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphAt((firstRect.left + firstRect.right) / 2,
                                                                    (firstRect.bottom + firstRect.top) / 2, 1)
                                         : nullptr;
    return para && para->GetEditability() && !FindInParagraphText(para->GetText(), m_text, m_flags).empty();
}

template <class Pick> TextReplaceCount CTextReplacer::ReplaceInParagraph(int page, unsigned id, Pick pick)
{
    TextReplaceCount count;
    if (m_replacement.isEmpty())
        return count; // this form never deletes text
    auto engine = EnginePage(m_doc, page);
    auto analyser = engine ? AnalysePage(engine.get()) : nullptr;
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

int CTextReplacer::CountPageHits(int page) const
{
    auto engine = EnginePage(m_doc, page);
    EngineRef<IPdfEngineTextPage> text(engine ? engine->GetTextPage() : nullptr);
    if (!text || !(text->IsPrepared() || text->Prepare()))
        return 0;
    int hits = 0;
    text->FindFirst(m_text, m_flags, kPdfFindForward);
    while (text->FindNext() > 0)
        ++hits;
    return hits;
}

TextReplaceCount CTextReplacer::ReplaceOnPage(int page)
{
    TextReplaceCount count;
    const int hits = CountPageHits(page);
    if (hits == 0)
        return count;
    std::vector<unsigned> ids;
    {
        auto p = EnginePage(m_doc, page);
        auto analyser = p ? AnalysePage(p.get()) : nullptr;
        for (int i = 0; analyser && i < analyser->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* para = analyser->GetParagraph(i);
            if (!FindInParagraphText(para->GetText(), m_text, m_flags).empty())
                ids.push_back(para->GetId());
        }
    }
    for (unsigned id : ids)
        count.Add(ReplaceInParagraph(page, id, [](IPdfEngineParagraph*, auto all) { return all; }));
    // Hits the page's text shows that no paragraph reads (text no paragraph holds) are left too.
    count.notEditable += std::max(hits - count.replaced - count.Left(), 0);
    return count;
}

TextReplaceCount CTextReplacer::ReplaceAll(const QString& undoName, const PageGate& gate)
{
    TextReplaceCount count;
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    const RecordingsCalledOff off(engine);
    if (!engine || m_replacement.isEmpty())
        return count;
    CUndoManager* undo = m_doc->GetUndoManager();
    undo->BeginGroup(undoName);
    // The one loop over the pages: each page is read, changed and recorded before the next.
    const int pages = engine->GetPageCount();
    count.pages = pages;
    for (int page = 0; page < pages; ++page) {
        if (gate && !gate(page, pages)) {
            count.stoppedAt = page;
            break;
        }
        count.Add(ReplaceOnPage(page));
        if (gate && !gate(page + 1, pages)) {
            count.stoppedAt = page + 1 < pages ? page + 1 : -1;
            break;
        }
    }
    undo->EndGroup();
    return count;
}
