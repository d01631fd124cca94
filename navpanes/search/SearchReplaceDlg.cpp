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
        StopReading();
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
    if (m_replacing)
        return; // this replacement waits for its page's paragraphs already
    // Without a hit shown, the next one is found and replaced once it is shown.
    if (!m_hitShown) {
        Step(+1);
        if (!m_hitShown && m_reading && m_readingDirection > 0)
            m_replaceWhenFound = true;
    }
    if (!m_hitShown || !m_textPage)
        return;
    // The page's paragraphs are read on a worker, however long the page takes; the hit is replaced
    // once they are there, as the page then stands.
    m_replacing = std::make_unique<CParagraphsReadAside>(
        m_doc, m_page, [this, replacement](ParagraphsRead read) { ReplaceShownHit(replacement, read); });
}

void CSearchReplaceDlg::ReplaceShownHit(const QString& replacement, ParagraphsRead& read)
{
    // Dropped last: this runs inside its answer.
    const std::unique_ptr<CParagraphsReadAside> done = std::move(m_replacing);
    if (!m_hitShown || !m_textPage)
        return;
    if (!read.page || read.page->GetHandle() != m_textHandle) {
        // Pages were taken away or moved meanwhile: the hit shown is on no page at its place.
        ClearShownHit();
        m_hitShown = false;
        m_textPage.reset();
        return;
    }
    const int hitStart = m_textPage->GetHitCharIndex();
    CTextReplacer replacer(m_doc, m_text, m_flags, replacement);
    TextReplaceCount left;
    if (!replacer.ReplaceHit(m_page, m_hitRect, read, &left)) {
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
    StopReading();
    // Each page is read on a worker while the window takes input (the progress window's cancel
    // stops the run), then changed here, on the window thread, before the next is read; the
    // window takes input between two writes of a page too (a cancel then stops after the page).
    const QString title = LoadLangString(IDS_SEARCH_REPLACE).replace(QStringLiteral("&&"), QStringLiteral("&"));
    auto progress = std::make_unique<CBrxEdtProgressWnd>(nullptr, title, FALSE, TRUE, TRUE);
    progress->SetText(title);
    progress->SetRange(0, m_doc->GetEngineDocument()->GetPageCount(), 1);
    progress->GoModal(QStringLiteral("Progress"), nullptr);
    CBrxEdtProgressWnd* p = progress.get();
    CTextReplacer replacer(m_doc, text, SearchFlags(), replacement);
    const TextReplaceCount count = replacer.ReplaceAll(
        LoadLangString(IDS_REPLACE_TEXT_UNDO),
        [p](int done, int) {
            p->SetPos(done);
            p->PeekAndPump(TRUE);
            return !p->IsCancelled();
        },
        [p] {
            p->PeekAndPump(TRUE, true);
            return !p->IsCancelled();
        },
        [p] { p->PeekAndPump(TRUE); });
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
    StopReading();
    m_page = page;
    m_textPage.reset();
    m_viewPageAfterHit = -1;
    m_resumeAfter = -1;
    m_hitShown = false;
    m_atEnd = m_atStart = false;
    UpdateButtons();
}

void CSearchReplaceDlg::StopReading()
{
    m_reading.reset(); // stops the worker; its answer is dropped
    m_replacing.reset();
    m_readingDirection = 0;
    m_replaceWhenFound = false;
}

void CSearchReplaceDlg::hideEvent(QHideEvent* e)
{
    // Another form or another document's tab is shown: a hit shown now would come unasked.
    StopReading();
    CDialogEx::hideEvent(e);
}

namespace {

// Page `index` of the document as it stands: taking it waits for the document, which the views'
// recordings give back first.
EngineRef<IPdfEnginePage> PageNow(IPdfEngineDocument* engine, int index)
{
    const RecordingsCalledOff off(engine);
    if (!engine || index < 0 || index >= engine->GetPageCount())
        return nullptr;
    return EngineRef<IPdfEnginePage>(engine->GetPage(index));
}

} // namespace

void CSearchReplaceDlg::Step(int direction)
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    const QString text = GetDlgItemText(IDC_REPLACE_FIND_TEXT);
    if (!engine || !m_pageView || text.isEmpty())
        return;
    // A replacement waiting for its paragraphs steps on by itself once it has replaced.
    if (m_replacing && direction > 0)
        return;
    if (m_reading) {
        if (direction == m_readingDirection)
            return; // this step is under way already
        StopReading();
    }
    m_replacing.reset();
    const int flags = SearchFlags();
    const int current = m_pageView->GetCurrentPage();
    // Another text, other options, or the user went elsewhere in this document: start from the
    // page the view shows.
    if (text != m_text || flags != m_flags || m_page < 0 || (m_viewPageAfterHit >= 0 && current != m_viewPageAfterHit))
        ResetPosition(current);
    m_text = text;
    m_flags = flags;
    // The step moves on from the hit shown; Replace meanwhile waits for the next one.
    m_hitShown = false;
    Advance(direction);
}

