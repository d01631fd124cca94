#include "navpanes/search/SearchReplaceDlg.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/TextReplacer.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <memory>
#include <utility>

CSearchReplaceDlg::CSearchReplaceDlg(CWnd* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView)
    : CDialogEx(IDD_SEARCH_REPLACE, parent), m_doc(doc), m_pageView(pageView)
{
}

BOOL CSearchReplaceDlg::OnInitDialog()
{
    OnControlNotify(IDC_SEARCH_REPLACE_NEXT, BN_CLICKED, [this] { FindNext(); });
    OnControlNotify(IDC_SEARCH_REPLACE_PREVIOUS, BN_CLICKED, [this] { FindPrevious(); });
    OnControlNotify(IDC_SEARCH_REPLACE, BN_CLICKED, [this] { Replace(); });
    OnControlNotify(IDC_REPLACE_ALL, BN_CLICKED, [this] { ReplaceAll(); });
    OnControlNotify(IDC_REPLACE_FIND_TEXT, EN_CHANGE, [this] {
        m_hitShown = false;
        UpdateButtons();
    });
    OnControlNotify(IDC_REPLACE_WITH_TEXT, EN_CHANGE, [this] { UpdateButtons(); });
    SetDefID(IDC_SEARCH_REPLACE_NEXT);
    UpdateButtons();
    return TRUE;
}

void CSearchReplaceDlg::OnSize(UINT, int cx, int)
{
    // The edits take the pane's width; each pair of buttons stands at the right edge.
    for (int id : {IDC_REPLACE_FIND_TEXT, IDC_REPLACE_WITH_TEXT})
        if (CWnd* edit = GetDlgItem(id))
            edit->resize(std::max(cx - edit->x() - 4, 20), edit->height());
    for (auto [left, right] : {std::pair{IDC_SEARCH_REPLACE_PREVIOUS, IDC_SEARCH_REPLACE_NEXT},
                               std::pair{IDC_SEARCH_REPLACE, IDC_REPLACE_ALL}}) {
        CWnd* l = GetDlgItem(left);
        CWnd* r = GetDlgItem(right);
        if (!l || !r)
            continue;
        r->move(std::max(cx - 4 - r->width(), 0), r->y());
        l->move(std::max(r->x() - 4 - l->width(), 0), l->y());
    }
}

void CSearchReplaceDlg::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        const CWnd* replacement = GetDlgItem(IDC_REPLACE_WITH_TEXT);
        const QWidget* focus = QApplication::focusWidget();
        if (replacement && focus && (focus == replacement || replacement->isAncestorOf(focus)))
            Replace();
        else
            FindNext();
        e->accept();
        return;
    }
    CDialogEx::keyPressEvent(e);
}

int CSearchReplaceDlg::SearchFlags() const
{
    return (IsDlgButtonChecked(IDC_SEARCH_VIEW_MATCH_CASE) == BST_CHECKED ? kPdfFindMatchCase : 0) |
           (IsDlgButtonChecked(IDC_SEARCH_VIEW_WHOLE_WORD) == BST_CHECKED ? kPdfFindWholeWord : 0);
}

void CSearchReplaceDlg::UpdateButtons()
{
    const bool text = !GetDlgItemText(IDC_REPLACE_FIND_TEXT).isEmpty();
    // Blanks are a replacement like any other text; only an empty one is refused.
    const bool replacement = !GetDlgItemText(IDC_REPLACE_WITH_TEXT).isEmpty();
    if (CWnd* w = GetDlgItem(IDC_SEARCH_REPLACE_NEXT))
        w->EnableWindow(text && !m_atEnd);
    if (CWnd* w = GetDlgItem(IDC_SEARCH_REPLACE_PREVIOUS))
        w->EnableWindow(text && !m_atStart);
    const bool mayChange = MayChangeDocument();
    if (CWnd* w = GetDlgItem(IDC_REPLACE_WITH_TEXT))
        w->EnableWindow(mayChange);
    if (CWnd* w = GetDlgItem(IDC_SEARCH_REPLACE))
        w->EnableWindow(text && replacement && mayChange);
    if (CWnd* w = GetDlgItem(IDC_REPLACE_ALL))
        w->EnableWindow(text && replacement && mayChange);
}

