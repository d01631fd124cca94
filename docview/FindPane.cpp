#include "docview/FindPane.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/HoverButton.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace {
constexpr QColor kBackground(245, 248, 250);
} // namespace

namespace {
// A step that runs this long says so and can be stopped.
constexpr int kSlowStepMs = 500;
} // namespace

CFindTextDlg::CFindTextDlg(CBrxEdt_PDFView* view) : CDialog(IDD_FIND_PANE, view), m_view(view)
{
    connect(&m_ahead, &CFindAhead::CountsArrived, this, &CFindTextDlg::OnCountsArrived);
    m_slowStep.setSingleShot(true);
    m_slowStep.setInterval(kSlowStepMs);
    connect(&m_slowStep, &QTimer::timeout, this, &CFindTextDlg::OnSlowStep);
}

CFindTextDlg::~CFindTextDlg()
{
    // The skinned edit must lose the focus while it is whole: its line edit reports focus loss to it.
    if (QWidget* focus = focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
}

BOOL CFindTextDlg::Create(UINT templateId, CWnd* parent)
{
    return CDialog::Create(templateId ? templateId : IDD_FIND_PANE, parent ? parent : m_view);
}

CWnd* CFindTextDlg::CreateControl(const DialogControlTemplate& item)
{
    switch (int(item.id)) {
    case IDC_FIND_PANE_EDIT:
        return new CBrxEdtEdit(this);
    case IDC_FIND_PANE_MATCH_CASE:
    case IDC_FIND_PANE_WHOLE_WORD: {
        // Square boxes outside any group: each toggles by itself.
        auto* box = new CBrxEdtRadioButton(this);
        box->m_crBack = RGB(245, 248, 250);
        return box;
    }
    case IDC_FIND_PANE_NEXT:
    case IDC_FIND_PANE_PREVIOUS: {
        auto* button = new CBrxEdtHoverButton(this);
        button->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        button->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
        return button;
    }
    default:
        return CDialog::CreateControl(item);
    }
}

bool CFindTextDlg::IsChecked(int id) const
{
    if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id))
        return box->GetCheck() == 1;
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

void CFindTextDlg::SetChecked(int id, bool on)
{
    if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id))
        box->SetCheck(on ? 1 : 0);
    else
        CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CFindTextDlg::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_FIND_PANE);
    setAutoFillBackground(false);
    if (CWnd* sep = GetDlgItem(IDC_FIND_PANE_SEPARATOR))
        sep->ShowWindow(SW_HIDE);
    QFont title = font();
    title.setPixelSize(18);
    title.setBold(true);
    if (CWnd* t = GetDlgItem(IDC_FIND_PANE_TITLE))
        t->setFont(title);
    SetChecked(IDC_FIND_PANE_MATCH_CASE, false);
    SetChecked(IDC_FIND_PANE_WHOLE_WORD, false);
    for (int id : {IDC_FIND_PANE_NEXT, IDC_FIND_PANE_PREVIOUS})
        if (CWnd* b = GetDlgItem(id))
            b->EnableWindow(FALSE);
    SetDefID(IDC_FIND_PANE_NEXT);
    OnControlNotify(IDC_FIND_PANE_NEXT, BN_CLICKED, [this] { OnNextClicked(); });
    OnControlNotify(IDC_FIND_PANE_PREVIOUS, BN_CLICKED, [this] { OnPreviousClicked(); });
    OnControlNotify(IDC_FIND_PANE_MATCH_CASE, BN_CLICKED, [this] { OnOptionChanged(); });
    OnControlNotify(IDC_FIND_PANE_WHOLE_WORD, BN_CLICKED, [this] { OnOptionChanged(); });
    OnControlNotify(IDC_FIND_PANE_EDIT, EN_CHANGE, [this] { OnTextChanged(); });
    return TRUE;
}

void CFindTextDlg::SetSearchPage(int index)
{
    CancelStep();
    m_searchPage = index;
    m_restart = true;
    m_ranOut = false;
}

void CFindTextDlg::SetSearchText(const QString& text)
{
    SetDlgItemText(IDC_FIND_PANE_EDIT, text);
    OnTextChanged();
}