void CSearchReplaceDlg::Advance(int direction)
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    if (!engine || !m_pageView)
        return;
    const int pages = engine->GetPageCount();
    for (int guard = 0; guard <= pages && m_page >= 0 && m_page < pages; ++guard) {
        if (m_textPage) {
            // Kept from an earlier step: a change since (an edit, an undo, pages taken away) may
            // have put other text or another page here, which is read again from its start.
            EngineRef<IPdfEnginePage> page = PageNow(engine, m_page);
            if (!page || page->GetHandle() != m_textHandle || page->GetContentEdition() != m_textEdition)
                m_textPage.reset();
        }
        if (!m_textPage) {
            if (EngineRef<IPdfEnginePage> page = PageNow(engine, m_page)) {
                // Read on a worker, however long the page takes; the step goes on once it is read.
                const PdfPageHandle handle = page->GetHandle();
                const unsigned edition = page->GetContentEdition();
                m_readingDirection = direction;
                m_reading = std::make_unique<CTextReadAside>(
                    page.get(), [this, direction, handle, edition](EngineRef<IPdfEngineTextPage> text) {
                        OnPageRead(direction, handle, edition, std::move(text));
                    });
                return;
            }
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
            m_pageView->ScrollToPageRect(m_page, m_hitRect);
            m_viewPageAfterHit = m_pageView->GetCurrentPage();
            m_atEnd = m_atStart = false;
            UpdateButtons();
            if (std::exchange(m_replaceWhenFound, false))
                Replace();
            return;
        }
        // This page holds no further hit that way: the next page, or the end.
        m_textPage.reset();
        if (m_page + direction < 0 || m_page + direction >= pages)
            break;
        m_page += direction;
    }
    RunOut(direction);
}

void CSearchReplaceDlg::OnPageRead(int direction, PdfPageHandle handle, unsigned edition,
                                   EngineRef<IPdfEngineTextPage> text)
{
    m_reading.reset();
    m_readingDirection = 0;
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    // Other options since the step started ask another question (a changed text stopped it).
    if (!engine || !m_pageView || SearchFlags() != m_flags) {
        m_replaceWhenFound = false;
        return;
    }
    const int pages = engine->GetPageCount();
    if (m_page >= pages) {
        // Pages were taken away meanwhile, this one among them.
        m_page = pages - 1;
        if (direction > 0 || pages == 0) {
            RunOut(direction);
            return;
        }
    } else if (EngineRef<IPdfEnginePage> now = PageNow(engine, m_page);
               now && now->GetHandle() == handle && now->GetContentEdition() == edition) {
        // The page read is still the page at this place, with the same content.
        if (!text) {
            // The page has no text to read: no hit there.
            if (m_page + direction < 0 || m_page + direction >= pages) {
                RunOut(direction);
                return;
            }
            m_page += direction;
        } else {
            m_textPage = std::move(text);
            m_textHandle = handle;
            m_textEdition = edition;
            if (m_textPage->IsPrepared())
                m_textPage->FindFirst(m_text, m_flags, direction > 0 ? kPdfFindForward : kPdfFindBackward);
        }
    }
    // Otherwise the page now at this place is read.
    Advance(direction);
}

void CSearchReplaceDlg::RunOut(int direction)
{
    m_textPage.reset();
    m_replaceWhenFound = false;
    (direction > 0 ? m_atEnd : m_atStart) = true;
    UpdateButtons();
}

#include "moc_SearchReplaceDlg.cpp"
