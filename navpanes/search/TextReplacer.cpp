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

template <class Pick> int CTextReplacer::ReplaceInParagraph(int page, unsigned id, Pick pick)
{
    if (m_replacement.isEmpty())
        return 0; // this form never deletes text
    auto engine = EnginePage(m_doc, page);
    auto analyser = engine ? AnalysePage(engine.get()) : nullptr;
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphById(id) : nullptr;
    if (!para || !para->GetEditability())
        return 0;
    std::vector<std::pair<int, int>> matches = pick(para, FindInParagraphText(para->GetText(), m_text, m_flags));
    EngineRef<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    const std::u32string replacement = m_replacement.toStdU32String();
    int replaced = 0;
    // Last first, so the earlier ranges keep their indices.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (para->ReplaceText(it->first, it->second, replacement, record.get()) > 0)
            ++replaced;
    }
    if (replaced == 0 || !para->Commit()) {
        // Nothing written: the page stays as it was.
        return 0;
    }
    m_doc->GetUndoManager()->AddItem(new CParaReplaceUndo(m_doc, engine->GetHandle(), std::move(record), QString()));
    RefreshPage(m_doc, page);
    return replaced;
}

int CTextReplacer::ReplaceHit(int page, const PdfRectF& firstRect)
{
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    auto engine = EnginePage(m_doc, page);
    auto analyser = engine ? AnalysePage(engine.get()) : nullptr;
    const PdfPointF centre{(firstRect.left + firstRect.right) / 2, (firstRect.bottom + firstRect.top) / 2};
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphAt(centre.x, centre.y, 1) : nullptr;
    if (!para)
        return 0;
    const unsigned id = para->GetId();
    analyser.reset();
    engine.reset();
    // The match whose first line lies nearest the hit shown.
    return ReplaceInParagraph(page, id, [&](IPdfEngineParagraph* p, std::vector<std::pair<int, int>> all) {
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
            if (para->GetEditability() && !FindInParagraphText(para->GetText(), m_text, m_flags).empty())
                ids.push_back(para->GetId());
        }
    }
    for (unsigned id : ids)
        count.replaced += ReplaceInParagraph(page, id, [](IPdfEngineParagraph*, auto all) { return all; });
    count.skipped = std::max(hits - count.replaced, 0);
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
    for (int page = 0; page < pages; ++page) {
        if (gate && !gate(page, pages))
            break;
        const TextReplaceCount onPage = ReplaceOnPage(page);
        count.replaced += onPage.replaced;
        count.skipped += onPage.skipped;
        if (gate && !gate(page + 1, pages))
            break;
    }
    undo->EndGroup();
    return count;
}