void CFindTextDlg::SetOptions(bool matchCase, bool wholeWord)
{
    SetChecked(IDC_FIND_PANE_MATCH_CASE, matchCase);
    SetChecked(IDC_FIND_PANE_WHOLE_WORD, wholeWord);
    OnOptionChanged();
}

void CFindTextDlg::OnTextChanged()
{
    m_text = GetDlgItemText(IDC_FIND_PANE_EDIT);
    for (int id : {IDC_FIND_PANE_NEXT, IDC_FIND_PANE_PREVIOUS})
        if (CWnd* b = GetDlgItem(id))
            b->EnableWindow(!m_text.isEmpty());
    m_restart = true;
    m_shownMatch = false;
    CancelStep();
    m_ahead.Stop();
    SetStatus(0);
    // A search that ran out left its page at the end of the document: a new text is searched
    // from the page the reader looks at instead.
    if (m_ranOut && m_view && m_view->GetPageCount() > 0)
        m_searchPage = m_view->GetCurrentPage();
    m_ranOut = false;
}

void CFindTextDlg::OnOptionChanged()
{
    const bool matchCase = IsChecked(IDC_FIND_PANE_MATCH_CASE);
    const bool wholeWord = IsChecked(IDC_FIND_PANE_WHOLE_WORD);
    if (matchCase != m_matchCase || wholeWord != m_wholeWord) {
        m_restart = true;
        m_shownMatch = false;
        CancelStep();
        m_ahead.Stop();
        SetStatus(0);
    }
    m_matchCase = matchCase;
    m_wholeWord = wholeWord;
}

int CFindTextDlg::Flags() const
{
    return (m_matchCase ? kPdfFindMatchCase : 0) | (m_wholeWord ? kPdfFindWholeWord : 0);
}

void CFindTextDlg::OnNextClicked()
{
    if (m_searchPage == -1)
        m_searchPage = 0;
    m_text = GetDlgItemText(IDC_FIND_PANE_EDIT);
    FindNext();
}

void CFindTextDlg::OnPreviousClicked()
{
    if (m_searchPage == -1)
        m_searchPage = 0;
    m_text = GetDlgItemText(IDC_FIND_PANE_EDIT);
    FindPrevious();
}

IPdfEngineTextPage* CFindTextDlg::GetSearchTextPage()
{
    if (!m_view || m_searchPage < 0 || m_searchPage >= m_view->GetPageCount())
        return nullptr;
    CBrxEdtPage* page = m_view->GetPage(m_searchPage);
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    if (!engine->IsLoaded())
        engine->Load();
    IPdfEngineTextPage* text = page->GetTextPage();
    if (text && !text->IsPrepared())
        text->Prepare();
    return text;
}

void CFindTextDlg::ReleaseSearchedPage(int index)
{
    CBrxEdtViewPage* page = m_view ? m_view->GetPage(index) : nullptr;
    if (!page || page->IsLoaded())
        return; // on screen: its objects stay
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    if (s < 0 && e < 0 && page->GetHighlightRect().IsEmpty())
        page->ReleaseEngineObjects();
}

bool CFindTextDlg::FindNext() { return Step(1); }

bool CFindTextDlg::FindPrevious() { return Step(-1); }

bool CFindTextDlg::Step(int direction)
{
    if (m_text.isEmpty() || !m_view)
        return false;
    if (m_pending == direction)
        return false; // a step this way is already under way
    CancelStep();
    UseCounts();
    SetStatus(0);
    m_stepClock.start();
    m_stepFirstPage = m_searchPage;
    m_stepCoversAll = m_restart && m_searchPage == (direction > 0 ? 0 : m_view->GetPageCount() - 1);
    const bool found = AdvanceCallingOff(direction, false);
    if (m_pending)
        m_slowStep.start();
    return found;
}

void CFindTextDlg::UseCounts()
{
    m_ahead.Use(m_text, Flags(), FindDocState::Of(m_view->GetDocument(), m_view->GetPageCount()));
}

