#include "navpanes/search/SearchReplaceDlg.h"

#include "docview/PdfView.h"
#include "docview/VorelPDFDoc.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "navpanes/search/FindResultView.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kTextEdit = 1645, kMatchCase = 1647, kWholeWord = 1425, kPrevious = 1648, kNext = 1649,
              kReplaceEdit = 1646, kReplace = 1652, kReplaceAll = 1653;
} // namespace

CSearchReplaceDlg::CSearchReplaceDlg(CWnd* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView)
    : CDialogEx(IDD_SEARCH_REPLACE, parent), m_doc(doc), m_pageView(pageView)
{
}

BOOL CSearchReplaceDlg::OnInitDialog()
{
    OnControlNotify(kNext, BN_CLICKED, [this] { FindNext(); });
    OnControlNotify(kPrevious, BN_CLICKED, [this] { FindPrevious(); });
    OnControlNotify(kTextEdit, EN_CHANGE, [this] { UpdateButtons(); });
    SetDefID(kNext);
    UpdateButtons();
    return TRUE;
}

void CSearchReplaceDlg::OnSize(UINT, int cx, int)
{
    // The edits take the pane's width; each pair of buttons stands at the right edge.
    for (int id : {kTextEdit, kReplaceEdit})
        if (CWnd* edit = GetDlgItem(id))
            edit->resize(std::max(cx - edit->x() - 4, 20), edit->height());
    for (auto [left, right] : {std::pair{kPrevious, kNext}, std::pair{kReplace, kReplaceAll}}) {
        CWnd* l = GetDlgItem(left);
        CWnd* r = GetDlgItem(right);
        if (!l || !r)
            continue;
        r->move(std::max(cx - 4 - r->width(), 0), r->y());
        l->move(std::max(r->x() - 4 - l->width(), 0), l->y());
    }
}

void CSearchReplaceDlg::UpdateButtons()
{
    const bool text = !GetDlgItemText(kTextEdit).isEmpty();
    if (CWnd* w = GetDlgItem(kNext))
        w->EnableWindow(text && !m_atEnd);
    if (CWnd* w = GetDlgItem(kPrevious))
        w->EnableWindow(text && !m_atStart);
    // Replacing text in place is not part of the program yet.
    for (int id : {kReplace, kReplaceAll, kReplaceEdit})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
}

void CSearchReplaceDlg::ResetPosition(int page)
{
    m_page = page;
    m_textPage.reset();
    m_viewPageAfterHit = -1;
    m_atEnd = m_atStart = false;
    UpdateButtons();
}

void CSearchReplaceDlg::Step(int direction)
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    const QString text = GetDlgItemText(kTextEdit);
    if (!engine || !m_pageView || text.isEmpty())
        return;
    const int flags = (IsDlgButtonChecked(kMatchCase) == BST_CHECKED ? kPdfFindMatchCase : 0) |
                      (IsDlgButtonChecked(kWholeWord) == BST_CHECKED ? kPdfFindWholeWord : 0);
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
        if (m_textPage && (direction > 0 ? m_textPage->FindNext() : m_textPage->FindPrev()) > 0) {
            std::vector<PdfRectF> rects;
            for (int i = 0; i < m_textPage->GetHitRectCount(); ++i) {
                PdfRectF r;
                if (m_textPage->GetHitRect(i, &r))
                    rects.push_back(r);
            }
            m_pageView->ScrollToPageRect(m_page, CBrxEdt_FindResultView::FirstLineOf(rects));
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
