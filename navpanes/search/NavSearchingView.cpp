/*
 * Builds the search pane: a form on top, a status line below it, and the list of hits in the space
 * that is left. A click on the form's button reads the text and options and passes them through
 * the view to the results list, which does the searching. The list's progress signal comes back
 * through the view to the form, and that signal, not the click, switches the button between
 * starting and stopping. Two forms share the top place, so switching forms or a new status height
 * runs the layout again.
 */
#include "navpanes/search/NavSearchingView.h"

#include "app/Language.h"
#include "frame/ToolButton.h"
#include "navpanes/search/AdvancedSearchDlg.h"
#include "navpanes/search/FindResultStatus.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/SearchReplaceDlg.h"
#include "platform/Controls.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QAbstractButton>
#include <QPainter>

namespace {
// Pixels left free to the right of the form only; the status line and the results take the full
// width.
constexpr int kRightGap = 12;
} // namespace

CNavSearchCaption::CNavSearchCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {
        {ID_SEARCH_NORMAL, IDS_SEARCH_NORMAL, "Navagation\\Search\\Search.pdf", 0},
        {ID_SEARCH_REPLACE, IDS_SEARCH_REPLACE, "Navagation\\Search\\SearchReplace.pdf", 0},
        {ID_SEARCH_ADVANCED, IDS_SEARCH_ADVANCED, "Navagation\\Search\\Advance.pdf", 0},
    };
    BuildToolBar(kRows, int(std::size(kRows)));
    // Only the advanced command is handled here; the other two rows have their handlers in the
    // constructor of CBrxEdt_NavSearchingView.
    OnCommand(ID_SEARCH_ADVANCED, [this] { ShowAdvancedSearch(); });
    OnUpdateCommandUI(ID_SEARCH_ADVANCED, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CNavSearchCaption::~CNavSearchCaption()
{
    // The main window is its parent; the dialog still goes with the pane that made it.
    delete m_advanced.data();
}

void CNavSearchCaption::ShowAdvancedSearch()
{
    // The QPointer is null before the first use and again once the dialog has been destroyed, for
    // instance along with the main window; either way a new dialog is made.
    if (!m_advanced) {
        auto* dlg = new CAdvancedSearchDlg(AfxGetMainWnd());
        if (!dlg->Create(IDD_ADVSEARCH, AfxGetMainWnd())) {
            delete dlg;
            return;
        }
        // Kept only after Create succeeded, so a failed attempt leaves the pointer null and the
        // next call tries again.
        m_advanced = dlg;
    }
    m_advanced->show();
    m_advanced->raise();
    m_advanced->activateWindow();
}

CNormalSearchDlg::CNormalSearchDlg(CBrxEdt_NavSearchingView* owner)
    : CDialogEx(IDD_NORMAL_SEARCH, owner), m_owner(owner)
{
}

BOOL CNormalSearchDlg::OnInitDialog()
{
    // Comments are searched unless the user says otherwise.
    CheckDlgButton(IDC_NORMAL_SEARCH_COMMENTS, BST_CHECKED);
    // Kept because Stop overwrites the button's text during a search; SetSearching puts this label
    // back afterwards.
    m_searchLabel = GetDlgItemText(IDC_SEARCH_VIEW_SEARCH_BUTTON);
    OnControlNotify(IDC_SEARCH_VIEW_SEARCH_BUTTON, BN_CLICKED, [this] { OnSearchButton(); });
    SetDefID(IDC_SEARCH_VIEW_SEARCH_BUTTON);
    OnSize(0, width(), height()); // the button's width needs its label
    return TRUE;
}

void CNormalSearchDlg::OnSearchButton()
{
    // Only the button stops a search. OnOK calls OnSearch directly, which replaces a running
    // search by a new one.
    if (m_searching && m_owner)
        m_owner->StopSearch();
    else
        OnSearch();
}

void CNormalSearchDlg::SetSearching(bool searching)
{
    // Progress is signalled for each page read, but the label changes only when a search starts or
    // ends.
    if (searching == m_searching)
        return;
    m_searching = searching;
    SetDlgItemText(IDC_SEARCH_VIEW_SEARCH_BUTTON, searching ? LoadLangString(IDS_ADVSEARCH_STOP) : m_searchLabel);
}

int CNormalSearchDlg::SearchButtonWidth() const
{
    auto* button = qobject_cast<CButton*>(GetDlgItem(IDC_SEARCH_VIEW_SEARCH_BUTTON));
    QAbstractButton* qt = button ? button->GetQtButton() : nullptr;
    if (!qt)
        return 0;
    // The label in the button's own frame and margins, for the longer of Search and Stop.
    const QFontMetrics fm(qt->font());
    // The & that marks a label's shortcut key is not drawn as a character, so it must not count in
    // the width.
    const auto plain = [](QString label) { return label.remove(QLatin1Char('&')); };
    const int shown = fm.horizontalAdvance(plain(qt->text()));
    const int longest = std::max(fm.horizontalAdvance(plain(m_searchLabel)),
                                 fm.horizontalAdvance(plain(LoadLangString(IDS_ADVSEARCH_STOP))));
    // Size hint less the shown label leaves frame and margins: with a hint of 70, a shown label of
    // 40 and a longest of 52, the result is 82. A width of 0, returned above without a button,
    // makes OnSize keep the present one.
    return qt->sizeHint().width() - shown + longest;
}

void CNormalSearchDlg::OnSearch()
{
    if (m_owner)
        m_owner->StartSearch(GetDlgItemText(IDC_SEARCH_VIEW_TEXT_EDIT),
                             IsDlgButtonChecked(IDC_SEARCH_VIEW_MATCH_CASE) == BST_CHECKED,
                             IsDlgButtonChecked(IDC_SEARCH_VIEW_WHOLE_WORD) == BST_CHECKED,
                             IsDlgButtonChecked(IDC_NORMAL_SEARCH_COMMENTS) == BST_CHECKED);
}

void CNormalSearchDlg::OnSize(UINT, int cx, int)
{
    CWnd* button = GetDlgItem(IDC_SEARCH_VIEW_SEARCH_BUTTON);
    CWnd* edit = GetDlgItem(IDC_SEARCH_VIEW_TEXT_EDIT);
    if (!button || !edit)
        return;
    // The button is wide enough for its label at the right edge; the edit takes the rest.
    const int width = std::max(button->width(), SearchButtonWidth());
    button->setGeometry(cx - 1 - width, button->y(), width, button->height());
    // With cx 300, a button 60 wide and the edit at x 10, the button starts at 239 and the edit
    // gets 239 - 8 - 10 = 221. It never gets narrower than 20.
    edit->resize(std::max(button->x() - 8 - edit->x(), 20), edit->height());
}

CBrxEdt_NavSearchingView::CBrxEdt_NavSearchingView(QWidget* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView)
    : CWnd(parent)
{
    m_form = new CNormalSearchDlg(this);
    if (m_form->Create(IDD_NORMAL_SEARCH, this))
        m_form->show();
    m_replaceForm = new CSearchReplaceDlg(this, doc, pageView);
    if (m_replaceForm->Create(IDD_SEARCH_REPLACE, this))
        m_replaceForm->hide();
    OnCommand(ID_SEARCH_NORMAL, [this] { ShowNormalSearch(); });
    OnCommand(ID_SEARCH_REPLACE, [this] { ShowSearchReplace(); });
    OnUpdateCommandUI(ID_SEARCH_NORMAL, [this](CCmdUI* ui) { ui->SetCheck(m_form && m_form->isVisible() ? 1 : 0); });
    OnUpdateCommandUI(ID_SEARCH_REPLACE,
                      [this](CCmdUI* ui) { ui->SetCheck(m_replaceForm && m_replaceForm->isVisible() ? 1 : 0); });
    m_results = new CBrxEdt_FindResultView(this);
    m_results->SetDocument(doc);
    m_results->SetPageView(pageView);
    m_results->show();
    m_status = new CFindResultStatus(this, m_results);
    m_status->SetDlgCtrlID(IDC_SEARCH_VIEW_STATUS_LINE);
    // The status line's height decides where the results begin, so the pane is laid out again at
    // its present size.
    connect(m_status, &CFindResultStatus::HeightChanged, this, [this] { OnSize(0, width(), height()); });
    m_status->show();
    connect(m_results, &CBrxEdt_FindResultView::SearchProgress, this, [this] {
        if (m_form)
            m_form->SetSearching(m_results->IsSearching());
    });
}

CBrxEdt_NavSearchingView::~CBrxEdt_NavSearchingView()
{
    // The search and the form's reading end before the document can go.
    if (m_results)
        m_results->StopSearch();
    if (m_replaceForm)
        m_replaceForm->StopReading();
}

void CBrxEdt_NavSearchingView::StartSearch(const QString& text, bool matchCase, bool wholeWord, bool includeComments)
{
    if (m_results)
        m_results->StartSearch(text, matchCase, wholeWord, includeComments);
}

void CBrxEdt_NavSearchingView::StopSearch()
{
    if (m_results)
        m_results->StopSearch();
}

void CBrxEdt_NavSearchingView::ShowNormalSearch() { ShowForm(m_form); }

void CBrxEdt_NavSearchingView::ShowSearchReplace() { ShowForm(m_replaceForm); }

void CBrxEdt_NavSearchingView::ShowForm(CDialog* form)
{
    if (!form || form->isVisible())
        return;
    // Shows the wanted form and hides the other in one pass, so the two never share the top place.
    for (CDialog* f : {static_cast<CDialog*>(m_form), static_cast<CDialog*>(m_replaceForm)})
        if (f)
            f->setVisible(f == form);
    OnSize(0, width(), height());
}

void CBrxEdt_NavSearchingView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // The normal form is laid out whenever the replace form is not visible.
    CDialog* form = m_replaceForm && m_replaceForm->isVisible() ? static_cast<CDialog*>(m_replaceForm) : m_form;
    const int formHeight = form ? form->height() : 0;
    if (form)
        form->setGeometry(0, 0, std::max(cx - kRightGap, 1), formHeight);
    // The search's progress and count between the form and its results.
    const int statusHeight = m_status ? m_status->PreferredHeight(cx) : 0;
    if (m_status)
        m_status->setGeometry(0, formHeight + 1, cx, statusHeight);
    const int top = formHeight + 1 + statusHeight;
    // With cy 500, a form 120 high and a status line of 20, the status line stands at 121 and the
    // results at 141 with a height of 359.
    if (m_results)
        m_results->setGeometry(0, top, cx, std::max(cy - top, 1));
}

void CBrxEdt_NavSearchingView::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 247, 250));
}

#include "moc_NavSearchingView.cpp"