bool CFindTextDlg::ReadHere(int direction, bool resumed) const
{
    if (resumed)
        return false;
    // The step's first page is always read here: a match there needs no thread.
    if (m_searchPage == m_stepFirstPage)
        return true;
    // Past this many pages the threads take over at once: reading here would hold the window
    // longer than they need to start.
    constexpr int kManyPagesAhead = 64;
    const int ahead = direction > 0 ? m_view->GetPageCount() - 1 - m_searchPage : m_searchPage;
    return ahead < kManyPagesAhead && m_stepClock.elapsed() < m_foregroundMs;
}

bool CFindTextDlg::Advance(int direction, bool resumed)
{
    const bool forward = direction > 0;
    const int count = m_view->GetPageCount();
    const int stepButton = forward ? IDC_FIND_PANE_NEXT : IDC_FIND_PANE_PREVIOUS;
    const int otherButton = forward ? IDC_FIND_PANE_PREVIOUS : IDC_FIND_PANE_NEXT;
    auto runOut = [&] {
        // No match further in this direction: stay on the last page tried.
        m_searchPage = forward ? count - 1 : 0;
        m_restart = true;
        if (CWnd* b = GetDlgItem(stepButton))
            b->EnableWindow(FALSE);
        SetStatus(NotFoundMessage(direction));
        m_ranOut = true;
        FinishStep(false);
        return false;
    };
    // Pages without a match are skipped in a loop, however many there are.
    while (m_searchPage >= 0 && m_searchPage < count) {
        if (m_restart) {
            const int known = m_ahead.Known(m_searchPage);
            if (known == 0) {
                m_searchPage += direction; // counted: nothing here
                continue;
            }
            // A page whose text was read already is searched here at no cost.
            if (known == CFindAhead::kUnknown && !TextRead(m_searchPage)) {
                if (!ReadHere(direction, resumed)) {
                    m_ahead.ReadAhead(m_searchPage, direction);
                    if (m_ahead.IsReading()) {
                        m_pending = direction;
                        return false;
                    }
                    if (m_ahead.Known(m_searchPage) != CFindAhead::kUnknown)
                        continue; // the threads were done already: look again
                    // No thread could count it: read it here after all.
                }
            }
        }
        if (!TextRead(m_searchPage)) {
            // Read on a worker, however long the page takes; the step goes on once it is read.
            m_pending = direction;
            const unsigned reading = ++m_textReadings;
            QPointer<CFindTextDlg> self(this);
            m_view->GetPage(m_searchPage)->ReadTextPageAside([self, direction, reading] {
                if (self)
                    self->OnPageTextRead(direction, reading);
            });
            return false;
        }
        IPdfEngineTextPage* text = GetSearchTextPage();
        if (!text) {
            m_searchPage += direction; // a page whose text cannot be read has no match
            m_restart = true;
            continue;
        }
        if (m_restart) {
            const int matches = text->FindFirst(m_text, Flags(), forward ? kPdfFindForward : kPdfFindBackward);
            m_ahead.Record(m_searchPage, std::max(matches, 0));
            if (matches < 1) {
                ReleaseSearchedPage(m_searchPage);
                m_searchPage += direction;
                continue;
            }
        }
        m_restart = false;
        if ((forward ? text->FindNext() : text->FindPrev()) < 1) {
            m_searchPage += direction;
            m_restart = true;
            continue;
        }
        ShowFindHit(text, m_view, m_searchPage);
        m_shownMatch = true;
        m_ranOut = false;
        if (CWnd* b = GetDlgItem(otherButton))
            b->EnableWindow(TRUE);
        FinishStep(true);
        return true;
    }
    return runOut();
}

void CFindTextDlg::OnCountsArrived()
{
    if (!m_pending || !m_view)
        return;
    const int direction = m_pending;
    m_pending = 0;
    UseCounts(); // forgets the counts when the document changed meanwhile
    AdvanceCallingOff(direction, true);
}

bool CFindTextDlg::TextRead(int page) const
{
    CBrxEdtViewPage* p = m_view->GetPage(page);
    return !p || p->IsTextPageRead() || !p->GetEnginePage();
}

void CFindTextDlg::OnPageTextRead(int direction, unsigned reading)
{
    if (m_pending != direction || reading != m_textReadings || !m_view)
        return; // the step ended or went on meanwhile
    m_pending = 0;
    AdvanceCallingOff(direction, true);
}