bool CSearchReplaceDlg::MayChangeDocument() const
{
    if (!m_doc || !m_doc->GetEngineDocument())
        return false;
    int modify = 0, assemble = 0, annotate = 0, forms = 0, copy = 0, extract = 0, modAnnot = 0;
    m_doc->GetPermissions(&modify, &assemble, &annotate, &forms, &copy, &extract, &modAnnot);
    return modify != 0;
}

void CSearchReplaceDlg::ClearShownHit()
{
    CBrxEdtViewPage* page = m_pageView && m_page >= 0 ? m_pageView->GetPage(m_page) : nullptr;
    if (!page)
        return;
    page->SetHighlightRect(PdfRectF{});
    m_pageView->Invalidate(FALSE);
}

namespace {

// What a replacement did: how many hits it replaced, how many it left and why, and the pages a
// stopped run did not search.
QString ReplaceSummary(const TextReplaceCount& count)
{
    QStringList parts{LoadLangString(IDS_REPLACE_ALL_DONE).arg(count.replaced)};
    const std::pair<int, UINT> left[] = {{count.notEditable, IDS_REPLACE_LEFT_NOT_EDITABLE},
                                         {count.noRoom, IDS_REPLACE_LEFT_NO_ROOM},
                                         {count.noFace, IDS_REPLACE_LEFT_NO_FACE}};
    for (const auto& [hits, text] : left)
        if (hits > 0)
            parts << LoadLangString(text).arg(hits);
    // Pages as the user counts them, from 1.
    if (count.stoppedAt >= 0 && count.stoppedAt + 1 == count.pages)
        parts << LoadLangString(IDS_REPLACE_ALL_STOPPED_ONE).arg(count.pages);
    else if (count.stoppedAt >= 0)
        parts << LoadLangString(IDS_REPLACE_ALL_STOPPED).arg(count.stoppedAt + 1).arg(count.pages);
    return parts.join(QLatin1Char(' '));
}

} // namespace

