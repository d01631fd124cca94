#include "navpanes/search/NavSearchingView.h"

#include "app/Language.h"
#include "frame/ToolButton.h"
#include "navpanes/search/AdvancedSearchDlg.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/SearchReplaceDlg.h"
#include "platform/Controls.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QPainter>

namespace {
constexpr int kTextEdit = 1645, kSearchButton = 1646, kMatchCase = 1647, kWholeWord = 1425, kComments = 1426;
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
    OnCommand(ID_SEARCH_ADVANCED, [this] { ShowAdvancedSearch(); });
    OnUpdateCommandUI(ID_SEARCH_ADVANCED, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CNavSearchCaption::~CNavSearchCaption()
{
    // The main window is its parent; the dialog still goes with the pane that made it.
    delete m_advanced.data();
}

CAdvancedSearchDlg* CNavSearchCaption::GetAdvancedSearch() const { return m_advanced.data(); }

void CNavSearchCaption::ShowAdvancedSearch()
{
    if (!m_advanced) {
        CWinApp* app = AfxGetApp();
        auto* dlg = new CAdvancedSearchDlg(app ? app->m_pMainWnd : nullptr);
        if (!dlg->Create(IDD_ADVSEARCH, app ? app->m_pMainWnd : nullptr)) {
            delete dlg;
            return;
        }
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
    CheckDlgButton(kComments, BST_CHECKED);
    OnControlNotify(kSearchButton, BN_CLICKED, [this] { OnSearch(); });
    SetDefID(kSearchButton);
    return TRUE;
}

void CNormalSearchDlg::OnSearch()
{
    if (m_owner)
        m_owner->StartSearch(GetDlgItemText(kTextEdit), IsDlgButtonChecked(kMatchCase) == BST_CHECKED,
                             IsDlgButtonChecked(kWholeWord) == BST_CHECKED,
                             IsDlgButtonChecked(kComments) == BST_CHECKED);
}

void CNormalSearchDlg::OnSize(UINT, int cx, int)
{
    CWnd* button = GetDlgItem(kSearchButton);
    CWnd* edit = GetDlgItem(kTextEdit);
    if (!button || !edit)
        return;
    // The button keeps its width at the right edge; the edit takes the rest.
    button->move(cx - 1 - button->width(), button->y());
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
}

CBrxEdt_NavSearchingView::~CBrxEdt_NavSearchingView()
{
    // The search ends before the document can go.
    if (m_results)
        m_results->StopSearch();
}

void CBrxEdt_NavSearchingView::StartSearch(const QString& text, bool matchCase, bool wholeWord, bool includeComments)
{
    if (m_results)
        m_results->StartSearch(text, matchCase, wholeWord, includeComments);
}

void CBrxEdt_NavSearchingView::ShowNormalSearch() { ShowForm(m_form); }

void CBrxEdt_NavSearchingView::ShowSearchReplace() { ShowForm(m_replaceForm); }

void CBrxEdt_NavSearchingView::ShowForm(CDialog* form)
{
    if (!form || form->isVisible())
        return;
    for (CDialog* f : {static_cast<CDialog*>(m_form), static_cast<CDialog*>(m_replaceForm)})
        if (f)
            f->setVisible(f == form);
    OnSize(0, width(), height());
}

void CBrxEdt_NavSearchingView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    CDialog* form = m_replaceForm && m_replaceForm->isVisible() ? static_cast<CDialog*>(m_replaceForm) : m_form;
    const int formHeight = form ? form->height() : 0;
    if (form)
        form->setGeometry(0, 0, std::max(cx - kRightGap, 1), formHeight);
    if (m_results)
        m_results->setGeometry(0, formHeight + 1, cx, std::max(cy - formHeight - 1, 1));
}

void CBrxEdt_NavSearchingView::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 247, 250));
}