bool CFindTextDlg::AdvanceCallingOff(int direction, bool resumed)
{
    // A step the user asked for, and its continuation once the threads' counts arrive, reads pages'
    // text and starts searches: the recordings wait for it (docs/ARCHITECTURE.md).
    CVorelPDFDoc* doc = m_view->GetDocument();
    RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
    return Advance(direction, resumed);
}

void CFindTextDlg::FinishStep(bool found)
{
    m_pending = 0;
    m_slowStep.stop();
    if (found)
        SetStatus(0);
    emit StepFinished(found);
}

void CFindTextDlg::CancelStep()
{
    if (m_pending)
        FinishStep(false);
}

void CFindTextDlg::StopSearch()
{
    if (!m_pending)
        return;
    // The next step starts afresh from where this one had got to.
    m_restart = true;
    CancelStep();
    m_ahead.Stop();
    SetStatus(0);
}

void CFindTextDlg::OnCancel()
{
    if (m_pending)
        StopSearch();
    else
        Close();
}

void CFindTextDlg::OnSlowStep()
{
    if (m_pending)
        SetStatus(IDS_FIND_SEARCHING);
}

UINT CFindTextDlg::NotFoundMessage(int direction) const
{
    if (m_shownMatch)
        return IDS_FIND_NO_FURTHER_MATCHES;
    if (m_stepCoversAll)
        return IDS_FIND_NO_MATCHES;
    return direction > 0 ? IDS_FIND_NO_MATCHES_TO_END : IDS_FIND_NO_MATCHES_TO_START;
}

void CFindTextDlg::SetStatus(UINT stringId)
{
    SetDlgItemText(IDC_FIND_PANE_STATUS, stringId ? LoadLangString(stringId) : QString());
}

void ShowFindHit(IPdfEngineTextPage* text, CBrxEdt_PDFView* view, int pageIndex)
{
    const int n = text ? text->GetHitRectCount() : 0;
    if (n <= 0 || !view)
        return;
    PdfRectF merged;
    text->GetHitRect(0, &merged);
    for (int i = 1; i < n; ++i) {
        PdfRectF r;
        if (!text->GetHitRect(i, &r))
            continue;
        // A rectangle on a new line ends the first line's part of the match.
        if (merged.bottom > r.top - (r.top - r.bottom) / 2 || merged.right > r.left)
            break;
        merged.left = std::min(merged.left, r.left);
        merged.bottom = std::min(merged.bottom, r.bottom);
        merged.right = std::max(merged.right, r.right);
        merged.top = std::max(merged.top, r.top);
    }
    view->ScrollToPageRect(pageIndex, merged);
}

CRect CFindTextDlg::CloseButtonRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - 8 - 32, client.top + 8, client.right - 8, client.top + 8 + 32);
}

void CFindTextDlg::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setRenderHint(QPainter::Antialiasing);
    const CRect x = CloseButtonRect();
    const QRectF cross(x.left + 8, x.top + 8, x.Width() - 16, x.Height() - 16);
    p.setPen(QPen(QColor(88, 88, 88), 2));
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    if (CWnd* sep = GetDlgItem(IDC_FIND_PANE_SEPARATOR)) {
        const QRect r = sep->geometry();
        p.setPen(QPen(QColor(213, 213, 213), 1));
        p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
    if (CWnd* edit = GetDlgItem(IDC_FIND_PANE_EDIT)) {
        p.setPen(QPen(QColor(204, 204, 204), 1));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRect(edit->geometry().adjusted(-4, -4, 3, 3));
    }
}

void CFindTextDlg::OnLButtonDown(UINT flags, CPoint pt)
{
    if (CloseButtonRect().PtInRect(pt))
        Close();
}

void CFindTextDlg::Close()
{
    m_restart = true;
    CancelStep();
    m_ahead.Stop();
    SetStatus(0);
    // The keys go back to the page, not to whatever follows the pane in the focus chain.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    ShowWindow(SW_HIDE);
    if (hadFocus && m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

#include "moc_FindPane.cpp"