void CSearchReplaceDlg::Replace()
{
    const QString replacement = GetDlgItemText(IDC_REPLACE_WITH_TEXT);
    if (replacement.isEmpty() || GetDlgItemText(IDC_REPLACE_FIND_TEXT).isEmpty() || !MayChangeDocument())
        return;
    // Without a hit shown, the next one is found and replaced at once.
    if (!m_hitShown)
        Step(+1);
    if (!m_hitShown || !m_hitEditable || !m_textPage)
        return;
    const int hitStart = m_textPage->GetHitCharIndex();
    CTextReplacer replacer(m_doc, m_text, m_flags, replacement);
    TextReplaceCount left;
    if (!replacer.ReplaceHit(m_page, m_hitRect, &left)) {
        // Said why, as Replace All does: the hit stays shown, and Find goes on past it.
        if (left.Left() > 0)
            MessageBox(this, ReplaceSummary(left), QString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_doc->SetModified(1);
    ClearShownHit();
    // Go on with the hits after the new text on this page, read again as it is now.
    m_textPage.reset();
    m_resumeAfter = hitStart + int(replacement.size());
    m_hitShown = false;
    Step(+1);
}

void CSearchReplaceDlg::ReplaceAll()
{
    const QString text = GetDlgItemText(IDC_REPLACE_FIND_TEXT);
    const QString replacement = GetDlgItemText(IDC_REPLACE_WITH_TEXT);
    if (text.trimmed().isEmpty() || replacement.isEmpty() || !MayChangeDocument())
        return;
    // The pages are changed here, on the window thread, one at a time; between two pages the
    // window takes input, so the progress window's cancel stops the run.
    const QString title = LoadLangString(IDS_SEARCH_REPLACE).replace(QStringLiteral("&&"), QStringLiteral("&"));
    auto progress = std::make_unique<CBrxEdtProgressWnd>(nullptr, title, FALSE, TRUE, TRUE);
    progress->SetText(title);
    progress->SetRange(0, m_doc->GetEngineDocument()->GetPageCount(), 1);
    progress->GoModal(QStringLiteral("Progress"), nullptr);
    CBrxEdtProgressWnd* p = progress.get();
    CTextReplacer replacer(m_doc, text, SearchFlags(), replacement);
    const TextReplaceCount count = replacer.ReplaceAll(LoadLangString(IDS_REPLACE_TEXT_UNDO), [p](int done, int) {
        p->SetPos(done);
        p->PeekAndPump(TRUE);
        return !p->IsCancelled();
    });
    progress.reset();
    if (count.replaced > 0) {
        m_doc->SetModified(1);
        ClearShownHit();
    }
    m_hitShown = false;
    ResetPosition(m_pageView ? m_pageView->GetCurrentPage() : 0);
    MessageBox(this, ReplaceSummary(count), QString(), MB_OK | MB_ICONINFORMATION);
}

void CSearchReplaceDlg::ResetPosition(int page)
{
    m_page = page;
    m_textPage.reset();
    m_viewPageAfterHit = -1;
    m_resumeAfter = -1;
    m_hitShown = false;
    m_atEnd = m_atStart = false;
    UpdateButtons();
}

void CSearchReplaceDlg::Step(int direction)
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    const QString text = GetDlgItemText(IDC_REPLACE_FIND_TEXT);
    if (!engine || !m_pageView || text.isEmpty())
        return;
    // A press of Find: the pages' text is read with the views' recordings called off.
    const RecordingsCalledOff off(engine);
    const int flags = SearchFlags();
    const int current = m_pageView->GetCurrentPage();
    // Another text, other options, or the user went elsewhere in this document: start from the
    // page the view shows.
    if (text != m_text || flags != m_flags || m_page < 0 || (m_viewPageAfterHit >= 0 && current != m_viewPageAfterHit))
        ResetPosition(current);
    m_text = text;
    m_flags = flags;
    const int pages = engine->GetPageCount();
    for (int guard = 0; guard <= pages && m_page >= 0 && m_page < pages; ++guard) {
        if (!m_textPage) {
            EngineRef<IPdfEnginePage> page(engine->GetPage(m_page));
            m_textPage.reset(page ? page->GetTextPage() : nullptr);
            if (m_textPage && (m_textPage->IsPrepared() || m_textPage->Prepare()))
                m_textPage->FindFirst(text, flags, direction > 0 ? kPdfFindForward : kPdfFindBackward);
        }
        int found = 0;
        while (m_textPage && (found = direction > 0 ? m_textPage->FindNext() : m_textPage->FindPrev()) > 0 &&
               direction > 0 && m_textPage->GetHitCharIndex() < m_resumeAfter) {
        }
        m_resumeAfter = -1;
        if (found > 0) {
            std::vector<PdfRectF> rects;
            for (int i = 0; i < m_textPage->GetHitRectCount(); ++i) {
                PdfRectF r;
                if (m_textPage->GetHitRect(i, &r))
                    rects.push_back(r);
            }
            m_hitRect = CBrxEdt_FindResultView::FirstLineOf(rects);
            m_hitShown = true;
            m_hitEditable = CTextReplacer(m_doc, text, flags, QString()).IsHitEditable(m_page, m_hitRect);
            m_pageView->ScrollToPageRect(m_page, m_hitRect);
            m_viewPageAfterHit = m_pageView->GetCurrentPage();
            m_atEnd = m_atStart = false;
            UpdateButtons();
            return;
        }
        // This page holds no further hit that way: the next page, or the end.
        m_textPage.reset();
        if (m_page + direction < 0 || m_page + direction >= pages) {
            (direction > 0 ? m_atEnd : m_atStart) = true;
            UpdateButtons();
            return;
        }
        m_page += direction;
    }
}

#include "moc_SearchReplaceDlg.cpp"
